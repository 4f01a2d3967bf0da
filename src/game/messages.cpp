// Short notes over the screens, clear of their buttons: what a save did, and what went wrong
// at start-up. The console gets its own lines elsewhere; nothing here prints.
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/loop.h"
#include "game/messages.h"
#include "game/screens.h"
#include "game/step_clock.h"

namespace {

constexpr double messageSeconds = 4;

const Color messageFill(0, 0, 0, 0.6f), messageBorder(1, 1, 1, 1);
const Color clear(0, 0, 0, 0);
const Color newsColor(1, 1, 1, 1), problemColor(1, 0.6f, 0.2f, 1);

struct Message {
    std::string text;
    Color color;
    bool untilStart;        // a start-up note: stays on the title screen until "Start"
    double shownSince = -1; // when first drawn; the seconds count from there
};

std::vector<Message> messages;

void redisplayOnExpiry(int) { glutPostRedisplay(); }

bool expired(const Message& m, double now) {
    if (m.untilStart)
        return !titleShown();
    return m.shownSince >= 0 && now - m.shownSince >= messageSeconds;
}

} // namespace

void showMessage(const std::string& text, bool problem) {
    messages.push_back({text, problem ? problemColor : newsColor, false});
}

void showStartupNote(const std::string& text) { messages.push_back({text, problemColor, true}); }

void noteUnreadableMap(const char* path) {
    // A missing map is a first start, not a failure.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, error)))
        showStartupNote(std::string(path) + " could not be read: a new world was generated");
}

void noteRefusedPictures(int refused) {
    if (refused == 1)
        showStartupNote("1 block picture could not be read: its faces show the fallback");
    else if (refused > 1)
        showStartupNote(std::to_string(refused) + " block pictures could not be read: their faces show the fallback");
}

void clearMessages() { messages.clear(); }

void drawMessages() {
    const double now = monotonicSeconds();
    std::vector<Message> kept;
    for (Message& m : messages)
        if (!expired(m, now))
            kept.push_back(std::move(m));
    messages = std::move(kept);

    std::vector<std::string> texts;
    for (Message& m : messages) {
        if (!m.untilStart && m.shownSince < 0) {
            m.shownSince = now;
            // Nothing else may draw a frame while the game stands still.
            glutTimerFunc(unsigned(std::ceil(messageSeconds * 1000)) + 20, redisplayOnExpiry, 0);
        }
        texts.push_back(m.text);
    }
    // The letters are window pixels at any scale; the boxes are laid out in
    // the picture's units, which are larger than a pixel in a small window.
    const double scale = picturePlace().scale;
    const auto units = [scale](int pixels) { return int(std::ceil(pixels / scale)); };
    NoteSizes sizes;
    sizes = {units(sizes.lineHeight), units(sizes.padding), units(sizes.margin), units(sizes.gap)};
    const std::vector<NoteBox> boxes = layOutNotes(texts, noteAreas(currentNoteScreen()), sizes,
                                                   [&](const std::string& line) { return units(Text::width(line)); });
    UI band(true, false);
    for (const NoteBox& box : boxes) {
        const Color& color = box.note < 0 ? problemColor : messages[std::size_t(box.note)].color;
        Panel panel(true, false, box.x, box.y, box.width, box.height, messageFill, messageBorder, Text::none());
        int top = box.height - sizes.margin;
        for (const std::string& line : box.lines) {
            top -= sizes.lineHeight;
            panel.children.push_back(
                Panel(true, false, 0, top, box.width, sizes.lineHeight, clear, clear, Text(true, line, color)));
        }
        band.panels.push_back(std::move(panel));
    }
    band.display();
}

NoteScreen currentNoteScreen() {
    if (titleShown())
        return NoteScreen::title;
    return inventoryUI.visible ? NoteScreen::inventory : NoteScreen::play;
}

std::vector<NoteArea> noteAreas(NoteScreen screen) {
    switch (screen) {
    case NoteScreen::title:
        // Above the name (its letters within 484..516), between the name and
        // "Start" (and "Recover"), left of "Start", between "Start" and
        // "End", and on either side of "End", above the controls line (34..74).
        return {{0, 516, 800, 74}, {0, 404, 800, 78}, {5, 300, 290, 100},
                {0, 204, 800, 92}, {5, 78, 290, 122}, {505, 78, 290, 122}};
    case NoteScreen::inventory:
        // Above the inventory's backdrop (top at 550), then right of it
        // (x 50..400), clear of the crosshair's arms.
        return {{0, 554, 800, 36}, {410, 60, 385, 490}};
    case NoteScreen::play:
        break;
    }
    // Above the pause menu's backdrop (top at 500).
    return {{0, 504, 800, 86}};
}

// The parts of each screen where notes go lie inside the picture, apart,
// and clear of every button and label; the title's take seven long notes.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/messages.h"
#include "game/screens.h"
#include "seven_notes.h"

namespace {

struct Rect {
    int x, y, width, height;
};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect rectOf(const NoteArea& a) { return {a.x, a.y, a.width, a.height}; }

// What a note may not cover: every panel with an action or a label but the
// screen's own backdrop, with the inventory's and the menu's backdrops whole.
std::vector<Rect> keptClear(NoteScreen screen) {
    std::vector<Rect> clear;
    const auto add = [&](const UI& ui, bool backdrops) {
        for (const Panel& p : ui.panels) {
            const bool whole = p.width == 800 && p.height >= 600;
            if (whole)
                continue;
            if (p.onClick || p.text.visible || backdrops)
                clear.push_back({p.x, p.y, p.width, p.height});
            for (const Panel& child : p.children)
                clear.push_back({p.x + child.x, p.y + child.y, child.width, child.height});
        }
    };
    switch (screen) {
    case NoteScreen::title:
        for (const Panel& p : titleUI.panels) {
            if (p.text.content == "Cubeshore")
                clear.push_back({p.x, p.y + 34, p.width, 32}); // the name's letters; the rest of its panel is bare
            else if (p.onClick)
                clear.push_back({p.x, p.y, p.width, p.height});
            else if (p.text.visible) // the controls line: its letters
                clear.push_back({p.x, p.y + p.height / 2 - 11, p.width, 22});
        }
        break;
    case NoteScreen::inventory:
        clear.push_back({50, 50, 350, 500}); // the inventory's backdrop, which holds all of it
        clear.push_back({390, 290, 20, 20}); // the crosshair
        break;
    case NoteScreen::play:
        add(menuUI, true);
        break;
    }
    return clear;
}

// A font of 10 pixels a character, about Helvetica 18's.
int measure(const std::string& text) { return 10 * int(text.size()); }

class NoteAreas : public testing::Test {
protected:
    static void SetUpTestSuite() {
        UIInit();
        showRecoverButton(true);
    }
};

TEST_F(NoteAreas, InsideThePictureApartAndClearOfEveryButton) {
    for (NoteScreen screen : {NoteScreen::title, NoteScreen::play, NoteScreen::inventory}) {
        SCOPED_TRACE(int(screen));
        const std::vector<NoteArea> areas = noteAreas(screen);
        ASSERT_FALSE(areas.empty());
        const std::vector<Rect> clear = keptClear(screen);
        ASSERT_GE(clear.size(), 2u);
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const NoteArea& a = areas[i];
            EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= 800 && a.y + a.height <= 600) << i;
            for (std::size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE(overlap(rectOf(a), rectOf(areas[j]))) << i << " and " << j;
            for (const Rect& r : clear)
                EXPECT_FALSE(overlap(rectOf(a), r)) << "area " << i << " covers " << r.x << ", " << r.y;
        }
    }
}

TEST_F(NoteAreas, TheTitleShowsSevenLongNotesWhole) {
    const std::vector<std::string> notes = sevenTitleNotes();
    const std::vector<NoteBox> boxes = layOutNotes(notes, noteAreas(NoteScreen::title), NoteSizes(), measure);
    ASSERT_EQ(boxes.size(), notes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i].note, int(i));
}

} // namespace

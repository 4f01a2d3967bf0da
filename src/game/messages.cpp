// Short notes at the top of the window: what a save did, and what went wrong
// at start-up. The console gets its own lines elsewhere; nothing here prints.
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/messages.h"
#include "game/screens.h"
#include "game/step_clock.h"
#include "window/x_window.h"

namespace {

constexpr double messageSeconds = 4;
// The band above every screen's panels: clear of the crosshair, the menu's
// backdrop (top at 500), the inventory's (550) and the title (550).
constexpr int firstMessageY = 558, messageHeight = 32, messageGap = 4, messagePadding = 12;
// On the title screen two notes fit above the name; more go where they
// cover neither the name nor a button: under the name, then between "Start"
// and "End".
constexpr int titleNoteY[] = {firstMessageY, firstMessageY - messageHeight - messageGap, 410, 262, 226};
constexpr int titleNotePlaces = int(sizeof titleNoteY / sizeof titleNoteY[0]);

// Where the i-th message from the top goes.
int messageY(int i) {
    if (!titleShown())
        return firstMessageY - i * (messageHeight + messageGap);
    if (i < titleNotePlaces)
        return titleNoteY[i];
    return titleNoteY[titleNotePlaces - 1] - (i - titleNotePlaces + 1) * (messageHeight + messageGap);
}

const Color messageFill(0, 0, 0, 0.6f), messageBorder(1, 1, 1, 1);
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

void drawMessages() {
    const double now = monotonicSeconds();
    std::vector<Message> kept;
    for (Message& m : messages)
        if (!expired(m, now))
            kept.push_back(std::move(m));
    messages = std::move(kept);

    UI band(true, false);
    int place = 0;
    for (Message& m : messages) {
        if (!m.untilStart && m.shownSince < 0) {
            m.shownSince = now;
            // Nothing else may draw a frame while the game stands still.
            glutTimerFunc(unsigned(std::ceil(messageSeconds * 1000)) + 20, redisplayOnExpiry, 0);
        }
        const Text label(true, m.text, m.color);
        const int width = label.width() + 2 * messagePadding;
        band.panels.push_back(Panel(true, false, windowWidth / 2 - width / 2, messageY(place++), width, messageHeight,
                                    messageFill, messageBorder, label));
    }
    band.display();
}

// The game under window managers that do what openbox does not: i3, which
// tiles (the window gets the whole screen, whatever its size hints say), and
// jwm, which hides another workspace's windows by unmapping only their frames
// and gives the keyboard to the root window. Each runs on the test's own
// display, with the journeys where they differ.
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

#include <X11/Xlib.h> // after gtest: Xlib's macros clash with gtest's names

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

class OtherManager : public GameTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWindowManager(GetParam()));
    }

    bool viewable() {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display->x(), window, &attributes) && attributes.map_state == IsViewable;
    }
    // The game started and made the active window, as the player does
    // (jwm does not activate a new window by itself): the journeys' first
    // click is then no click that brings the window forward.
    void launchActive() {
        ASSERT_NO_FATAL_FAILURE(launch()); // it waits for the title where the centred picture is
        ASSERT_EQ(runProgram({"wmctrl", "-i", "-a", std::to_string(window)}, display->name()), 0);
        Display* x = display->x();
        const Atom activeWindow = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
        ASSERT_TRUE(waitUntil([&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;
            const bool active = XGetWindowProperty(x, DefaultRootWindow(x), activeWindow, 0, 1, False, AnyPropertyType,
                                                   &type, &format, &count, &left, &data) == Success &&
                                data && count == 1 && *reinterpret_cast<Window*>(data) == window;
            if (data)
                XFree(data);
            return active;
        })) << "the window did not become active";
    }
    // Shows workspace `number` (from 1), as the player does with the manager's key.
    void showWorkspace(int number) {
        const std::vector<std::string> argv =
            std::string(GetParam()) == "i3"
                ? std::vector<std::string>{"i3-msg", "-q", "workspace", std::to_string(number)}
                : std::vector<std::string>{"wmctrl", "-s", std::to_string(number - 1)};
        ASSERT_EQ(runProgram(argv, display->name()), 0) << argv.front() << " did not switch the workspace";
    }
};

// The first title screen is drawn where its buttons answer, at whatever size
// the manager gives the window (i3: the whole screen), and "Start" starts.
TEST_P(OtherManager, TheFirstTitleIsDrawnWhereItsButtonsAnswer) {
    ASSERT_NO_FATAL_FAILURE(launchActive());
    const Picture title = shot("title");
    pressStart();
    waitForChange("playing", title, title.whole());
    waitUntilLanded();
}

// Another workspace shown and this one again, in play: the game is paused,
// with the pointer free; Esc plays on with mouse look. Also when the game is
// held up (stopped) all the while and hears of it only afterwards.
TEST_P(OtherManager, AWorkspaceSwitchAndBackPausesAndFreesThePointer) {
    ASSERT_NO_FATAL_FAILURE(launchActive());
    pressStart();
    Picture play = waitUntilLanded();
    for (const bool heldUp : {false, true}) {
        SCOPED_TRACE(heldUp ? "the game held up meanwhile" : "the game running");
        ASSERT_NO_FATAL_FAILURE(primeLook());
        ASSERT_TRUE(waitForPointerGrab(true)) << "play does not hold the pointer";
        if (heldUp)
            game->sendSignal(SIGSTOP);
        ASSERT_NO_FATAL_FAILURE(showWorkspace(2));
        EXPECT_TRUE(waitUntil([&] { return !viewable(); })) << "the window did not hide";
        ASSERT_NO_FATAL_FAILURE(showWorkspace(1));
        EXPECT_TRUE(waitUntil([&] { return viewable(); })) << "the window did not show again";
        if (heldUp)
            game->sendSignal(SIGCONT);
        ASSERT_FALSE(HasFailure());
        waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, play); });
        EXPECT_TRUE(waitForPointerGrab(false)) << "paused, the pointer is still held";
        tapKey("Escape");
        waitForPicture("playing on", [&](const Picture& p) { return !menuShownIn(p, play); });
        ASSERT_NO_FATAL_FAILURE(primeLook());
        const Picture before = waitForStill("before looking");
        ASSERT_TRUE(lookStep(60, 0)) << "mouse look: the pointer is not captured";
        play = waitForChange("looked", before, before.whole());
        play = waitForStill("playing");
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, OtherManager, testing::Values("i3", "jwm"),
                         [](const testing::TestParamInfo<const char*>& manager) { return std::string(manager.param); });

} // namespace
} // namespace e2e

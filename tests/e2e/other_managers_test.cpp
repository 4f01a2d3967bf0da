// The game under window managers that do what openbox does not: i3, which
// tiles (the window gets the whole screen, whatever its size hints say);
// jwm, which hides another workspace's windows by unmapping only their frames
// and gives the keyboard to the root window; and mutter, which composites:
// the screen shows the window's pixels as mutter last copied them, and a
// window it hides (minimised, another workspace) stays viewable, only named
// hidden. Each runs on the test's own display, with the journeys where they
// differ; under mutter the pictures are read from the screen.
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

#include <X11/Xlib.h> // after gtest: Xlib's macros clash with gtest's names
#include <X11/Xutil.h>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

class OtherManager : public GameTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWindowManager(GetParam()));
    }

    // As the player sees it: not viewable, or named iconic by the manager
    // (WM_STATE), as mutter does to a window minimised or on another workspace.
    bool hidden() {
        Display* x = display->x();
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x, window, &attributes) || attributes.map_state != IsViewable)
            return true;
        const Atom wmState = XInternAtom(x, "WM_STATE", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        const bool iconic = XGetWindowProperty(x, window, wmState, 0, 1, False, wmState, &type, &format, &count, &left,
                                               &data) == Success &&
                            data && count == 1 && *reinterpret_cast<long*>(data) == IconicState;
        if (data)
            XFree(data);
        return iconic;
    }
    // The game started and made the active window, as the player does
    // (jwm does not activate a new window by itself): the journeys' first
    // click is then no click that brings the window forward.
    void launchActive() {
        ASSERT_NO_FATAL_FAILURE(launch()); // it waits for the title where the centred picture is
        ASSERT_NO_FATAL_FAILURE(activate(window));
    }
    // Makes `w` the active window through the manager, as the task bar or
    // Alt+Tab does, and waits until the manager names it so.
    void activate(XWindow w) {
        ASSERT_EQ(runProgram({"wmctrl", "-i", "-a", std::to_string(w)}, display->name()), 0);
        Display* x = display->x();
        const Atom activeWindow = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
        ASSERT_TRUE(waitUntil([&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;
            const bool active = XGetWindowProperty(x, DefaultRootWindow(x), activeWindow, 0, 1, False, AnyPropertyType,
                                                   &type, &format, &count, &left, &data) == Success &&
                                data && count == 1 && *reinterpret_cast<Window*>(data) == w;
            if (data)
                XFree(data);
            return active;
        })) << "the window did not become active";
    }
    // In play: `away` hides the window, `back` shows it again, the game held
    // up (stopped) all the while or not. Then the game is paused, the pointer
    // free, and Esc plays on.
    void awayAndBackPauses(const std::function<void()>& away, const std::function<void()>& back, bool heldUp,
                           const Picture& play) {
        if (heldUp)
            game->sendSignal(SIGSTOP);
        ASSERT_NO_FATAL_FAILURE(away());
        EXPECT_TRUE(waitUntil([&] { return hidden(); })) << "the window did not hide";
        ASSERT_NO_FATAL_FAILURE(back());
        EXPECT_TRUE(waitUntil([&] { return !hidden(); })) << "the window did not show again";
        if (heldUp)
            game->sendSignal(SIGCONT);
        ASSERT_FALSE(HasFailure());
        waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, play); });
        EXPECT_TRUE(waitForPointerGrab(false)) << "paused, the pointer is still held";
        tapKey("Escape");
        waitForPicture("playing on", [&](const Picture& p) { return !menuShownIn(p, play); });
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
        ASSERT_NO_FATAL_FAILURE(awayAndBackPauses([&] { showWorkspace(2); }, [&] { showWorkspace(1); }, heldUp, play));
        ASSERT_NO_FATAL_FAILURE(primeLook());
        const Picture before = waitForStill("before looking");
        ASSERT_TRUE(lookStep(60, 0)) << "mouse look: the pointer is not captured";
        play = waitForChange("looked", before, before.whole());
        play = waitForStill("playing");
    }
}

std::string managerName(const testing::TestParamInfo<const char*>& manager) { return manager.param; }

INSTANTIATE_TEST_SUITE_P(Managers, OtherManager, testing::Values("i3", "jwm", "mutter"), managerName);

// A compositing manager may keep showing the frame before the one drawn as
// the focus moves, even as it tells it has shown it: with no frame after it
// the screen then shows play for good while the game is paused.
using CompositingManager = OtherManager;

// Play, and another window takes the keyboard: the pause menu shows on the
// screen, every time; Esc plays on.
TEST_P(CompositingManager, AnotherWindowTakingTheKeyboardShowsThePauseOnTheScreen) {
    // On two busy cores the game that repeated its last frame only at an
    // idle after one that drew nothing lost the pause in 2 of 15 runs: a
    // paused game drew the pause once, mutter told it had shown it, and
    // nothing woke the game for the repeat.
    ASSERT_NO_FATAL_FAILURE(launchActive());
    // Off the picture, where the manager may have placed it over it.
    const XWindow other = openOtherWindow();
    xdotool({"windowmove", std::to_string(other), "960", "700"});
    ASSERT_TRUE(waitUntil([&] {
        Display* x = display->x();
        Window child;
        int otherX = 0, otherY = 0, gameX = 0, gameY = 0;
        XTranslateCoordinates(x, other, DefaultRootWindow(x), 0, 0, &otherX, &otherY, &child);
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &gameX, &gameY, &child);
        return otherX >= gameX + windowWidth || otherY >= gameY + windowHeight;
    })) << "the other window stays over the game's";
    // The manager may make the new window active a moment after it opened:
    // after the game's, the click on "Start" would only bring the game back.
    ASSERT_NO_FATAL_FAILURE(activate(other));
    ASSERT_NO_FATAL_FAILURE(activate(window));
    pressStart();
    const Picture play = waitUntilLanded();
    constexpr int tries = 16;
    for (int i = 0; i < tries && !HasFailure(); ++i) {
        SCOPED_TRACE("try " + std::to_string(i + 1) + " of " + std::to_string(tries));
        ASSERT_NO_FATAL_FAILURE(activate(other));
        waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, play); });
        ASSERT_NO_FATAL_FAILURE(activate(window));
        tapKey("Escape");
        waitForPicture("playing on", [&](const Picture& p) { return !menuShownIn(p, play); });
    }
}

// Minimised and back, in play: paused, also when the game is held up
// (stopped) all the while and hears of it only afterwards.
TEST_P(CompositingManager, MinimisedAndBackPauses) {
    ASSERT_NO_FATAL_FAILURE(launchActive());
    pressStart();
    const Picture play = waitUntilLanded();
    for (const bool heldUp : {false, true}) {
        SCOPED_TRACE(heldUp ? "the game held up meanwhile" : "the game running");
        const auto minimise = [&] {
            xdotool({"windowminimize", std::to_string(window)});
            ASSERT_TRUE(waitUntil([&] { return hidden(); })) << "the window was not minimised";
            // Gone from the screen, as the player sees before bringing it
            // back (mutter shows it no more when brought back as it shrinks).
            waitForPicture("minimising", [&](const Picture& p) { return p.difference(play) > 20; });
            waitForStill("minimised");
        };
        ASSERT_NO_FATAL_FAILURE(awayAndBackPauses(
            minimise, [&] { activate(window); }, heldUp, play));
    }
}

// Another workspace shown and this one again, many times over, the game held
// up all the while just as it drew a frame of play (mutter has yet to tell it
// has shown it): the pause shows on the screen every time. mutter draws its
// frame around the window anew as it shows it again, and the game's frame of
// the pause, drawn just then, could stay off the screen for good.
TEST_P(CompositingManager, AWorkspaceSwitchAndBackWhileHeldUpShowsThePauseOnTheScreen) {
    ASSERT_NO_FATAL_FAILURE(launchActive());
    pressStart();
    const Picture play = waitUntilLanded();
    constexpr int tries = 12;
    for (int i = 0; i < tries && !HasFailure(); ++i) {
        SCOPED_TRACE("try " + std::to_string(i + 1) + " of " + std::to_string(tries));
        ASSERT_NO_FATAL_FAILURE(primeLook());
        ASSERT_TRUE(waitForPointerGrab(true)) << "play does not hold the pointer";
        // A turn there and back: the view held up is the one landed with.
        ASSERT_TRUE(lookStep(7, 7)) << "mouse look: the pointer is not captured";
        waitForChange("looked", play, play.whole());
        ASSERT_TRUE(lookStep(-7, -7)) << "mouse look: the pointer is not captured";
        ASSERT_NO_FATAL_FAILURE(
            awayAndBackPauses([&] { showWorkspace(2); }, [&] { showWorkspace(1); }, true, play));
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, CompositingManager, testing::Values("mutter"), managerName);

} // namespace
} // namespace e2e

// Controls as a player meets them: mouse look that turns as far as the pointer
// moves however the motion comes, keys that act once however long they are
// held and never stay held behind the player's back, the crosshair on the aim
// point, and a start inside blocks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "block/block.h"
#include "e2e/harness.h"
#include "world/world.h"

namespace e2e {
namespace {

constexpr int cobblestone = 4;
constexpr double degree = 3.14159265358979323846 / 180;

// A saved world: the flat world of a first start with `build` on top.
void saveWorld(const std::string& path, const std::function<void(World&)>& build) {
    World world{BlockRegistry(sequentialSlots())};
    world.generateFlatWorld();
    build(world);
    ASSERT_TRUE(world.saveToBMP(path.c_str()));
}

// A pillar of cells (64, 1..9, 56), eight blocks ahead of the start point
// (64, 16, 64): in a row of sky above the horizon it is the only thing in view.
void pillarAhead(World& world) {
    for (int y = 1; y <= 9; ++y)
        world.setBlock(64, y, 56, cobblestone);
}

// The pointer's home with the window at (0, 0): its centre.
constexpr int centreX = windowWidth / 2, centreY = windowHeight / 2;

// The view's yaw in degrees (0 looks along -z, positive to the right), read
// from where the pillar stands in row 200, or nothing when it is not wholly
// in view. The eye stands at x = z = 64; the pillar's silhouette is the span
// of its four vertical edges under the game's 60-degree perspective.
std::optional<double> yawFromPillar(const Picture& p) {
    constexpr int row = 200;
    int first = -1, last = -1;
    for (int x = 0; x < p.width(); ++x)
        if (!isSky(p.at(x, row))) {
            first = first < 0 ? x : first;
            last = x;
        }
    if (first <= 0 || last >= p.width() - 1)
        return std::nullopt;
    const double focal = 300 / std::tan(30 * degree);
    double best = 0, bestError = 1e30;
    for (double yaw = -70; yaw <= 70; yaw += 0.005) {
        const double c = std::cos(yaw * degree), s = std::sin(yaw * degree);
        double left = 1e30, right = -1e30;
        for (double cx : {0.0, 1.0})
            for (double cz : {-8.0, -7.0}) {
                const double across = cx * c + cz * s, depth = cx * s - cz * c;
                const double x = 400 + focal * across / depth;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        // Pixel columns whose centres lie inside the silhouette are drawn.
        const double error = std::pow(left - (first + 0.0), 2) + std::pow(right - (last + 1.0), 2);
        if (error < bestError) {
            bestError = error;
            best = yaw;
        }
    }
    return best;
}

// ---------------------------------------------------------------- mouse look

// Turns the view right by `steps` motions of 15 pixels, each taken (the
// pointer back home) before the next.
void slowTurn(GameTest& t, int steps, int homeX = centreX, int homeY = centreY) {
    for (int i = 0; i < steps; ++i) {
        t.moveBy(15, 0, 1, 0);
        ASSERT_TRUE(t.waitForPointerAt(homeX, homeY)) << "step " << i << " was not taken";
    }
}

enum class Motion { burst, slowSteps, drag };

struct LookCase {
    const char* name;
    int windowX; // where the window stands on the 1024-wide screen
    Motion motion;
    int pixels; // to the right; a tenth of a degree each
};

std::ostream& operator<<(std::ostream& out, const LookCase& c) { return out << c.name; }

class MouseLook : public GameTest, public testing::WithParamInterface<LookCase> {};

TEST_P(MouseLook, TurnsATenthOfADegreePerPixelOfMotion) {
    const LookCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(saveWorld(mapPath(), pillarAhead));
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    const std::optional<double> before = yawFromPillar(waitForStill("before"));
    ASSERT_TRUE(before) << "the pillar is not in view";

    // The pointer's home: the middle of the window's part on the screen.
    int homeX = windowWidth / 2;
    const int homeY = windowHeight / 2;
    if (c.windowX != 0) {
        ASSERT_NO_FATAL_FAILURE(moveWindow(c.windowX, 0));
        const int left = std::max(0, -c.windowX), right = std::min(windowWidth, 1024 - c.windowX);
        homeX = (left + right) / 2;
        // The pointer, kept in the window as it moved away, is brought home.
        ASSERT_TRUE(waitForPointerAt(homeX, homeY)) << "the pointer is not home in the moved window";
    }

    const int step = c.pixels > 0 ? 3 : -3, moves = std::abs(c.pixels) / 3;
    switch (c.motion) {
    case Motion::burst:
        moveBy(step, 0, moves, 0.002);
        break;
    case Motion::drag:
        xdotool({"mousedown", "1"});
        moveBy(step, 0, moves, 0.002);
        xdotool({"mouseup", "1"});
        break;
    case Motion::slowSteps:
        ASSERT_NO_FATAL_FAILURE(slowTurn(*this, c.pixels / 15, homeX, homeY));
        break;
    }
    // The game sends the pointer home after the last motion it has handled.
    ASSERT_TRUE(waitForPointerAt(homeX, homeY)) << "the pointer did not come home";
    if (c.windowX != 0) {
        ASSERT_NO_FATAL_FAILURE(moveWindow(0, 0));
    }

    const std::optional<double> after = yawFromPillar(waitForStill("after"));
    ASSERT_TRUE(after) << "the pillar is not in view";
    const double turn = *after - *before, expected = c.pixels * 0.1;
    std::printf("%s: the view turned %.2f degrees for %.1f expected\n", c.name, turn, expected);
    RecordProperty("turn", std::to_string(turn));
    EXPECT_NEAR(turn, expected, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Controls, MouseLook,
                         testing::Values(LookCase{"FastBurst", 0, Motion::burst, 300},
                                         LookCase{"SlowSteps", 0, Motion::slowSteps, 300},
                                         LookCase{"DragWithLeftButton", 0, Motion::drag, 300},
                                         LookCase{"WindowOffTheRightEdge", 644, Motion::burst, 150},
                                         LookCase{"WindowOffTheLeftEdge", -500, Motion::burst, -150}),
                         [](const testing::TestParamInfo<LookCase>& p) { return std::string(p.param.name); });

// Mouse look once the pointer has been where the game learns nothing of it.
class PointerKept : public GameTest {
protected:
    // Playing the world with the pillar ahead, the pointer primed; the yaw.
    double play() {
        saveWorld(mapPath(), pillarAhead);
        launch();
        pressStart();
        waitUntilLanded();
        primeLook();
        const std::optional<double> yaw = yawFromPillar(waitForStill("playing"));
        EXPECT_TRUE(yaw) << "the pillar is not in view";
        return yaw.value_or(0);
    }
    // A slow turn of 150 pixels turns the view by 15 degrees from `from`.
    void expectSlowTurnFrom(double from) {
        ASSERT_NO_FATAL_FAILURE(slowTurn(*this, 10));
        const std::optional<double> after = yawFromPillar(waitForStill("turned"));
        ASSERT_TRUE(after) << "the pillar is not in view";
        std::printf("the view turned %.2f degrees for 15 expected\n", *after - from);
        EXPECT_NEAR(*after - from, 15, 0.3);
    }
};

TEST_F(PointerKept, PlayingOnBringsThePointerBackFromOutsideTheWindow) {
    const double before = play();
    ASSERT_FALSE(HasFailure());
    focusWindow(window); // keys reach the game wherever the pointer is
    openMenu();
    xdotool({"mousemove", "950", "700"}); // on the screen, beside the window
    ASSERT_EQ(pointer(), std::make_pair(950, 700));
    tapKey("Escape");
    ASSERT_TRUE(waitForPointerAt(centreX, centreY)) << "the pointer stayed outside the window";
    ASSERT_NO_FATAL_FAILURE(primeLook());
    expectSlowTurnFrom(before);
}

TEST_F(PointerKept, AFlickLeavesThePointerInTheWindow) {
    play();
    ASSERT_FALSE(HasFailure());
    // Each flick and its way back: the view ends about where it was.
    for (const auto& [dx, dy] : {std::pair{450, 0}, {-450, 0}, {0, 450}, {0, -450}}) {
        SCOPED_TRACE(testing::Message() << "flick " << dx << "," << dy);
        moveBy(dx, dy, 1, 0);
        ASSERT_TRUE(waitForPointerAt(centreX, centreY)) << "the pointer is not back home";
    }
    const std::optional<double> before = yawFromPillar(waitForStill("after the flicks"));
    ASSERT_TRUE(before) << "the pillar is not in view";
    expectSlowTurnFrom(*before);
}

TEST_F(PointerKept, WithoutTheKeyboardMotionNeitherTurnsNorMovesThePointer) {
    const double before = play();
    ASSERT_FALSE(HasFailure());
    const Picture playing = shot("playing");
    focusWindow(openOtherWindow());
    const Picture paused = waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, playing); });
    for (const auto& [x, y] : {std::pair{250, 300}, {600, 300}}) {
        moveTo(x, y);
        EXPECT_TRUE(pointerStaysAt(x, y)) << "the pointer was moved from " << x << "," << y;
        EXPECT_TRUE(staysLike(paused, paused.whole(), 0.2)) << "the view turned";
    }
    // Back to the game: playing on, the view is as it was.
    focusWindow(window);
    tapKey("Escape");
    ASSERT_TRUE(waitForPointerAt(centreX, centreY)) << "the pointer is not captured again";
    const std::optional<double> after = yawFromPillar(waitForStill("playing on"));
    ASSERT_TRUE(after) << "the pillar is not in view";
    EXPECT_NEAR(*after, before, 0.05);
}

// Hidden in play (minimised, another workspace), the window holds the
// pointer no more, where the server would no longer keep it in anyway;
// shown again, play holds it anew: a flick still leaves it inside.
TEST_F(PointerKept, AFlickAfterTheWindowWasHiddenAndShownLeavesThePointerInTheWindow) {
    play();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(waitForPointerGrab(true)) << "play does not hold the pointer";
    hideWindow();
    ASSERT_TRUE(waitForPointerGrab(false)) << "the hidden window holds the pointer";
    showWindow();
    ASSERT_TRUE(waitForPointerGrab(true)) << "the pointer is not held again once the window shows";
    for (const auto& [dx, dy] : {std::pair{500, 0}, {0, 500}}) {
        SCOPED_TRACE(testing::Message() << "flick " << dx << "," << dy);
        moveBy(dx, dy, 1, 0);
        ASSERT_TRUE(waitForPointerAt(centreX, centreY)) << "the flick carried the pointer out of the window";
    }
}

// The click that gives the game the keyboard back, as a click-to-focus
// window manager passes it on (naming the active window as it goes, as
// managers do), acts on no screen: not on the buttons of the
// pause menu, which the game opened when it lost the keyboard. Esc then
// plays on, with mouse look at once.
TEST_F(PointerKept, TheClickThatGivesTheKeyboardBackActsOnNoScreen) {
    const struct {
        const char* what;
        int x, y;
        bool managerFirst;
    } clicks[] = {
        {"\"Return to Title\", pressed before the keyboard comes", 400, 250, false},
        {"\"Return to Title\", the keyboard given first", 400, 250, true},
        {"\"Save this World\", pressed before the keyboard comes", 400, 400, false},
        {"\"Save this World\", the keyboard given first", 400, 400, true},
    };
    play();
    ASSERT_FALSE(HasFailure());
    const XWindow other = openOtherWindow();
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.what);
        const Picture playing = shot("playing");
        activateWindow(other);
        waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, playing); });
        clickToFocus(c.x, c.y, c.managerFirst);
        // Handled after the click: Esc plays on from the menu (from the title it would not).
        tapKey("Escape");
        waitForPicture("playing on", [&](const Picture& p) { return !menuShownIn(p, playing) && !titleShownIn(p); });
        ASSERT_NO_FATAL_FAILURE(primeLook());
    }
    const std::vector<std::string> lines = game->lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "World saved successfully!"), 0) << "a refocus click saved";
}

// With no window manager, a click acts whenever the game has the keyboard:
// 0.3 s after the keyboard came back (the player's wait between two inputs),
// a click on "Save this World" saves.
TEST_F(PointerKept, WithoutAWindowManagerAClickSoonAfterTheKeyboardCameBackActs) {
    play();
    ASSERT_FALSE(HasFailure());
    const Picture playing = shot("playing");
    focusWindow(openOtherWindow());
    waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, playing); });
    focusWindow(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t mark = game->lineCount();
    clickGL(400, 200); // "Save this World"
    EXPECT_TRUE(game->waitForLine("World saved successfully!", 60, mark)) << "the click did not save the world";
}

TEST_F(PointerKept, MotionBackHomeBeforeTheWarpCounts) {
    const double before = play();
    ASSERT_FALSE(HasFailure());
    // There and back in one go: the way back reaches home before the warp
    // that the way there asked for.
    for (int i = 0; i < 8; ++i) {
        xdotool({"mousemove_relative", "--", "15", "0", "mousemove_relative", "--", "-15", "0"});
        ASSERT_TRUE(waitForPointerAt(centreX, centreY)) << "motion " << i << " was not taken";
    }
    const std::optional<double> after = yawFromPillar(waitForStill("there and back"));
    ASSERT_TRUE(after) << "the pillar is not in view";
    std::printf("there and back eight times turned the view %.2f degrees\n", *after - before);
    EXPECT_NEAR(*after, before, 0.3);
}

// ---------------------------------------------------------------- keys

// The first row from the top that is not sky, in a column left of the
// crosshair and of the pause menu: the far edge of the floor, lower the
// higher the eye.
int horizonRow(const Picture& p) {
    for (int y = 0; y < p.height(); ++y)
        if (!isSky(p.at(50, y)))
            return y;
    return p.height();
}

struct HeldKey {
    const char* key;
    // Checks that the key's action is in effect as after `times` actions;
    // `start` is the still picture of play before the first hold.
    std::function<void(GameTest&, int times, const Picture& start)> check;
};

std::ostream& operator<<(std::ostream& out, const HeldKey& k) { return out << k.key; }

class KeyHeld : public GameTest, public testing::WithParamInterface<HeldKey> {};

// The server repeats a held key sooner than by default, so that each hold of
// half a second brings about twenty repeats: as many as two seconds bring
// with the server's defaults.
constexpr int repeatDelayMs = 100, repeatIntervalMs = 20;
constexpr double holdSeconds = 0.5;

TEST_P(KeyHeld, HeldThroughItsRepeatsTenTimesActsOnceEachTime) {
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(setKeyRepeat(repeatDelayMs, repeatIntervalMs));
    pressStart();
    const Picture start = waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    for (int i = 1; i <= 10 && !HasFailure(); ++i) {
        SCOPED_TRACE(testing::Message() << "hold " << i);
        holdKey(GetParam().key, holdSeconds);
        GetParam().check(*this, i, start);
    }
}

// A screen that the key opens and closes: open after an odd number of
// actions, and it stays as it is.
auto togglesScreen(bool (*shown)(const Picture& now, const Picture& playing)) {
    return [shown](GameTest& t, int times, const Picture& start) {
        const bool open = times % 2 == 1;
        const Picture now = t.waitForPicture("after hold", [&](const Picture& p) { return shown(p, start) == open; });
        EXPECT_TRUE(t.staysLike(now, now.whole(), 1.0)) << "the key acted again after its release";
    };
}

bool inventoryOpen(const Picture& p, const Picture&) { return inventoryShownIn(p); }

// Fly mode, on after an odd number of actions: flying, Space lifts the player
// for good; walking, the player comes back down to the floor.
void checkFlying(GameTest& t, int times, const Picture& start) {
    const int ground = horizonRow(start);
    if (times % 2 == 1) {
        t.waitForStill("before rising");
        // Space is held until the player is well clear of the floor: let go
        // at the first change, a rise of a step or two is too small to tell.
        t.xdotool({"keydown", "space"});
        t.waitForPicture("rising", [&](const Picture& p) { return horizonRow(p) > ground + 6; });
        t.xdotool({"keyup", "space"});
        EXPECT_GT(horizonRow(t.waitForStill("risen")), ground + 3) << "not flying: the player did not stay up";
    } else {
        EXPECT_NEAR(horizonRow(t.waitForStill("fallen")), ground, 1) << "still flying: the player stayed up";
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, KeyHeld,
                         testing::Values(HeldKey{"e", togglesScreen(inventoryOpen)},
                                         HeldKey{"Escape", togglesScreen(menuShownIn)}, HeldKey{"q", checkFlying}),
                         [](const testing::TestParamInfo<HeldKey>& p) { return std::string(p.param.key); });

using ControlJourney = GameTest;

TEST_F(ControlJourney, AKeyReleasedWhileAnotherWindowHasTheKeyboardIsReleased) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    const XWindow other = openOtherWindow();

    // W held: the player walks.
    const Picture standing = shot("standing");
    xdotool({"keydown", "w"});
    waitForChange("walking", standing, standing.whole());
    // The keyboard goes to the other window, and W is released there.
    focusWindow(other);
    xdotool({"keyup", "w"});
    const Picture stopped = waitForStill("stopped");
    // Back to the game: the player stands still on the floor, near the start.
    focusWindow(window);
    EXPECT_TRUE(staysLike(stopped, stopped.whole(), 1.5)) << "the player walks on by itself";
    EXPECT_NEAR(horizonRow(stopped), horizonRow(standing), 1) << "the player left the floor";
}

// A key pressed while another window has the keyboard, and still down when
// the game gets it back.
using KeyCheck = std::function<void(GameTest&, const Picture& before)>;
struct KeyAtRefocus {
    const char* key;
    bool repeats;   // the server repeats the key while it is held
    bool inventory; // played from the inventory (losing the keyboard opens the pause menu otherwise)
    // `before` is the still picture from before the key went down.
    KeyCheck whileHeld, afterRelease;
};

std::ostream& operator<<(std::ostream& out, const KeyAtRefocus& k) { return out << k.key; }

class KeyHeldAtRefocus : public GameTest, public testing::WithParamInterface<KeyAtRefocus> {};

TEST_P(KeyHeldAtRefocus, IsTakenAsHeld) {
    const KeyAtRefocus& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    const Picture playing = waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    if (!c.repeats) {
        ASSERT_NO_FATAL_FAILURE(setKeyRepeat(c.key, false));
    }
    if (c.inventory)
        openInventory();
    focusWindow(openOtherWindow());
    if (!c.inventory)
        waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, playing); });
    const Picture before = waitForStill("before");
    xdotool({"keydown", c.key});
    focusWindow(window);
    c.whileHeld(*this, before);
    xdotool({"keyup", c.key});
    c.afterRelease(*this, before);
}

// Held well past the server's repeat delay, the key does not act.
void actsNot(GameTest& t, const Picture& before) {
    EXPECT_TRUE(t.staysLike(before, before.whole(), 1.5)) << "the key acted";
}

// The screen open when the key went down closes when it is pressed again.
KeyCheck closesOnPress(bool (*shown)(const Picture& p, const Picture& playing), const char* key) {
    return [shown, key](GameTest& t, const Picture& before) {
        t.tapKey(key);
        t.waitForPicture("closed", [&](const Picture& p) { return !shown(p, before); });
    };
}

bool inventoryIn(const Picture& p, const Picture&) { return inventoryShownIn(p); }

// Fly mode untouched: playing on, Space lifts the player, who comes down again.
void notFlying(GameTest& t, const Picture&) {
    t.tapKey("Escape");
    const Picture ground = t.waitForStill("playing on");
    t.xdotool({"keydown", "space"});
    t.waitForChange("jumping", ground, ground.whole());
    t.xdotool({"keyup", "space"});
    EXPECT_NEAR(horizonRow(t.waitForStill("landed")), horizonRow(ground), 1) << "flying: the player stayed up";
}

// Without repeats, only the key taken as held walks the player (behind the
// pause menu), who stops at its release.
void walks(GameTest& t, const Picture& before) { t.waitForChange("walking", before, before.whole()); }
void stops(GameTest& t, const Picture&) {
    const Picture stopped = t.waitForStill("stopped");
    EXPECT_TRUE(t.staysLike(stopped, stopped.whole(), 1.0)) << "the player walks on by itself";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, KeyHeldAtRefocus,
    testing::Values(KeyAtRefocus{"Escape", true, false, actsNot, closesOnPress(menuShownIn, "Escape")},
                    KeyAtRefocus{"e", true, true, actsNot, closesOnPress(inventoryIn, "e")},
                    KeyAtRefocus{"q", true, false, actsNot, notFlying}, KeyAtRefocus{"w", false, false, walks, stops}),
    [](const testing::TestParamInfo<KeyAtRefocus>& p) { return std::string(p.param.key); });

TEST_F(ControlJourney, TheCrosshairIsCentredOnTheWindowCentre) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    ASSERT_NO_FATAL_FAILURE(look(0, -100, 10)); // up into the sky: the "+" alone is dark
    const Picture sky = waitForStill("sky");
    const Rect around{370, 270, 60, 60};
    double sumX = 0, sumY = 0;
    int dark = 0;
    for (int y = around.y; y < around.y + around.height; ++y)
        for (int x = around.x; x < around.x + around.width; ++x)
            if (!isSky(sky.at(x, y))) {
                sumX += x + 0.5; // pixel centres
                sumY += y + 0.5;
                ++dark;
            }
    ASSERT_GT(dark, 10) << "no crosshair";
    EXPECT_EQ(dark, sky.count(sky.whole(), [](const Rgb& c) { return !isSky(c); })) << "more than the crosshair";
    // The window centre, where the view's ray starts, is (400, 300) from the top too.
    EXPECT_NEAR(sumX / dark, 400, 0.75);
    EXPECT_NEAR(sumY / dark, 300, 0.75);
}

TEST_F(ControlJourney, AStartInsideAColumnOfBlocksStandsOnTopOfIt) {
    // Cells (64, 0..20, 64): the start point (64, 16, 64) lies inside.
    ASSERT_NO_FATAL_FAILURE(saveWorld(mapPath(), [](World& world) {
        for (int y = 1; y <= 20; ++y)
            world.setBlock(64, y, 64, cobblestone);
    }));
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    const Picture still = waitForStill("on top");
    // The eye 1.5 above y = 21: the floor's far edge, 64 ahead and 21.5 below,
    // lies about 175 rows below the centre (standing inside, at y = 16, 155).
    const int horizon = horizonRow(still);
    EXPECT_NEAR(horizon, 300 + 300 / std::tan(30 * degree) * 21.5 / 64, 4);
    // And the player is free: W walks off the column and down to the floor.
    xdotool({"keydown", "w"});
    waitForPicture("down", [&](const Picture& p) { return horizonRow(p) < 340; });
    xdotool({"keyup", "w"});
}

} // namespace
} // namespace e2e

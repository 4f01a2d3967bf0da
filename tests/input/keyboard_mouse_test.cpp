// The keyboard and mouse state that input dispatch builds on: which keys are
// held, and how far the pointer travelled between the game's own warps.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "input/input.h"

namespace {

// ---- Keyboard ----

TEST(KeyboardTest, FreshKeyboardHasEveryKeyReleased) {
    Keyboard keyboard;
    ASSERT_EQ(keyboard.keys.size(), 512u);
    for (unsigned code = 0; code < 512; ++code)
        EXPECT_FALSE(keyboard.getKey(code).pressed) << code;
}

TEST(KeyboardTest, PressAndReleaseTouchOnlyThatKey) {
    Keyboard keyboard;
    const unsigned codes[] = {0, 32, 97, 100, 115, 119, 255, 256, 368, 511};
    for (unsigned code : codes) {
        keyboard.keyPressed(code);
        for (unsigned other = 0; other < 512; ++other)
            ASSERT_EQ(keyboard.getKey(other).pressed, other == code) << "pressed " << code << ", read " << other;
        keyboard.keyPressed(code); // a second press keeps it pressed
        EXPECT_TRUE(keyboard.getKey(code).pressed);
        keyboard.keyReleased(code);
        EXPECT_FALSE(keyboard.getKey(code).pressed) << code;
    }
    // Left Shift (special 112) and the character 'p' (112) are separate keys.
    keyboard.keyPressed(keycode::leftShift);
    EXPECT_EQ(keycode::leftShift, 368u);
    EXPECT_TRUE(keyboard.getKey(368).pressed);
    EXPECT_FALSE(keyboard.getKey(112).pressed);
    keyboard.keyPressed(112);
    keyboard.keyReleased(368);
    EXPECT_TRUE(keyboard.getKey(112).pressed);
    EXPECT_FALSE(keyboard.getKey(368).pressed);
    // Releasing a key that is not held changes nothing.
    keyboard.keyReleased(119);
    EXPECT_FALSE(keyboard.getKey(119).pressed);
    EXPECT_TRUE(keyboard.getKey(112).pressed);
}

TEST(KeyboardTest, CodesOutOfRangeReadAsTheReleasedDummy) {
    Keyboard keyboard;
    const unsigned outside[] = {512, 600, 1000, UINT32_MAX};
    for (unsigned code : outside) {
        keyboard.keyPressed(code);
        EXPECT_FALSE(keyboard.getKey(code).pressed) << code;
    }
    for (unsigned code = 0; code < 512; ++code)
        ASSERT_FALSE(keyboard.getKey(code).pressed) << code;
    // One shared dummy, outside the table, for every keyboard.
    Key& dummy = keyboard.getKey(512);
    EXPECT_EQ(&dummy, &keyboard.getKey(600));
    EXPECT_EQ(&dummy, &Keyboard().getKey(UINT32_MAX));
    EXPECT_NE(&dummy, &keyboard.getKey(511));
    EXPECT_NE(&dummy, &keyboard.getKey(0));
    keyboard.keyReleased(512);
    EXPECT_FALSE(dummy.pressed);
}

TEST(MouseTest, StartsInScreenMode) {
    const Mouse mouse;
    EXPECT_EQ(mouse.lastX, 0);
    EXPECT_EQ(mouse.lastY, 0);
    EXPECT_EQ(mouse.warpsInFlight, 0);
    EXPECT_TRUE(mouse.firstMove);
    EXPECT_TRUE(mouse.uiMode);
}

TEST(MouseTest, TravelCountsEveryEventOnceAndNotTheWarpsOwn) {
    // Pointer positions as the motion events report them, with the warps the
    // game makes to home (400, 300) in between, and the travel each reports.
    constexpr int noWarp = -1, unknown = 0;
    struct Event {
        int x, y;
        int warpAfter; // the game warps home after this event, with that many motion events made before the warp
        int dx, dy;
    };
    const struct {
        const char* name;
        std::vector<Event> events;
    } cases[] = {
        {"first motion only records", {{700, 100, unknown, 0, 0}, {400, 300, noWarp, 0, 0}, {404, 300, noWarp, 4, 0}}},
        {"events queued ahead of the warp's own",
         {{400, 300, noWarp, 0, 0},
          {404, 300, unknown, 4, 0},
          {408, 300, noWarp, 4, 0},
          {412, 300, noWarp, 4, 0},
          {400, 300, noWarp, 0, 0},
          {404, 300, noWarp, 4, 0}}},
        {"motion after the warp, before its event",
         {{400, 300, noWarp, 0, 0},
          {390, 310, unknown, -10, 10},
          {380, 320, noWarp, -10, 10},
          {400, 300, noWarp, 0, 0},
          {400, 295, noWarp, 0, -5}}},
        {"the pointer comes back home on its own",
         {{400, 300, noWarp, 0, 0}, {410, 300, noWarp, 10, 0}, {400, 300, noWarp, -10, 0}}},
        {"at home among the events made before the warp",
         {{400, 300, noWarp, 0, 0},
          {415, 300, 2, 15, 0},
          {400, 300, noWarp, -15, 0},
          {410, 300, noWarp, 10, 0},
          {400, 300, noWarp, 0, 0},
          {403, 300, noWarp, 3, 0}}},
        {"back home before the warp, which then makes no event",
         {{400, 300, noWarp, 0, 0},
          {415, 300, 1, 15, 0},
          {400, 300, noWarp, -15, 0},
          {405, 300, noWarp, 5, 0},
          {400, 300, noWarp, -5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mouse mouse;
        mouse.uiMode = false;
        int turnedX = 0, turnedY = 0, expectedX = 0, expectedY = 0;
        for (const Event& e : c.events) {
            const PointerTravel t = mouse.motionTo(e.x, e.y);
            EXPECT_EQ(t.dx, e.dx) << e.x << "," << e.y;
            EXPECT_EQ(t.dy, e.dy) << e.x << "," << e.y;
            turnedX += t.dx;
            turnedY += t.dy;
            expectedX += e.dx;
            expectedY += e.dy;
            if (e.warpAfter != noWarp)
                mouse.warped(400, 300, e.warpAfter);
        }
        EXPECT_EQ(turnedX, expectedX);
        EXPECT_EQ(turnedY, expectedY);
        EXPECT_EQ(mouse.warpsInFlight, 0);
    }
}

TEST(MouseTest, WarpsHomeWhenAwayAndNoWarpIsOnItsWay) {
    Mouse mouse;
    mouse.firstMove = false;
    mouse.motionTo(400, 300);
    EXPECT_FALSE(mouse.wantsWarp(400, 300)); // at home
    mouse.motionTo(410, 300);
    EXPECT_TRUE(mouse.wantsWarp(400, 300));
    mouse.warped(400, 300, 1);
    mouse.motionTo(520, 300);
    EXPECT_FALSE(mouse.wantsWarp(400, 300)); // one is on its way, behind this motion
    mouse.motionTo(400, 300);
    EXPECT_FALSE(mouse.wantsWarp(400, 300)); // home by the warp's own event
    mouse.motionTo(405, 300);
    EXPECT_TRUE(mouse.wantsWarp(400, 300));
}

} // namespace

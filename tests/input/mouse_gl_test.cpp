// The pointer modes of Mouse in a real GLUT window: the cursor hidden while
// looking, shown on the screens.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "input/input.h"

namespace {

TEST(MouseGlTest, LookModeHidesTheCursorAndSetsFirstMoveEveryTime) {
    Mouse mouse;
    // The values 12 and 34 differ from a fresh Mouse's zeros, so a call that reset the last
    // position would show.
    mouse.lastX = 12;
    mouse.lastY = 34;
    mouse.uiMode = false;
    for (int call = 0; call < 2; ++call) {
        // Cleared before both calls, so the second has to set the flag again and cannot pass on
        // the first one's result.
        mouse.firstMove = false;
        mouse.updateMouseState();
        EXPECT_TRUE(mouse.firstMove) << "call " << call;
        EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
    }
    EXPECT_EQ(mouse.lastX, 12);
    EXPECT_EQ(mouse.lastY, 34);
    EXPECT_EQ(mouse.warpsInFlight, 0);
    EXPECT_FALSE(mouse.uiMode);
}

TEST(MouseGlTest, ScreenModeShowsTheCursorAndLeavesFirstMove) {
    Mouse mouse;
    mouse.uiMode = false;
    // Hides the cursor first, so that the inherited cursor expected below has to come from the
    // switch to screen mode.
    mouse.updateMouseState();
    ASSERT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_NONE);
    mouse.uiMode = true;
    for (bool firstMove : {false, true, false}) {
        mouse.firstMove = firstMove;
        mouse.updateMouseState();
        EXPECT_EQ(mouse.firstMove, firstMove);
        EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), GLUT_CURSOR_INHERIT);
    }
    EXPECT_TRUE(mouse.uiMode);
}

} // namespace

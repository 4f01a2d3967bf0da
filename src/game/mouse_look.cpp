#include "game/mouse_look.h"

#include <cmath>

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/pointer_capture.h"
#include "window/x_window.h"

namespace {

constexpr float lookSensitivity = 0.1f;  // a tenth of a degree per pixel
constexpr float pitchLimit = 1.5607964f; // just short of straight up or down

// Where the window's corner was at the last motion; unknown until the first.
bool windowSeen = false;
int lastWindowX = 0, lastWindowY = 0;

} // namespace

void resetMouseLook() { windowSeen = false; }

void mouseMove(int x, int y) {
    // Without the keyboard the pointer belongs to the other windows: no look
    // and no warp, even before idle has paused the game.
    if (mouse.uiMode || !windowHasKeyboard())
        return;
    // Positions before and after the window moved are not comparable: the
    // first motion after a move only records where the pointer is.
    const ScreenPart part = windowOnScreen();
    if (windowSeen && (part.windowX != lastWindowX || part.windowY != lastWindowY))
        mouse.firstMove = true;
    windowSeen = true;
    lastWindowX = part.windowX;
    lastWindowY = part.windowY;

    const PointerTravel travel = mouse.motionTo(x, y);
    if (travel.dx != 0 || travel.dy != 0) {
        const float dx = float(travel.dx) * lookSensitivity;
        const float dy = float(-travel.dy) * lookSensitivity; // window y grows downwards
        player.angle.yaw += dx / 180 * kPi;
        player.angle.yaw = wrapAngle(player.angle.yaw, kPi);
        player.angle.pitch += dy / 180 * kPi;
        player.angle.pitch = std::fmax(-pitchLimit, std::fmin(pitchLimit, player.angle.pitch));
        glutPostRedisplay();
    }
    int homeX, homeY;
    if (!homeOf(part, homeX, homeY))
        return;
    if (mouse.wantsWarp(homeX, homeY))
        mouse.warped(homeX, homeY, warpPointer(homeX, homeY));
}

// Turns keys, pointer motion and clicks into game actions.
#include <cmath>

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/step_clock.h"
#include "game/x_window.h"
#include "world/raycast.h"

namespace {

constexpr unsigned char escapeKey = 27;
constexpr float lookSensitivity = 0.1f; // a tenth of a degree per pixel
constexpr float pitchLimit = 1.5607964f; // just short of straight up or down

bool pointerConfined = false;
bool windowShown = true; // a hidden window (minimised, on another workspace) cannot confine the pointer

// The press that gives the game the keyboard back. A click-to-focus window
// manager passes it on to the game too, just before or just after the game
// learns it has the keyboard: some give the keyboard first and let the press
// go on a moment later.
struct FocusClick {
    bool away = false;             // another window holds the keyboard
    bool pressedWhileAway = false; // the press that brings it back came already...
    double pressedAt = 0;          // ...then
    bool expected = false;         // that press is still to come
    double expectedSince = 0;
};
FocusClick focusClick;
// A press that has not come this long after the keyboard, or after a key,
// is the player's.
constexpr double focusClickSeconds = 1;

// A key reaches the game only when it has the keyboard, even before idle has
// seen it back: the player is at the keyboard, and the next click is theirs.
void keyFromThePlayer() {
    focusClick.away = false;
    focusClick.expected = false;
}

// Whether the press at hand is the one that gave the keyboard back.
bool isFocusClick(int button) {
    if (button != GLUT_LEFT_BUTTON && button != GLUT_MIDDLE_BUTTON && button != GLUT_RIGHT_BUTTON)
        return false; // the wheel brings no window forward
    if (focusClick.away) {
        focusClick.pressedWhileAway = true;
        focusClick.pressedAt = monotonicSeconds();
        // The keyboard may be back already, idle not having looked yet: this
        // press brought it, and the return is taken now, so that the next
        // time away begins afresh even if it begins before idle looks.
        const KeyboardFocus focus = keyboardFocus();
        if (focus != KeyboardFocus::elsewhere)
            followKeyboard(focus);
        return true;
    }
    if (!focusClick.expected)
        return false;
    focusClick.expected = false;
    return monotonicSeconds() - focusClick.expectedSince < focusClickSeconds;
}

// Home is the middle of the window's part on the screen: the X server
// would move a warp to a point off the screen, and its event would then look
// like motion. Keeping the pointer near home also keeps it in the window,
// with room to move before the screen's edge stops it. False when no part of
// the window is on the screen.
bool homeOf(const ScreenPart& part, int& homeX, int& homeY) {
    if (part.right <= part.left || part.bottom <= part.top)
        return false;
    homeX = (part.left + part.right) / 2;
    homeY = (part.top + part.bottom) / 2;
    return true;
}

bool isKey(unsigned char key, char letter) {
    return key == letter || key == letter - 'a' + 'A' || key == letter - 'a' + 1; // plain, Shift, Ctrl
}

void toggleInventory() {
    if (titleShown())
        return;
    // While the pause menu is open, E changes nothing and leaves the pointer free for the menu.
    if (menuUI.visible)
        return;
    if (!inventoryUI.visible)
        buildInventoryUI(); // open on the current page and selection
    showScreen(inventoryUI, !inventoryUI.visible);
    freePointer(inventoryUI.visible);
}

void togglePauseMenu() {
    if (titleShown())
        return;
    // Esc with the inventory open only closes the inventory.
    if (!inventoryUI.visible)
        showScreen(menuUI, !menuUI.visible);
    showScreen(inventoryUI, false);
    freePointer(menuUI.visible);
}

// Offers a click to the open screens, topmost first.
bool clickScreens(int x, int y) {
    for (UI* screen : {&menuUI, &inventoryUI, &gameUI})
        if (screen->visible && screen->handleMouseClick(x, y))
            return true;
    return false;
}

void placeOrBreak(int button) {
    const RaycastHit target = raycast(player, *world, reach);
    if (!target.hit)
        return;
    if (button == GLUT_RIGHT_BUTTON) {
        if (!target.prevAhead)
            return; // never into a cell behind the eye
        // Against the world's ceiling or sides the cell in front lies outside
        // the world: there is nothing to place into.
        if (!inWorld(target.prevX, target.prevY, target.prevZ))
            return;
        const int id = player.selectedBlock;
        if (world->registry.get(id).solid) {
            const Box cell = Box::cell(target.prevX, target.prevY, target.prevZ);
            const Box body = player.box.move(player.position.x, player.position.y, player.position.z);
            if (cell.intersects(body))
                return; // a solid block never goes where the player stands
        }
        world->setBlock(target.prevX, target.prevY, target.prevZ, id);
        noteWorldEdited(target.prevX, target.prevY, target.prevZ);
    } else if (button == GLUT_LEFT_BUTTON) {
        world->setBlock(target.x, target.y, target.z, 0);
        noteWorldEdited(target.x, target.y, target.z);
    }
}

} // namespace

void freePointer(bool free) {
    mouse.uiMode = free;
    mouse.updateMouseState();
    if (free) {
        releasePointer();
        pointerConfined = false;
        return;
    }
    int homeX, homeY;
    if (!homeOf(windowOnScreen(), homeX, homeY))
        return;
    // Where the pointer was is not known, so the warp's own event could not
    // be told from motion: none is asked for when it is home already.
    if (!pointerAt(homeX, homeY))
        mouse.warped(homeX, homeY, warpPointer(homeX, homeY));
    pointerConfined = windowShown && confinePointer(); // after the warp, which brings the pointer into the window
}

namespace {

void pausePlay() {
    if (!mouse.uiMode && !titleShown()) {
        togglePauseMenu();
        glutPostRedisplay();
    }
}

} // namespace

void followKeyboard(KeyboardFocus focus) {
    static bool hadKeyboard = true;
    const bool hasKeyboard = focus == KeyboardFocus::here;
    if (focus == KeyboardFocus::elsewhere && !focusClick.away) {
        focusClick = FocusClick();
        focusClick.away = true;
    } else if (focus != KeyboardFocus::elsewhere && focusClick.away) {
        // Unless it came just before, the first press now is the click that
        // brought the keyboard back: that press is the one to leave alone. A
        // press long before brought nothing back (the keyboard may have come
        // and gone meanwhile, idle not looking).
        const double now = monotonicSeconds();
        focusClick.away = false;
        focusClick.expected = !focusClick.pressedWhileAway || now - focusClick.pressedAt >= focusClickSeconds;
        focusClick.expectedSince = now;
    }
    if (!hasKeyboard) {
        // Key releases that happen while another window has the keyboard
        // never arrive: without the keyboard, no key is held. The pause menu
        // lets the pointer go until the player plays on (Esc).
        keyboard.releaseAll();
        pausePlay();
    } else if (!hadKeyboard) {
        // A key already down when the keyboard comes back is held: its
        // repeats do not act, and a held W walks on.
        for (unsigned code : keysHeld())
            keyboard.keyPressed(code);
    }
    // A click on "Start" is still held when play begins, and the server keeps
    // the pointer for that button until it is released: confine it then.
    if (hasKeyboard && !mouse.uiMode && !pointerConfined && windowShown)
        pointerConfined = confinePointer();
    hadKeyboard = hasKeyboard;
}

void windowStatus(int state) {
    windowShown = state != GLUT_HIDDEN;
    if (!windowShown) {
        // Minimised or on another workspace, the game is not being played.
        // The manager takes the keyboard too, but a game held up may hear of
        // the window hidden only once it is back, with the keyboard.
        if (managedByWindowManager())
            pausePlay();
        followKeyboard(keyboardFocus()); // at once: a restore may come before idle looks
    }
    if (windowShown || !pointerConfined)
        return;
    // The server ends the grab of a window that is hidden; followKeyboard
    // takes it anew once the window shows. Where the pointer then is, only
    // the next motion tells.
    pointerConfined = false;
    mouse.firstMove = true;
}

unsigned foldKey(unsigned char key) {
    if (key >= 1 && key <= 25)
        return key + 96u; // Ctrl+letter
    if (key >= 'A' && key <= 'Z')
        return key + 32u;
    return key;
}

void keyboardFunc(unsigned char key, int, int) {
    const unsigned code = foldKey(key);
    if (keyboard.getKey(code).pressed)
        return; // a held key's repeat: a key acts once however long it is held
    keyboard.keyPressed(code);
    keyFromThePlayer();
    if (isKey(key, 'e'))
        toggleInventory();
    else if (isKey(key, 'q'))
        player.flying = !player.flying;
    else if (key == escapeKey)
        togglePauseMenu();
    glutPostRedisplay();
}

void keyboardUpFunc(unsigned char key, int, int) {
    keyboard.keyReleased(foldKey(key));
    glutPostRedisplay();
}

void specialFunc(int key, int, int) {
    keyboard.keyPressed(specialKeyBase + unsigned(key));
    keyFromThePlayer();
    glutPostRedisplay();
}

void specialUpFunc(int key, int, int) {
    keyboard.keyReleased(specialKeyBase + unsigned(key));
    glutPostRedisplay();
}

void mouseMove(int x, int y) {
    // Without the keyboard the pointer belongs to the other windows: no look
    // and no warp, even before idle has paused the game.
    if (mouse.uiMode || !windowHasKeyboard())
        return;
    // Positions before and after the window moved are not comparable: the
    // first motion after a move only records where the pointer is.
    const ScreenPart part = windowOnScreen();
    static int lastWindowX = part.windowX, lastWindowY = part.windowY;
    if (part.windowX != lastWindowX || part.windowY != lastWindowY)
        mouse.firstMove = true;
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

void mouseClick(int button, int state, int windowX, int windowY) {
    const auto [x, y] = pictureAt(picturePlace(), windowX, windowY);
    if (state != GLUT_DOWN || isFocusClick(button))
        return;
    if (inventoryWheel(button)) {
        glutPostRedisplay();
        return;
    }
    if (mouse.uiMode) {
        if (button != GLUT_LEFT_BUTTON)
            return;
        for (UI* screen : {&menuUI, &inventoryUI, &titleUI})
            if (screen->visible && screen->handleMouseClick(x, y))
                break;
        glutPostRedisplay(); // the clicked screen may have changed
        return;
    }
    const bool taken = titleShown() ? titleUI.handleMouseClick(x, y) : clickScreens(x, y);
    if (taken) {
        glutPostRedisplay();
        return;
    }
    placeOrBreak(button);
    glutPostRedisplay();
}

#include "game/pointer_capture.h"

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/key_actions.h"
#include "game/mouse_look.h"
#include "game/screens.h"
#include "input/focus_click.h"
#include "window/x_window.h"

namespace {

// What start-up leaves, and resetInputDispatch puts back.
struct PointerState {
    bool confined = false;
    bool windowShown = true; // a hidden window (minimised, on another workspace) cannot confine the pointer
    bool hadKeyboard = true;
    FocusClick focusClick;
};
PointerState state;

void pausePlay() {
    if (!mouse.uiMode && !titleShown()) {
        togglePauseMenu();
        glutPostRedisplay();
    }
}

} // namespace

bool homeOf(const ScreenPart& part, int& homeX, int& homeY) {
    if (part.right <= part.left || part.bottom <= part.top)
        return false;
    homeX = (part.left + part.right) / 2;
    homeY = (part.top + part.bottom) / 2;
    return true;
}

void freePointer(bool free) {
    mouse.uiMode = free;
    mouse.updateMouseState();
    if (free) {
        releasePointer();
        state.confined = false;
        return;
    }
    int homeX, homeY;
    if (!homeOf(windowOnScreen(), homeX, homeY))
        return;
    // Where the pointer was is not known, so the warp's own event could not
    // be told from motion: none is asked for when it is home already.
    if (!pointerAt(homeX, homeY))
        mouse.warped(homeX, homeY, warpPointer(homeX, homeY));
    state.confined = state.windowShown && confinePointer(); // after the warp, which brings the pointer into the window
}

void windowReshaped() {
    // The server ends the confinement when it reshapes the window so that
    // none of it can hold the pointer (a window a pixel high): the next idle
    // confines it again, and only the next motion tells where it is.
    if (!state.confined)
        return;
    state.confined = false;
    mouse.firstMove = true;
}

// What the server told of the keyboard since the last look, to the rule.
void followServer() {
    for (const ServerTold& told : heardFromServer()) {
        switch (told.kind) {
        case ServerTold::press:
            state.focusClick.pressHeard(told.time);
            break;
        case ServerTold::activeWindowChanged:
            state.focusClick.activeWindowChanged(told.time);
            break;
        case ServerTold::keyboardIn:
        case ServerTold::keyboardOut:
            state.focusClick.keyboardMoved(told.kind == ServerTold::keyboardIn);
            break;
        }
    }
}

bool isFocusClick(int button) {
    if (button != GLUT_LEFT_BUTTON && button != GLUT_MIDDLE_BUTTON && button != GLUT_RIGHT_BUTTON)
        return false; // the wheel brings no window forward
    const std::optional<std::uint32_t> time = pressTime(button);
    // Whatever the server told before this press is heard by now, and the
    // activation a click-to-focus press made, made even a moment after it.
    followServer();
    if (state.focusClick.away()) {
        // The keyboard may be back already, idle not having looked yet.
        const KeyboardFocus focus = keyboardFocus();
        if (focus != KeyboardFocus::elsewhere)
            followKeyboard(focus);
    }
    return state.focusClick.takePress(time);
}

void followKeyboard(KeyboardFocus focus) {
    const bool hasKeyboard = focus == KeyboardFocus::here;
    followServer();
    state.focusClick.follow(focus == KeyboardFocus::elsewhere);
    // A game held up hears of the keyboard's time away only afterwards, from
    // the window's focus events: it pauses all the same.
    const bool lostMeanwhile = keyboardLeftMeanwhile() && state.hadKeyboard && hasKeyboard;
    if (hasKeyboard != state.hadKeyboard)
        glutPostRedisplay(); // a manager may have missed the last frame as the focus moved
    if (lostMeanwhile) {
        keyboard.releaseAll();
        pausePlay();
    }
    if (!hasKeyboard) {
        // Key releases that happen while another window has the keyboard
        // never arrive: without the keyboard, no key is held. The pause menu
        // lets the pointer go until the player plays on (Esc).
        keyboard.releaseAll();
        pausePlay();
    } else if (!state.hadKeyboard || lostMeanwhile) {
        // A key already down when the keyboard comes back is held: its
        // repeats do not act, and a held W walks on. So too when the game
        // hears of the time away only now, the keyboard back already.
        for (unsigned code : keysHeld())
            keyboard.keyPressed(code);
    }
    // A click on "Start" is still held when play begins, and the server keeps
    // the pointer for that button until it is released: confine it then.
    if (hasKeyboard && !mouse.uiMode && !state.confined && state.windowShown)
        state.confined = confinePointer();
    state.hadKeyboard = hasKeyboard;
}

void followWindowShown() {
    const bool shown = !windowHidden();
    if (shown != state.windowShown)
        windowStatus(shown ? GLUT_FULLY_RETAINED : GLUT_HIDDEN);
}

void windowStatus(int shown) {
    glutPostRedisplay(); // what shows now may be a frame drawn before
    state.windowShown = shown != GLUT_HIDDEN;
    if (!state.windowShown) {
        // Minimised or on another workspace, the game is not being played.
        // The manager takes the keyboard too, but a game held up may hear of
        // the window hidden only once it is back, with the keyboard.
        if (managedByWindowManager())
            pausePlay();
        followKeyboard(keyboardFocus()); // at once: a restore may come before idle looks
    }
    if (state.windowShown || !state.confined)
        return;
    // The server ends the grab of a window that is hidden; followKeyboard
    // takes it anew once the window shows. Where the pointer then is, only
    // the next motion tells.
    state.confined = false;
    mouse.firstMove = true;
}

void resetInputDispatch() {
    state = PointerState();
    resetMouseLook();
}

#include "game/x_window.h"

#include <poll.h>

#include "game/game.h" // before Xlib, whose macros would clash

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// freeglut draws straight into its X window, so the current GL drawable is it.
Display* connection() { return glXGetCurrentDisplay(); }
Window gameWindow() { return Window(glXGetCurrentDrawable()); }

bool pointerOverWindow(Display* display, Window window) {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask;
    return XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask) && x >= 0 && y >= 0 &&
           x < windowWidth && y < windowHeight;
}

// Keys that GLUT reports by a code of their own rather than by their
// character; printable keys are their own code (their unshifted keysym is
// the lower-case character).
struct KeysymCode {
    KeySym keysym;
    unsigned code;
};
constexpr KeysymCode namedKeys[] = {
    {XK_Escape, 27},
    {XK_BackSpace, 8},
    {XK_Tab, 9},
    {XK_Return, 13},
    {XK_Delete, 127},
    {XK_Shift_L, specialKeyBase + GLUT_KEY_SHIFT_L},
    {XK_Shift_R, specialKeyBase + GLUT_KEY_SHIFT_R},
    {XK_Control_L, specialKeyBase + GLUT_KEY_CTRL_L},
    {XK_Control_R, specialKeyBase + GLUT_KEY_CTRL_R},
    {XK_Alt_L, specialKeyBase + GLUT_KEY_ALT_L},
    {XK_Alt_R, specialKeyBase + GLUT_KEY_ALT_R},
    {XK_Left, specialKeyBase + GLUT_KEY_LEFT},
    {XK_Up, specialKeyBase + GLUT_KEY_UP},
    {XK_Right, specialKeyBase + GLUT_KEY_RIGHT},
    {XK_Down, specialKeyBase + GLUT_KEY_DOWN},
};

// The key code of a keysym, or keyCodeCount when the game has none for it.
unsigned codeOfKeysym(KeySym keysym) {
    if (keysym >= XK_space && keysym <= XK_asciitilde)
        return unsigned(keysym);
    for (const KeysymCode& named : namedKeys)
        if (named.keysym == keysym)
            return named.code;
    return keyCodeCount;
}

// An XCheckIfEvent predicate that takes nothing from the queue: clears the
// keys of queued presses from the keymap `held`.
Bool forgetQueuedPresses(Display*, XEvent* event, XPointer held) {
    if (event->type == KeyPress)
        held[event->xkey.keycode / 8] &= char(~(1 << (event->xkey.keycode % 8)));
    return False;
}

} // namespace

void keepRepeatsFromReleasingKeys() {
    if (Display* display = connection()) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display, True, &supported);
    }
}

void waitForInput(double seconds) {
    Display* display = connection();
    if (!display) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return;
    }
    if (seconds <= 0 || XPending(display) > 0) // also sends what is buffered
        return;
    pollfd waiting{ConnectionNumber(display), POLLIN, 0};
    poll(&waiting, 1, int(std::ceil(seconds * 1000)));
}

bool windowHasKeyboard() {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return true;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus == window)
        return true;
    // Focus on the root window (or following the pointer) sends key events to
    // the window under the pointer.
    if (focus == PointerRoot || focus == DefaultRootWindow(display))
        return pointerOverWindow(display, window);
    return false;
}

ScreenPart windowOnScreen() {
    ScreenPart part{0, 0, windowWidth, windowHeight};
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return part;
    const Window root = DefaultRootWindow(display);
    Window child;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return part;
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    part.windowX = x;
    part.windowY = y;
    part.left = std::clamp(-x, 0, windowWidth);
    part.top = std::clamp(-y, 0, windowHeight);
    part.right = std::clamp(screenWidth - x, part.left, windowWidth);
    part.bottom = std::clamp(screenHeight - y, part.top, windowHeight);
    return part;
}

bool pointerAt(int x, int y) {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return false;
    Window root, child;
    int rootX, rootY, atX, atY;
    unsigned mask;
    return XQueryPointer(display, window, &root, &child, &rootX, &rootY, &atX, &atY, &mask) && atX == x && atY == y;
}

void confinePointer() {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return;
    // Owner events: the game's window gets its events as without the grab.
    constexpr unsigned events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    XGrabPointer(display, window, True, events, GrabModeAsync, GrabModeAsync, window, None, CurrentTime);
}

void releasePointer() {
    if (Display* display = connection()) {
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
}

std::vector<unsigned> keysHeld() {
    std::vector<unsigned> codes;
    Display* display = connection();
    if (!display)
        return codes;
    char keymap[32] = {};
    XQueryKeymap(display, keymap);
    // A key whose press is already queued went down after the keyboard came
    // back: that press is the player's and must act.
    XEvent unused;
    XCheckIfEvent(display, &unused, forgetQueuedPresses, keymap);
    for (int keycode = 8; keycode < 256; ++keycode)
        if (keymap[keycode / 8] & (1 << (keycode % 8))) {
            const unsigned code = codeOfKeysym(XkbKeycodeToKeysym(display, KeyCode(keycode), 0, 0));
            if (code < keyCodeCount)
                codes.push_back(code);
        }
    return codes;
}

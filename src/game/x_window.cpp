#include "game/x_window.h"

#include <poll.h>

#include "game/game.h" // before Xlib, whose macros would clash

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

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

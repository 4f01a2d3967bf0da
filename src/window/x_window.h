// What freeglut does not tell the game about its X window: what the window manager is told of it, input waiting on the connection, the keyboard focus, the keys held, the window's part on the screen and the pointer's confinement to it.
// Works on the window whose GL context is current; knows nothing of the game.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The window's one size, as the window manager is told it; the game draws
// its picture at this size.
constexpr int windowWidth = 800, windowHeight = 600;

// The window's size now, as the last reshape gave it (800 x 600 until then):
// the pointer is over the window, and the window on the screen, within it.
void noteWindowSize(int width, int height);

// Tells the window manager the window's one size (800 x 600 as its least and
// its most, so that no maximise is offered) and its name for the desktop
// (WM_CLASS "cubeshore", "Cubeshore", as the desktop entry says). Call it
// right after glutCreateWindow, before anything waits on the server: the
// window's map request is still in Xlib's buffer then, and these go out with
// it, before the manager looks at the window.
void describeWindowToManager();

// Starts following the X server's times of what the game hears: each press
// on the window as it is read from the connection, each change of the active
// window that a manager names on the root window (_NET_ACTIVE_WINDOW), and
// the window's focus events between them.
// Call it once, right after describeWindowToManager.
void followServerTimes();
// The server time of the press of GLUT button `button` that the game is
// handling now: presses reach the mouse callback in the order they were read.
// None for a press that came from no X event.
std::optional<std::uint32_t> pressTime(int button);
// What the server told of the keyboard, in its order: a press on the window
// (any button, the wheel's too) or a change of the active window that a
// manager named, each at its server time; the window's keyboard focus come
// or gone (not a grab's; also as it follows the pointer), which has no time.
struct ServerTold {
    enum Kind { press, activeWindowChanged, keyboardIn, keyboardOut } kind;
    std::uint32_t time; // press, activeWindowChanged
};
// What was told since the last call, oldest first: all that the server told
// before the call (a round trip).
std::vector<ServerTold> heardFromServer();

// Whether the keyboard focus left the window (to another window, or to
// none) since the last call, as the events read from the connection tell:
// also a time away that ended before the game looked (held up meanwhile).
bool keyboardLeftMeanwhile();

// Around each frame drawn in the window (before the first drawing, after the
// swap): a compositing manager takes each frame whole, once complete, and a
// manager's request to be told when the window is drawn anew is answered.
// A request is told as a change (windowChangeTold): the next idle draws.
void beginFrame();
void endFrame();
// Whether the compositor told, since the last call, that it has shown the
// last frame drawn (_NET_WM_FRAME_DRAWN); none without a compositor that
// tells of its frames.
std::optional<bool> lastFrameShown();

// Whether the X server told of a change to the window since the last call:
// its keyboard focus came or went (FocusIn, FocusOut), a property of it
// changed (the manager's _NET_WM_STATE, WM_STATE: focused, hidden, ...) or
// the active window did: what shows may be a frame drawn before it.
bool windowChangeTold();

// Whether a window manager manages the window: it has put WM_STATE on it.
bool managedByWindowManager();

// Has the X server send a held key's repeats as presses only, with no
// release between them. Needs the game window to exist.
void keepRepeatsFromReleasingKeys();

// Returns when an X event is waiting or after `seconds`, whichever is first;
// at once when reading replies heard what idle acts on and has yet to take
// (windowChangeTold, lastFrameShown).
void waitForInput(double seconds);

// Whether key events reach the game window: it holds the keyboard focus, or
// the focus follows the pointer and the pointer is over the window.
bool windowHasKeyboard();
// Where the keyboard is: with the game window; following the pointer, which
// is elsewhere; or given to another window (or to none), as a window manager
// does when the player picks another window. Focus on the root window while
// a manager hides the window (showing another workspace, it gives the focus
// there) is elsewhere: the player went to another workspace.
enum class KeyboardFocus { here, withThePointerElsewhere, elsewhere };
KeyboardFocus keyboardFocus();

// Whether the window is hidden, as it really is: not viewable (itself or
// the manager's frame around it unmapped: minimised, another workspace), or
// named iconic (WM_STATE) or hidden (_NET_WM_STATE_HIDDEN) by the manager, as
// a compositing one (mutter) does to a window it keeps mapped, minimised or
// on another workspace. Waits for the server.
bool windowHidden();

// The part of the window that lies on the screen, in window pixels (y
// downwards), from (left, top) up to but not including (right, bottom).
// The X server keeps the pointer on the screen: a warp outside this part
// would land elsewhere.
struct ScreenPart {
    int left = 0, top = 0, right = 0, bottom = 0;
    int windowX = 0, windowY = 0; // the window's corner on the screen
};
ScreenPart windowOnScreen();

// Whether the pointer stands at (x, y) in window pixels.
bool pointerAt(int x, int y);

// Warps the pointer to (x, y) in window pixels and returns the number of the
// window's motion events made before the warp that the game has yet to
// handle: the warp's own event, if it makes one, comes after them. Waits for
// the server.
int warpPointer(int x, int y);

// Keeps the pointer inside the window (an active pointer grab confined to
// it) until releasePointer: no flick carries it out, and clicks cannot reach
// another window. Motion and clicks reach the game as before. Warp the
// pointer into the window first: the server would otherwise move it to the
// nearest edge, and that jump would look like motion. False when the server
// refused: while a button is still down on the click that resumed play, the
// press's own grab holds the pointer until its release.
bool confinePointer();
void releasePointer();

// Gives the window its icon, in the form of the window manager's property:
// for each size, its width, its height and its pixels as 0xAARRGGBB, row by
// row from the top.
void setWindowIcon(const std::vector<unsigned long>& sizesAndPixels);

// The game's key codes (input.h) of the keys held down now, wherever they
// were pressed: a key pressed while another window had the keyboard is
// among them.
std::vector<unsigned> keysHeld();

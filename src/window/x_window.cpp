#include "window/x_window.h"

#include <poll.h>

#include "input/input.h" // before Xlib, whose macros would clash

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XI2.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h> // the converters of events read from the wire
#include <X11/extensions/XInput2.h>
#include <X11/extensions/sync.h>
#include <X11/keysym.h>

namespace {

int sizeWidth = windowWidth, sizeHeight = windowHeight; // see noteWindowSize

// freeglut draws straight into its X window, so the current GL drawable is it.
Display* connection() { return glXGetCurrentDisplay(); }
Window gameWindow() { return Window(glXGetCurrentDrawable()); }

// Where the pointer is in window pixels; false when it is on another screen.
bool pointerPosition(Display* display, Window window, int& x, int& y) {
    Window root, child;
    int rootX, rootY;
    unsigned mask;
    return XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
}

bool pointerOverWindow(Display* display, Window window) {
    int x, y;
    return pointerPosition(display, window, x, y) && x >= 0 && y >= 0 && x < sizeWidth && y < sizeHeight;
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

// An event's serial is that of the last request the server had handled when
// it made the event: motion made before a warp carries a smaller serial than
// the warp. Motion reaches the game as core events, or as XInput 2 events
// where freeglut asks for those.
struct MotionBefore {
    Window window;
    unsigned long serial;
    int xinputOpcode; // -1 without the extension
    int count = 0;
};

// An XCheckIfEvent predicate that takes nothing from the queue.
Bool countMotionBefore(Display*, XEvent* event, XPointer data) {
    auto& before = *reinterpret_cast<MotionBefore*>(data);
    const bool motion = (event->type == MotionNotify && event->xmotion.window == before.window) ||
                        (event->type == GenericEvent && event->xcookie.extension == before.xinputOpcode &&
                         event->xcookie.evtype == XI_Motion);
    if (motion && event->xany.serial < before.serial)
        ++before.count;
    return False;
}

// What followServerTimes hears, as Xlib reads each event from the wire: ahead
// of the callbacks, which take them in the same order.
struct ServerTimes {
    Window root = None;
    Window window = None; // the game's
    Atom activeWindow = None;
    int xinputOpcode = -1;
    struct Press {
        unsigned button; // X's: 1 left, 2 middle, 3 right, 4 and up the wheel
        std::uint32_t time;
    };
    std::vector<Press> presses;    // not yet taken by pressTime
    std::vector<ServerTold> heard; // not yet taken by heardFromServer
    Bool (*convertCore)(Display*, XEvent*, xEvent*) = nullptr;
    Bool (*convertProperty)(Display*, XEvent*, xEvent*) = nullptr;
    Bool (*convertFocusIn)(Display*, XEvent*, xEvent*) = nullptr;
    Bool (*convertFocusOut)(Display*, XEvent*, xEvent*) = nullptr;
    bool focusLeft = false;  // the keyboard left the window since keyboardLeftMeanwhile asked
    bool changeTold = false; // since windowChangeTold asked
    Bool (*convertXinput)(Display*, XGenericEventCookie*, xEvent*) = nullptr;
};
ServerTimes serverTimes;
// What the callbacks never take (they should) is forgotten past this many.
constexpr std::size_t heardKept = 64;

template <typename T>
void keep(std::vector<T>& list, const T& item) {
    if (list.size() >= heardKept)
        list.erase(list.begin());
    list.push_back(item);
}

void heardPress(unsigned button, Time time) {
    keep(serverTimes.presses, {button, std::uint32_t(time)});
    keep(serverTimes.heard, {ServerTold::press, std::uint32_t(time)});
}

Bool pressFromWire(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = serverTimes.convertCore(display, event, wire);
    if (keep && event->type == ButtonPress)
        heardPress(event->xbutton.button, event->xbutton.time);
    return keep;
}

// freeglut asks for XInput 2 presses where the server has them; they then
// come instead of the core ones.
Bool xinputFromWire(Display* display, XGenericEventCookie* cookie, xEvent* wire) {
    const Bool keep = serverTimes.convertXinput(display, cookie, wire);
    if (keep && cookie->evtype == XI_ButtonPress && cookie->data) {
        const auto* press = static_cast<const XIDeviceEvent*>(cookie->data);
        if (!(press->flags & XIPointerEmulated))
            heardPress(unsigned(press->detail), press->time);
    }
    return keep;
}

Bool propertyFromWire(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = serverTimes.convertProperty(display, event, wire);
    const bool active = event->xproperty.window == serverTimes.root &&
                        event->xproperty.atom == serverTimes.activeWindow;
    if (keep && (active || event->xproperty.window == serverTimes.window))
        serverTimes.changeTold = true;
    if (keep && active)
        ::keep(serverTimes.heard, {ServerTold::activeWindowChanged, std::uint32_t(event->xproperty.time)});
    return keep;
}

// A move of the window's keyboard focus: not a grab's, nor one within the
// window. One for the pointer's sake moves the keyboard too (it follows the
// pointer in and out), but takes it from no window: no time away.
bool focusMoved(const XFocusChangeEvent& change) {
    return (change.mode == NotifyNormal || change.mode == NotifyWhileGrabbed) && change.detail != NotifyInferior;
}

Bool focusFromWire(Display* display, XEvent* event, xEvent* wire) {
    const bool in = (wire->u.u.type & 0x7f) == FocusIn;
    const Bool keep = (in ? serverTimes.convertFocusIn : serverTimes.convertFocusOut)(display, event, wire);
    serverTimes.changeTold = serverTimes.changeTold || keep;
    if (keep && focusMoved(event->xfocus)) {
        ::keep(serverTimes.heard, {in ? ServerTold::keyboardIn : ServerTold::keyboardOut, 0});
        if (!in && event->xfocus.detail != NotifyPointer)
            serverTimes.focusLeft = true;
    }
    return keep;
}

// The frame-sync protocol of managers (_NET_WM_SYNC_REQUEST with a pair of
// counters). The extended counter is odd while a frame is drawn and even
// once it is complete: a compositor (mutter) takes the window's pixels as a
// whole frame, not halfway through one, and tells of each frame it has
// shown (_NET_WM_FRAME_DRAWN, _NET_WM_FRAME_TIMINGS), which also wakes a
// game that waits on nothing else. A manager that resizes the window
// interactively (openbox) asks for a value of the basic counter once the
// window is drawn anew; a compositor asks for a value of the extended one.
struct FrameSync {
    XSyncCounter basic = None, extended = None;
    Atom protocols = None, syncRequest = None, frameDrawn = None, frameTimings = None;
    std::int64_t value = 0;       // the extended counter's
    std::int64_t asked = 0;       // the extended counter's at the end of the next frame, at least
    std::int64_t basicAsked = -1; // the basic counter's after the next frame, if asked
    bool composited = false;      // a compositor has told of a frame it showed
    bool lastShown = false;       // it has shown the last frame drawn
    Bool (*convertMessage)(Display*, XEvent*, xEvent*) = nullptr;
};
FrameSync frameSync;

void setCounter(Display* display, XSyncCounter counter, std::int64_t value) {
    XSyncValue wire;
    XSyncIntsToValue(&wire, unsigned(value & 0xffffffff), int(value >> 32));
    XSyncSetCounter(display, counter, wire);
}

std::int64_t messageValue(long low, long high) {
    return std::int64_t(std::uint64_t(std::uint32_t(low)) | (std::uint64_t(std::uint32_t(high)) << 32));
}

// The protocol's messages are the game's alone: freeglut would take a
// counter's value in the first field for the atom of a close request.
Bool messageFromWire(Display* display, XEvent* event, xEvent* wire) {
    const Bool keep = frameSync.convertMessage(display, event, wire);
    if (!keep || event->xclient.window != serverTimes.window || event->xclient.format != 32)
        return keep;
    const XClientMessageEvent& message = event->xclient;
    if (message.message_type == frameSync.frameDrawn) {
        frameSync.composited = true;
        // It may tell of several frames at once, the last first.
        frameSync.lastShown = frameSync.lastShown ||
                              messageValue(message.data.l[0], message.data.l[1]) >= frameSync.value;
        return False;
    }
    if (message.message_type == frameSync.frameTimings)
        return False;

    if (message.message_type == frameSync.protocols && Atom(message.data.l[0]) == frameSync.syncRequest) {
        const std::int64_t value = messageValue(message.data.l[2], message.data.l[3]);
        if (message.data.l[4] != 0)
            frameSync.asked = (std::max)(frameSync.asked, value);
        else
            frameSync.basicAsked = value;
        serverTimes.changeTold = true; // the frame asked for is drawn at the next idle
        return False;
    }
    return keep;
}

// Creates the counters and names them, and the protocol, on the window:
// the manager reads them again as they change.
void followFrameSync(Display* display, Window window) {
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XSyncQueryExtension(display, &event, &error) || !XSyncInitialize(display, &major, &minor))
        return;
    XSyncValue zero;
    XSyncIntToValue(&zero, 0);
    frameSync.basic = XSyncCreateCounter(display, zero);
    frameSync.extended = XSyncCreateCounter(display, zero);
    frameSync.protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    frameSync.syncRequest = XInternAtom(display, "_NET_WM_SYNC_REQUEST", False);
    frameSync.frameDrawn = XInternAtom(display, "_NET_WM_FRAME_DRAWN", False);
    frameSync.frameTimings = XInternAtom(display, "_NET_WM_FRAME_TIMINGS", False);
    frameSync.convertMessage = XESetWireToEvent(display, ClientMessage, messageFromWire);
    const unsigned long counters[] = {frameSync.basic, frameSync.extended};
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_SYNC_REQUEST_COUNTER", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(counters), 2);
    // freeglut named its own (WM_DELETE_WINDOW) as it made the window.
    XChangeProperty(display, window, frameSync.protocols, XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(&frameSync.syncRequest), 1);
}

// The values of a window's property of format 32 and of type `type`; none
// when it has no such property.
std::vector<unsigned long> propertyValues(Display* display, Window window, Atom property, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 64, False, type, &actualType, &format, &count, &left, &data) ==
            Success &&
        actualType == type && format == 32 && data)
        values.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

} // namespace

void beginFrame() {
    Display* display = connection();
    if (!display || frameSync.extended == None || frameSync.value % 2 == 1)
        return;
    setCounter(display, frameSync.extended, ++frameSync.value);
}

void endFrame() {
    Display* display = connection();
    if (!display || frameSync.extended == None)
        return;
    frameSync.value = (std::max)(frameSync.value + 1, frameSync.asked + frameSync.asked % 2);
    if (frameSync.value % 2 == 1)
        ++frameSync.value;
    setCounter(display, frameSync.extended, frameSync.value);
    frameSync.lastShown = false;
    if (frameSync.basicAsked >= 0)
        setCounter(display, frameSync.basic, frameSync.basicAsked);
    frameSync.basicAsked = -1;
    XFlush(display);
}

std::optional<bool> lastFrameShown() {
    if (!frameSync.composited)
        return std::nullopt;
    const bool shown = frameSync.lastShown;
    frameSync.lastShown = false;
    return shown;
}

bool windowChangeTold() {
    const bool told = serverTimes.changeTold;
    serverTimes.changeTold = false;
    return told;
}

bool keyboardLeftMeanwhile() {
    const bool left = serverTimes.focusLeft;
    serverTimes.focusLeft = false;
    return left;
}

void followServerTimes() {
    Display* display = connection();
    if (!display || serverTimes.root != None)
        return;
    serverTimes.root = DefaultRootWindow(display);
    serverTimes.activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    // Added to what this connection already asks of the root window.
    XWindowAttributes root{};
    XGetWindowAttributes(display, serverTimes.root, &root);
    XSelectInput(display, serverTimes.root, root.your_event_mask | PropertyChangeMask);
    serverTimes.convertCore = XESetWireToEvent(display, ButtonPress, pressFromWire);
    serverTimes.convertProperty = XESetWireToEvent(display, PropertyNotify, propertyFromWire);
    // The window's focus changes and the manager's changes of its
    // properties too, which freeglut does not ask for.
    if (const Window window = gameWindow()) {
        serverTimes.window = window;
        XWindowAttributes own{};
        XGetWindowAttributes(display, window, &own);
        XSelectInput(display, window, own.your_event_mask | FocusChangeMask | PropertyChangeMask);
        serverTimes.convertFocusIn = XESetWireToEvent(display, FocusIn, focusFromWire);
        serverTimes.convertFocusOut = XESetWireToEvent(display, FocusOut, focusFromWire);
        followFrameSync(display, window);
    }
    int event = 0, error = 0;
    if (XQueryExtension(display, "XInputExtension", &serverTimes.xinputOpcode, &event, &error)) {
        // freeglut has set XInput 2 up by now, where it uses it.
        serverTimes.convertXinput = XESetWireToEventCookie(display, serverTimes.xinputOpcode, xinputFromWire);
        if (!serverTimes.convertXinput) // no converter of its own: nothing to chain, nothing to hear
            XESetWireToEventCookie(display, serverTimes.xinputOpcode, nullptr);
    }
    XFlush(display);
}

std::optional<std::uint32_t> pressTime(int button) {
    auto& presses = serverTimes.presses;
    const unsigned xButton = unsigned(button) + 1;
    for (auto press = presses.begin(); press != presses.end(); ++press)
        if (press->button == xButton) {
            const std::uint32_t time = press->time;
            presses.erase(presses.begin(), press + 1); // those ahead never reached the callback
            return time;
        }
    return std::nullopt;
}

std::vector<ServerTold> heardFromServer() {
    std::vector<ServerTold> told;
    Display* display = connection();
    if (!display || serverTimes.root == None)
        return told;
    // Every event the server made before it answers is on its way by then;
    // Xlib hands events read with a reply on (and so hears them) only when
    // asked for its queue.
    XSync(display, False);
    XEventsQueued(display, QueuedAfterReading);
    told.swap(serverTimes.heard);
    return told;
}

void noteWindowSize(int width, int height) {
    sizeWidth = width;
    sizeHeight = height;
}

void describeWindowToManager() {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return;
    XSizeHints size{};
    size.flags = USSize | PMinSize | PMaxSize;
    size.width = size.min_width = size.max_width = windowWidth;
    size.height = size.min_height = size.max_height = windowHeight;
    XSetWMNormalHints(display, window, &size);
    char instance[] = "cubeshore", className[] = "Cubeshore";
    XClassHint names{instance, className};
    XSetClassHint(display, window, &names);
    XFlush(display); // no round trip: the map request goes out with these, not ahead
}

bool managedByWindowManager() {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return false;
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false; // no client has ever named it: no manager runs
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const bool managed = XGetWindowProperty(display, window, wmState, 0, 2, False, AnyPropertyType, &type, &format,
                                            &count, &left, &data) == Success &&
                         type != None;
    if (data)
        XFree(data);
    return managed;
}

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
    // What was heard while reading replies is the caller's to handle first.
    if (seconds <= 0 || XPending(display) > 0 || serverTimes.changeTold ||
        frameSync.lastShown) // also sends what is buffered
        return;
    pollfd waiting{ConnectionNumber(display), POLLIN, 0};
    poll(&waiting, 1, int(std::ceil(seconds * 1000)));
}

void setWindowIcon(const std::vector<unsigned long>& sizesAndPixels) {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return;
    // Format 32 properties travel as longs, whatever their width.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(sizesAndPixels.data()), int(sizesAndPixels.size()));
    XFlush(display);
}

KeyboardFocus keyboardFocus() {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return KeyboardFocus::here;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    if (focus == window)
        return KeyboardFocus::here;
    // Focus on the root window (or following the pointer) sends key events to
    // the window under the pointer.
    if ((focus == PointerRoot || focus == DefaultRootWindow(display)) && !(windowHidden() && managedByWindowManager()))
        return pointerOverWindow(display, window) ? KeyboardFocus::here : KeyboardFocus::withThePointerElsewhere;
    return KeyboardFocus::elsewhere;
}

bool windowHidden() {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return false;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    if (attributes.map_state != IsViewable)
        return true;
    static const Atom wmState = XInternAtom(display, "WM_STATE", False);
    static const Atom netState = XInternAtom(display, "_NET_WM_STATE", False);
    static const Atom hidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    const std::vector<unsigned long> state = propertyValues(display, window, wmState, wmState);
    if (!state.empty() && state.front() == IconicState)
        return true;
    const std::vector<unsigned long> named = propertyValues(display, window, netState, XA_ATOM);
    return std::find(named.begin(), named.end(), hidden) != named.end();
}

bool windowHasKeyboard() { return keyboardFocus() == KeyboardFocus::here; }

ScreenPart windowOnScreen() {
    ScreenPart part{0, 0, sizeWidth, sizeHeight};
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
    part.left = std::clamp(-x, 0, sizeWidth);
    part.top = std::clamp(-y, 0, sizeHeight);
    part.right = std::clamp(screenWidth - x, part.left, sizeWidth);
    part.bottom = std::clamp(screenHeight - y, part.top, sizeHeight);
    return part;
}

bool pointerAt(int x, int y) {
    Display* display = connection();
    const Window window = gameWindow();
    int atX, atY;
    return display && window && pointerPosition(display, window, atX, atY) && atX == x && atY == y;
}

int warpPointer(int x, int y) {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return 0;
    static const int xinputOpcode = [display] {
        int opcode = -1, event = 0, error = 0;
        return XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ? opcode : -1;
    }();
    MotionBefore before{window, NextRequest(display), xinputOpcode};
    XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
    XSync(display, False); // every event made before the warp is queued now
    XEvent unused;
    XCheckIfEvent(display, &unused, countMotionBefore, reinterpret_cast<XPointer>(&before));
    return before.count;
}

bool confinePointer() {
    Display* display = connection();
    const Window window = gameWindow();
    if (!display || !window)
        return true; // no X window: nothing to keep the pointer in
    // Owner events: the game's window gets its events as without the grab.
    constexpr unsigned events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    return XGrabPointer(display, window, True, events, GrabModeAsync, GrabModeAsync, window, None, CurrentTime) ==
           GrabSuccess;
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

// End-to-end harness: the real game binary in a real X window on a private
// Xvfb, driven by xdotool and watched through its console and screenshots.
// Nothing here looks inside the game process.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

// Xlib's own names, without its macros (which clash with gtest's).
struct _XDisplay;

namespace e2e {

using XDisplay = ::_XDisplay;  // Xlib's Display
using XWindow = unsigned long; // Xlib's Window

// ---------------------------------------------------------------- pictures

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Largest difference of one channel.
double channelDistance(const Rgb& a, const Rgb& b);
std::string describe(const Rgb& c);

// A rectangle of window pixels, origin at the window's top-left corner.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

constexpr int windowWidth = 800, windowHeight = 600;

// The same rectangle given as the game's screens give theirs: from (x0, y0)
// to (x1, y1), origin at the bottom-left corner.
Rect glRect(int x0, int y0, int x1, int y1);

// The sky the game clears to: (0.53, 0.81, 0.92).
const Rgb skyColor{135, 207, 235};

class Picture {
public:
    Picture() = default;
    Picture(int width, int height) : w(width), h(height), rgb(std::size_t(width) * height * 3, 0) {}

    int width() const { return w; }
    int height() const { return h; }
    bool empty() const { return rgb.empty(); }

    Rgb at(int x, int y) const;
    void set(int x, int y, unsigned char r, unsigned char g, unsigned char b);
    Rgb mean(const Rect& area) const;
    // Pixels of the area for which `test` holds.
    int count(const Rect& area, const std::function<bool(const Rgb&)>& test) const;
    // Mean absolute channel difference over the area (0 = identical).
    double difference(const Picture& other, const Rect& area) const;
    double difference(const Picture& other) const { return difference(other, whole()); }
    bool sameAs(const Picture& other, const Rect& area) const { return difference(other, area) == 0; }
    Rect whole() const { return {0, 0, w, h}; }

    bool savePPM(const std::string& path) const;

private:
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

// ---------------------------------------------------------------- processes

// Runs a program to its end with DISPLAY set; returns its exit status (-1 when
// it could not be run or was killed).
int runProgram(const std::vector<std::string>& argv, const std::string& display);
// Runs a program to its end (no display) and returns what it wrote to
// standard output; nothing when it did not exit with status 0.
std::optional<std::string> programOutput(const std::vector<std::string>& argv);

// A private X server: Xvfb on a display number that it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return connection != nullptr; }
    const std::string& name() const { return displayName; }
    XDisplay* x() const { return connection; }

private:
    pid_t pid = -1;
    std::string displayName;
    XDisplay* connection = nullptr;
};

// A light window manager (openbox, from Debian) on a display, with its
// default settings: no configuration of the user's is read. Gone with the
// object.
// Beside openbox: "i3" (tiling: it gives the window the whole screen) and
// "jwm" (which hides a workspace's windows by unmapping their frames only and
// gives the keyboard to the root window), each with a few settings of the
// test's own (focus on click, two workspaces); and "mutter", a compositing
// manager with its defaults (four workspaces): the screen shows each window as
// the manager last copied its pixels, and a minimised window stays viewable,
// named hidden (_NET_WM_STATE_HIDDEN).
class WindowManager {
public:
    explicit WindowManager(const VirtualDisplay& display, const std::string& program = "openbox");
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // It runs and manages windows: it framed a window mapped after it started
    // (and let it go again), so the game's window is framed too.
    bool ok() const { return running; }

private:
    pid_t pid = -1;
    bool running = false;
    TempDir home; // its configuration folder: empty
};

// The game binary running in a folder, its console collected line by line.
class GameProcess {
public:
    GameProcess(const std::string& binary, const std::string& workDir, const std::string& display);
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    // The console lines so far (standard output and error together).
    std::vector<std::string> lines() const;
    std::size_t lineCount() const;
    // Waits until a line equal to `text` appears at index `from` or later;
    // returns its index.
    std::optional<std::size_t> waitForLine(const std::string& text, double seconds, std::size_t from = 0) const;
    // The first line at `from` or later that is one of `texts`.
    std::optional<std::string> waitForOneOf(const std::vector<std::string>& texts, double seconds,
                                            std::size_t from) const;
    // The exit status, or nothing when the process is still running after
    // `seconds`. A process ended by a signal reports 128 + the signal.
    // Returns as soon as the process has ended.
    std::optional<int> waitForExit(double seconds);
    bool running();
    void sendSignal(int number);

private:
    void readConsole(int fd);

    pid_t pid = -1;
    std::optional<int> status;
    std::thread reader;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> collected;
    bool consoleClosed = false;
};

// The game's viewable window, named Cubeshore, on the display (inside a
// window manager's frame or not); 0 when there is none.
XWindow findGameWindow(XDisplay* x);
// The window's pixels in `area`; empty when they cannot be read.
Picture windowPixels(XDisplay* x, XWindow w, const Rect& area);
// Asks the window to close as a window manager does for its close button
// (a WM_DELETE_WINDOW message).
void askToClose(XDisplay* x, XWindow w);
// A point on the title bar of the manager's frame around `w`, on the
// screen, `fromRight` pixels from the frame's right edge (openbox puts its
// buttons at the right end, the close button last: 11 is on it). Nothing
// when the window has no frame.
std::optional<std::pair<int, int>> onTitleBar(XDisplay* x, XWindow w, int fromRight);

// ---------------------------------------------------------------- the map file

constexpr int worldSize = 128;
constexpr std::size_t mapFileSize = 2098230;

// The block IDs of a saved map, indexed [x][y][z]; empty when the file is not
// a map of the right size.
struct MapCells {
    std::vector<unsigned char> ids;
    bool valid() const { return ids.size() == std::size_t(worldSize) * worldSize * worldSize; }
    int at(int x, int y, int z) const { return ids[(std::size_t(x) * worldSize + y) * worldSize + z]; }
};
MapCells decodeMap(const std::string& bytes);
// The map file whose picture a recovery copy of unsaved changes holds: its
// bytes up to the end of the picture, with the header's file size that of a
// map. Empty when the bytes are no copy: too short, or no record after the
// picture of the map it was made from.
std::string mapOfCopy(const std::string& copy);

struct Cell {
    int x, y, z, id;
};
// The cells of a saved map that differ from the flat world of a first start
// (Soil, ID 1, in layer 0, air above).
std::vector<Cell> changesFromFlatWorld(const MapCells& map);

// Marks a file immutable (chattr +i) for as long as the guard lives, so that
// even root cannot open it for writing.
class ImmutableFile {
public:
    explicit ImmutableFile(std::string path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool ok() const { return applied; }
    // It failed for want of root: only root may set the flag (CI runs as root).
    bool needsRoot() const { return !applied && ::geteuid() != 0; }

private:
    std::string file;
    bool applied = false;
};

// ---------------------------------------------------------------- the fixture

// One test = one private X server, one fresh working folder holding img/, and
// the game started in it (possibly several times, one after the other).
class GameTest : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // Starts a window manager on the test's display, before launch.
    void startWindowManager(const std::string& program = "openbox");
    // Starts the game (this build's, or another copy of it), finds its
    // window and waits for the title screen. Without a window manager the
    // window is moved to the screen's corner; with one, it is where the
    // manager put it.
    void launch(const std::string& binary = CUBESHORE_GAME_BINARY);
    // Closes the window as a window manager would (WM_DELETE_WINDOW) and
    // returns the exit status, or nothing if the game did not end.
    std::optional<int> closeWindow(double seconds = 60);

    // The places below (clicks, the pointer, pictures) are the game's
    // picture's pixels, origin at its top-left corner: the window's own while
    // it has its size, 800 x 600. Where a window manager imposed another, the
    // picture lies centred in the window, and this is its corner there.
    std::pair<int, int> pictureOrigin();
    std::pair<int, int> windowSize();

    // Screenshots of the picture. `label` names it in the failure dumps.
    Picture shot(const std::string& label = "last");
    // Of an area of the picture only: a shot that takes next to no time.
    Picture shotOf(const Rect& area, const std::string& label);
    // The whole window, whatever its size.
    Picture windowShot(const std::string& label);
    Picture waitForPicture(const std::string& label, const std::function<bool(const Picture&)>& test,
                           double seconds = 60);
    // Waits until the area differs from `before`.
    Picture waitForChange(const std::string& label, const Picture& before, const Rect& area, double seconds = 60);
    // Shots taken over `seconds` that all match `expected` in the area.
    bool staysLike(const Picture& expected, const Rect& area, double seconds = 0.6);

    // Waits until `done` holds, for at most a minute, while the game runs.
    bool waitUntil(const std::function<bool()>& done);

    // Input through xdotool.
    void xdotool(const std::vector<std::string>& args);
    void moveTo(int x, int y); // picture pixels, top-left origin
    void clickAt(int x, int y, int button = 1);
    void clickGL(int x, int y) { clickAt(x, windowHeight - y); } // bottom-left origin
    void clickInPlace(int button);                               // where the pointer is (the crosshair while playing)
    void tapKey(const std::string& key);
    // How long a key was held at least and at most, as far as can be told
    // from outside: starting xdotool takes a while on a busy machine.
    struct HoldTime {
        double shortest = 0, longest = 0;
    };
    HoldTime holdKey(const std::string& key, double seconds);

    // Mouse look. The game warps the pointer back to the centre after every
    // motion it turns the view by, so each step waits for that warp: no motion
    // is lost or merged. Returns false when the pointer did not come back
    // (it is not captured).
    bool lookStep(int dx, int dy, double seconds = 30);
    // Where the pointer is, in picture pixels.
    std::pair<int, int> pointer();
    // Waits until the pointer is at (x, y) in picture pixels.
    bool waitForPointerAt(int x, int y, double seconds = 30);
    // Pointer motion by (dx, dy) pixels per move, sent by one xdotool run
    // with `gap` seconds between moves, without waiting for the game.
    void moveBy(int dx, int dy, int moves, double gap);
    // Moves the window to (x, y) on the screen (1024 x 768) and waits until
    // it is there.
    void moveWindow(int x, int y);
    // A small window of the test's own, off to the side, to take the
    // keyboard focus away from the game; gone with the test's X server.
    XWindow openOtherWindow();
    // Gives the keyboard focus to `w` (the game's `window`, or another).
    void focusWindow(XWindow w);
    // Gives the keyboard focus to `w` and names it the active window on the
    // root window (_NET_ACTIVE_WINDOW), as a window manager does.
    void activateWindow(XWindow w);
    // A left click at (x, y) in window pixels that gives the game the
    // keyboard back, as a click-to-focus window manager passes it on: it
    // names the game the active window as it gives it the keyboard. With
    // `managerFirst` the press goes to the test first, as to a manager's
    // grab, which gives the game the keyboard and then lets the press on to
    // it; otherwise the press reaches the game before the keyboard does.
    void clickToFocus(int x, int y, bool managerFirst);
    // Hides the window (unmaps it), as minimising it or going to another
    // workspace does; shows it again (maps it).
    void hideWindow();
    void showWindow();
    // Waits up to `seconds` until a client holds an active grab of the
    // pointer (the game's confinement), or until none does: told by trying
    // one, which is let go at once.
    bool waitForPointerGrab(bool grabbed, double seconds = 30);
    // Sets the X server's key auto-repeat: the first repeat `delayMs` after
    // the press, then one every `intervalMs`. False when the server did not
    // take it. A hold then proves in a fraction of a second what the
    // server's defaults (660 ms, then 25 a second) take seconds to prove.
    bool setKeyRepeat(int delayMs, int intervalMs);
    // Whether the pointer stays at (x, y) in picture pixels for `seconds`.
    bool pointerStaysAt(int x, int y, double seconds = 1.0);
    // Turns the server's key repeat on or off for one key (an xdotool key
    // name), for the rest of the test.
    void setKeyRepeat(const std::string& key, bool repeats);
    // The first motion after the pointer is captured only records the position.
    void primeLook();
    // `steps` motions of (dx, dy) pixels: a tenth of a degree per pixel.
    void look(int dx, int dy, int steps);

    // Title screen -> playing, then waits until the player stands on the floor
    // (horizon just below the centre and the picture still).
    void pressStart();
    Picture waitUntilLanded();
    // Waits until the picture stays the same for half a second.
    Picture waitForStill(const std::string& label);
    // From level (pointer primed): turn the view down as far as it goes.
    Picture lookStraightDown();
    // Click where the crosshair is and wait for the world to change on screen.
    Picture clickAndSeeChange(int button);
    // Esc from playing, then the menu is seen.
    Picture openMenu();
    // E from playing, then the inventory is seen.
    Picture openInventory();
    // E with the inventory open, then it is gone and the pointer primed.
    void closeInventory();
    // Opens the inventory, clicks the i-th block button of the page (i from
    // 0), sees the selection label change and closes the inventory again.
    void chooseBlock(int i);
    // Esc, "Save this World": the line the game answers with (empty if none).
    // The answer shows on screen too, for a few seconds: this waits until it
    // has come (kept in saveMessage) and gone again. A message already up (a
    // note of the recovery copy, say) is waited out first, so the one kept is
    // the save's.
    std::string saveFromMenu();
    Picture saveMessage;

    std::string mapPath() const { return folder.file("map.bmp"); }
    // Names in the working folder other than img.
    std::vector<std::string> strayFiles() const;

    // Saves a picture into CUBESHORE_SCREENSHOT_DIR when it is set.
    static void keepForReadme(const Picture& picture, const std::string& name);

    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<WindowManager> manager;
    // Pictures are read from the screen at the window's place, not from the
    // window: under a compositing manager (mutter) the window's own pixels
    // are not what the player sees. Set by startWindowManager.
    bool shotsFromScreen = false;
    TempDir folder;
    std::unique_ptr<GameProcess> game;
    XWindow window = 0;

private:
    // The window's pixels in `area`, kept under `label`.
    Picture grab(const std::string& label, const Rect& area);

    std::map<std::string, Picture> recent; // dumped on failure
    // A wait ran out: the journey is off its path, so later waits give up at
    // once instead of running out one after the other.
    bool stalled = false;
};

// Predicates on pictures of the game.
bool isSky(const Rgb& c);
bool isDark(const Rgb& c);
bool titleShownIn(const Picture& p);
bool menuShownIn(const Picture& p, const Picture& playing);
bool inventoryShownIn(const Picture& p);

// Rectangles of the screens, window pixels.
Rect startButton();
Rect endButton();
Rect titlePanel();
Rect inventoryBackdrop();
Rect selectionLabel();
Rect pageCounter();
// The band along the top of the window where messages show, over every screen.
Rect messageBand();
// Whether a message shows: the first one always takes the band's top place,
// a panel whose white outline crosses the window's middle above and below.
bool messageShownIn(const Picture& p);

} // namespace e2e

/*
 * Runs the Cubeshore game on a private Xvfb server, optionally under a real window manager, sends
 * it input through xdotool and judges it by its pixels, console lines and map bytes. The fixture
 * needs its order: SetUp starts the display, startWindowManager may follow, launch starts the game
 * and waits for its title, and TearDown ends them in reverse. Steps poll a condition against a
 * deadline; a picture wait that times out sets `stalled`, which makes later picture waits return
 * at once. Pictures taken through grab are kept by label in `recent`, from which a failed test
 * saves them. The game's console is gathered on a second thread and shared under a mutex.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps a wait its true length when the wall clock is set. The cast is needed
// because a duration in fractional seconds does not convert to the clock's whole ticks by itself.
Clock::time_point deadlineIn(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The environment of this process with DISPLAY replaced, and each of
// `replaced` ("NAME=value") in place of the variable of that name: a variable
// given twice would be read as its first, the old one. The strings live as
// long as the returned vector of std::string.
std::vector<std::string> environmentWith(const std::string& display, std::vector<std::string> replaced = {}) {
    // An empty `display` adds nothing here, yet isReplaced still drops the inherited DISPLAY, so a
    // program run with "" gets no display at all, not the developer's own.
    if (!display.empty())
        replaced.push_back("DISPLAY=" + display);
    // The comparison takes in the '=' so that one name cannot match the start of a longer one. For
    // the entry "HOME=/root" the length is 4 and the five characters "HOME=" must agree;
    // "HOMEDIR=/x" needs "HOMEDIR=" and is kept.
    const auto isReplaced = [&](const char* entry) {
        const std::size_t length = std::strcspn(entry, "=");
        return std::strncmp(entry, "DISPLAY=", 8) == 0 ||
               std::any_of(replaced.begin(), replaced.end(), [&](const std::string& r) {
                   return r.size() > length && r.compare(0, length + 1, entry, length + 1) == 0;
               });
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!isReplaced(*e))
            env.emplace_back(*e);
    env.insert(env.end(), replaced.begin(), replaced.end());
    return env;
}

// The pointers lead into the given strings, so the vector must outlive them and stay unchanged
// until exec. The null at the end is how exec finds the end of argv and of the environment.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(&s[0]);
    result.push_back(nullptr);
    return result;
}

// Meant for the child between fork and exec. If /dev/null cannot be opened the descriptor stays as
// it was, and the program starts all the same.
void redirectToNull(int fd) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
        ::dup2(null, fd);
        ::close(null);
    }
}

// Folds the raw wait status into one number as a shell does: an exit code stays itself, death by a
// signal is 128 plus its number, so SIGKILL (9) gives 137 and SIGSEGV (11) gives 139.
int exitStatus(int raw) {
    if (WIFEXITED(raw))
        return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw))
        return 128 + WTERMSIG(raw);
    return -1;
}

// X errors (a window that vanished under XGetImage, say) must not end the test
// process, as Xlib's default handler would.
std::atomic<int> xErrors{0};
// Xlib ignores the returned value. What counts is the counter: windowPixels compares it before and
// after its request to learn whether that request failed.
int recordXError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

// Counts the zero bits below the mask: 0xff0000 gives 16, 0x00ff00 gives 8. The test of `mask`
// itself ends the loop for an empty mask, which would otherwise shift forever.
int channelShift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::string testName() {
    // GoogleTest gives null when no test is running, hence the fallback name.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : "unknown";
}

} // namespace

// ---------------------------------------------------------------- pictures

double channelDistance(const Rgb& a, const Rgb& b) {
    // The largest difference of a single channel, not a sum: (10, 20, 30) and (12, 15, 30) are 5
    // apart. A tolerance thus bounds each channel by itself.
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

std::string describe(const Rgb& c) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", c.r, c.g, c.b);
    return text;
}

// Turns two corners measured upwards from the bottom-left, as GL does, into a rectangle measured
// down from the top. The upper edge y1 becomes the first row: (300, 300, 500, 400) gives x 300, y
// windowHeight - 400, width 200, height 100.
Rect glRect(int x0, int y0, int x1, int y1) { return {x0, windowHeight - y1, x1 - x0, y1 - y0}; }

Rgb Picture::at(int x, int y) const {
    // Rows follow each other without padding, three bytes a pixel. There is no bounds check: the
    // callers clip their areas first.
    const unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
    return {double(p[0]), double(p[1]), double(p[2])};
}

void Picture::set(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

Rgb Picture::mean(const Rect& area) const {
    Rgb sum;
    long n = 0;
    // The area is clipped to the picture, so parts that lie outside neither count nor read past
    // the buffer. An area wholly outside leaves n at 0 and must not reach the division.
    for (int y = std::max(0, area.y); y < std::min(h, area.y + area.height); ++y)
        for (int x = std::max(0, area.x); x < std::min(w, area.x + area.width); ++x) {
            const Rgb c = at(x, y);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
            ++n;
        }
    if (n == 0)
        return {};
    return {sum.r / double(n), sum.g / double(n), sum.b / double(n)};
}

int Picture::count(const Rect& area, const std::function<bool(const Rgb&)>& test) const {
    // Clipped as in mean: pixels outside the picture are not counted, so an area that hangs over
    // the edge can give fewer than its width times height even if `test` accepts them all.
    int n = 0;
    for (int y = std::max(0, area.y); y < std::min(h, area.y + area.height); ++y)
        for (int x = std::max(0, area.x); x < std::min(w, area.x + area.width); ++x)
            n += test(at(x, y)) ? 1 : 0;
    return n;
}

double Picture::difference(const Picture& other, const Rect& area) const {
    // Pictures of different sizes count as wholly different: 255 is the largest mean there can be.
    // This also makes an empty picture, from a failed shot, unlike a real one instead of equal to
    // it.
    if (other.w != w || other.h != h)
        return 255;
    double sum = 0;
    long n = 0;
    for (int y = std::max(0, area.y); y < std::min(h, area.y + area.height); ++y)
        for (int x = std::max(0, area.x); x < std::min(w, area.x + area.width); ++x) {
            const std::size_t i = (std::size_t(y) * w + x) * 3;
            for (int c = 0; c < 3; ++c)
                sum += std::abs(int(rgb[i + c]) - int(other.rgb[i + c]));
            // The mean is over channel values, three a pixel. One pixel off by 30 in one channel,
            // in an area of 10 by 10, gives 30 / 300 = 0.1, so a result of exactly 0 means that no
            // byte differs.
            n += 3;
        }
    return n ? sum / double(n) : 0;
}

bool Picture::savePPM(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    // The binary PPM form: a short text header with the size and the largest value, then the bytes
    // just as `rgb` holds them.
    out << "P6\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(out);
}

// ---------------------------------------------------------------- processes

int runProgram(const std::vector<std::string>& argv, const std::string& display) {
    // Arguments and environment are built before the fork. The test process may have its console
    // reader thread running, and a child forked from a threaded process must not allocate: another
    // thread may have held the allocator's lock.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environmentWith(display);
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        // Only the input is cut off; what the program prints stays visible in the test's own
        // output. A program that cannot be started ends with 127, which the caller sees as the
        // status.
        redirectToNull(0);
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    int raw = 0;
    // A signal can interrupt the wait without the child having ended, so it is taken up again.
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    return exitStatus(raw);
}

std::optional<std::string> programOutput(const std::vector<std::string>& argv) {
    // The directory lives until the function returns, so the output is read before the directory
    // goes.
    const TempDir capture;
    const std::string out = capture.file("out");
    // The script gets the file as $1 and the program with its arguments after it; "sh" only fills
    // $0. After the shift, "$@" is the program's argv with each argument kept whole, so spaces and
    // quotes need no escaping. exec puts the program in the shell's place, and its status is the
    // one checked below.
    std::vector<std::string> shell{"/bin/sh", "-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh", out};
    shell.insert(shell.end(), argv.begin(), argv.end());
    // Output of a program that ended with anything but 0 is dropped, so an empty string means
    // success without output and nullopt means failure.
    if (runProgram(shell, "") != 0)
        return std::nullopt;
    return readFile(out);
}

VirtualDisplay::VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // With -displayfd the server picks a free display number itself and writes it to the given
    // descriptor, so tests can run side by side. Hence only the read end is marked close-on-exec:
    // the write end has to survive into Xvfb.
    std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                                     "-nolisten", "tcp"};
    std::vector<std::string> env = environmentWith("");
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM); // never outlive a crashed test
        redirectToNull(0);
        redirectToNull(1);
        redirectToNull(2);
        ::execvpe("Xvfb", argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has let go of its write end by now. If it kept it, the read below would never
    // report the end of the pipe when Xvfb dies early, and the loop would run its full 30 seconds.
    if (pid < 0) {
        ::close(fds[0]);
        return;
    }

    // Xvfb writes its display number once it accepts connections.
    std::string number;
    const auto deadline = deadlineIn(30);
    // The newline marks the number as complete. One read may bring just a part of it, "1" of
    // "12\n" say, and that would name another display.
    while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        // Short turns of 100 ms let the loop look at its deadline again while nothing has arrived.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        number.append(buffer, std::size_t(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos)
        return;
    // "99\n" becomes "99", and the display name ":99".
    number.erase(number.find('\n'));
    displayName = ":" + number;

    // The handler holds for the whole process and is set before the first connection, so errors on
    // it are counted from the start.
    XSetErrorHandler(recordXError);
    // Up to 100 tries with 0.05 s between them, about five seconds in all.
    for (int attempt = 0; attempt < 100 && !connection; ++attempt) {
        connection = XOpenDisplay(displayName.c_str());
        if (!connection)
            pause(0.05);
    }
    // Relative pointer motion lands where it is sent: no acceleration.
    if (connection)
        XChangePointerControl(connection, True, True, 1, 1, 0);
}

VirtualDisplay::~VirtualDisplay() {
    // The connection is closed while the server still lives: Xlib ends the whole process when it
    // finds its connection broken.
    if (connection)
        XCloseDisplay(connection);
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int raw = 0;
        const auto deadline = deadlineIn(10);
        // The loop ends once the server is reaped, or when waitpid reports an error. A server that
        // ignores SIGTERM for ten seconds is killed, and the blocking wait then leaves no zombie
        // behind.
        while (::waitpid(pid, &raw, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &raw, 0);
                break;
            }
            pause(0.02);
        }
    }
}

namespace {

// Whether `property` of window `w` holds anything.
bool hasProperty(Display* x, Window w, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // One 32-bit unit is enough, since only the presence matters. For a property that does not
    // exist the call still succeeds but sets the type to None, so both are tested.
    const bool found = XGetWindowProperty(x, w, XInternAtom(x, property, False), 0, 1, False, AnyPropertyType, &type,
                                          &format, &count, &left, &data) == Success &&
                       type != None;
    // Xlib allocates the buffer and leaves it to the caller to free.
    if (data)
        XFree(data);
    return found;
}

// Whether the manager lists `w` among the windows it manages (_NET_CLIENT_LIST).
bool listedAsClient(Display* x, Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    // Reads at most 4096 windows from the start of the list. A missing property gives no match, so
    // before a manager has written its list the answer is false.
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_CLIENT_LIST", False), 0, 4096, False,
                           XA_WINDOW, &type, &format, &count, &left, &data) == Success &&
        data) {
        // Xlib hands out 32-bit properties as an array of long, also where long has 64 bits, so
        // the data can be read as Window values directly.
        const Window* windows = reinterpret_cast<const Window*>(data);
        listed = std::find(windows, windows + count, w) != windows + count;
        XFree(data);
    }
    return listed;
}

} // namespace

// Starts the manager and returns only when it has shown that it manages windows, has ended, or a
// minute has passed. `running` becomes true only when the probe window was first seen managed and
// then seen dropped from the client list.
WindowManager::WindowManager(const VirtualDisplay& display, const std::string& program) {
    if (!display.ok())
        return;
    // The choice for any name other than the three below.
    std::vector<std::string> args = {"openbox", "--sm-disable"};
    if (program == "i3") {
        // No bar, no wizard: only what the tests need.
        const std::string config = home.file("i3.config");
        writeFile(config, "font pango:monospace 8\nfocus_follows_mouse no\nworkspace_auto_back_and_forth no\n");
        args = {"i3", "-c", config};
    } else if (program == "jwm") {
        writeFile(home.file(".jwmrc"),
                  "<?xml version=\"1.0\"?>\n<JWM>\n<Desktops width=\"2\" height=\"1\"/>\n"
                  "<FocusModel>click</FocusModel>\n</JWM>\n");
        args = {"jwm"};
    } else if (program == "mutter") {
        // GNOME's manager as an X11 manager and compositor, drawing the screen
        // with Mesa's software GL; with no session bus it says so and manages
        // all the same (no session manager either).
        args = {"mutter", "--x11", "--replace", "--sm-disable"};
    }
    // Its home, settings and caches (its log, fonts) are the test's own.
    std::vector<std::string> env =
        environmentWith(display.name(),
                        {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path(), "XDG_CACHE_HOME=" + home.path()});
    // Both pointer lists must be ready before the fork, and `args` and `env` stay untouched until
    // the child has started its program.
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        redirectToNull(0);
        redirectToNull(1);
        redirectToNull(2);
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0)
        return;
    // openbox names its own window on the root window (_NET_SUPPORTING_WM_CHECK)
    // before it manages windows: it then reads its theme and fonts, which takes
    // seconds when fontconfig rebuilds its cache, and a window mapped meanwhile
    // may wait unframed until some later event wakes openbox. So a small window
    // of the harness is mapped and counts as the proof: once openbox has framed
    // it (WM_STATE, and listed it as a client), it manages what comes next. A
    // property changed on the root window at each look is such an event.
    Display* x = display.x();
    const Window root = DefaultRootWindow(x);
    const Atom nudge = XInternAtom(x, "CUBESHORE_TEST_WAKE", False);
    const Window probe = XCreateSimpleWindow(x, root, 0, 0, 16, 16, 0, 0, 0);
    XStoreName(x, probe, "Cubeshore test probe");
    XMapWindow(x, probe);
    // The wait has two stages. `framed` turns true when the manager has taken the probe, which is
    // then destroyed; `gone` turns true when the list no longer holds it, so no trace of the probe
    // meets the windows of the test.
    bool framed = false, gone = false;
    const auto deadline = deadlineIn(60);
    while (!gone && Clock::now() < deadline) {
        const long wake = 0;
        XChangeProperty(x, root, nudge, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&wake),
                        1);
        // Sends the buffered requests and waits until the server has handled them, so the looks
        // below see the state after the nudge.
        XSync(x, False);
        if (!framed && hasProperty(x, root, "_NET_SUPPORTING_WM_CHECK") && hasProperty(x, probe, "WM_STATE") &&
            listedAsClient(x, probe)) {
            framed = true;
            XDestroyWindow(x, probe); // and wait until openbox has let it go
        } else if (framed) {
            gone = !listedAsClient(x, probe);
        }
        int raw = 0;
        // A match here also reaps the process. `pid` is then set to -1 so that the destructor does
        // not signal a number the system may have given to another process.
        if (!gone && ::waitpid(pid, &raw, WNOHANG) == pid) {
            pid = -1; // it ended: openbox missing, or another manager runs
            break;
        }
        if (!gone)
            pause(0.02);
    }
    // A framed probe was destroyed in the loop already; this one was never framed and is still
    // there.
    if (!framed)
        XDestroyWindow(x, probe);
    XDeleteProperty(x, root, nudge);
    XSync(x, False);
    // A manager that took the probe but never dropped it within the deadline does not count as
    // running. Its pid is kept, so the destructor still ends it.
    running = gone;
}

WindowManager::~WindowManager() {
    // The wait has no time limit. It makes sure that the manager has ended before TearDown takes
    // the display away.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int raw = 0;
        ::waitpid(pid, &raw, 0);
    }
}

GameProcess::GameProcess(const std::string& binary, const std::string& workDir, const std::string& display) {
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the game, which gets just the two
    // copies on its output and error. The reader sees the end of the pipe only when the last copy
    // of the write end is closed.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> args = {binary};
    std::vector<std::string> env = environmentWith(display);
    std::vector<char*> argp = pointers(args), envp = pointers(env);
    pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A relative `binary` would be looked up from `workDir`, since the directory is changed
        // before execve, and execve does not search PATH. Status 126 tells a missing directory
        // from a program that could not be started, 127.
        if (::chdir(workDir.c_str()) != 0)
            ::_exit(126);
        redirectToNull(0);
        ::dup2(fds[1], 1); // dup2 drops close-on-exec on the copies
        ::dup2(fds[1], 2);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return;
    }
    // The descriptor is captured by value because `fds` ends with the constructor. From here on
    // the thread owns the read end and closes it. Reading all the time also keeps the game from
    // blocking on a full pipe.
    reader = std::thread([this, fd = fds[0]] { readConsole(fd); });
}

GameProcess::~GameProcess() {
    // The order matters: the reader leaves its loop at the end of the pipe, which comes after the
    // game has ended, so joining first would hang on a running game. After the join no other
    // thread touches `collected`, and the scan below needs no lock.
    if (running()) {
        ::kill(pid, SIGKILL);
        waitForExit(30);
    }
    if (reader.joinable())
        reader.join();
    // In the sanitizer build any report of the game's fails the test, also
    // one printed after the journey's own checks (leaks are reported at exit).
    // The report is given whole: its stacks say where to look.
    for (std::size_t i = 0; i < collected.size(); ++i)
        for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
            if (collected[i].find(report) != std::string::npos) {
                std::string whole;
                // At most 80 lines from the matching one on, which bounds the message when the
                // game printed much more afterwards.
                for (std::size_t j = i; j < collected.size() && j < i + 80; ++j)
                    whole += "\n  | " + collected[j];
                ADD_FAILURE() << "the game reported: " << collected[i] << whole;
            }
}

void GameProcess::readConsole(int fd) {
    // Holds the start of a line that a read cut in two. Reads of "ab\ncd" and then "ef\n" give the
    // lines "ab" and "cdef".
    std::string partial;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        partial.append(buffer, std::size_t(n));
        std::vector<std::string> complete;
        std::size_t start = 0, end;
        while ((end = partial.find('\n', start)) != std::string::npos) {
            complete.push_back(partial.substr(start, end - start));
            start = end + 1;
        }
        partial.erase(0, start);
        if (!complete.empty()) {
            // The lock is held only for the append, never during a read, so a silent game does not
            // block those who look at the lines.
            std::lock_guard<std::mutex> lock(mutex);
            collected.insert(collected.end(), complete.begin(), complete.end());
            changed.notify_all();
        }
    }
    ::close(fd);
    // A last line without a newline still counts. Setting `consoleClosed` under the same lock
    // wakes the waiters, who then give up early because no further line can come.
    std::lock_guard<std::mutex> lock(mutex);
    if (!partial.empty())
        collected.push_back(partial);
    consoleClosed = true;
    changed.notify_all();
}

std::vector<std::string> GameProcess::lines() const {
    // A copy is returned, since the reader may grow the list at any moment.
    std::lock_guard<std::mutex> lock(mutex);
    return collected;
}

std::size_t GameProcess::lineCount() const {
    // Taken before an action, the count serves as `from` for the waits below, which then pass over
    // lines printed earlier.
    std::lock_guard<std::mutex> lock(mutex);
    return collected.size();
}

std::optional<std::size_t> GameProcess::waitForLine(const std::string& text, double seconds, std::size_t from) const {
    std::unique_lock<std::mutex> lock(mutex);
    // Called with the lock held, also from within the wait. The line must equal `text` as a whole;
    // a line that merely contains it does not match.
    const auto found = [&]() -> std::optional<std::size_t> {
        for (std::size_t i = from; i < collected.size(); ++i)
            if (collected[i] == text)
                return i;
        return std::nullopt;
    };
    changed.wait_until(lock, deadlineIn(seconds), [&] { return found() || consoleClosed; });
    // Looked for once more after the wait, because a timeout or a closed console also ends it, and
    // then the answer is nullopt.
    return found();
}

std::optional<std::string> GameProcess::waitForOneOf(const std::vector<std::string>& texts, double seconds,
                                                     std::size_t from) const {
    std::unique_lock<std::mutex> lock(mutex);
    // The order of the console decides, not that of `texts`: the earliest line that equals any of
    // them is returned.
    const auto found = [&]() -> std::optional<std::string> {
        for (std::size_t i = from; i < collected.size(); ++i)
            if (std::find(texts.begin(), texts.end(), collected[i]) != texts.end())
                return collected[i];
        return std::nullopt;
    };
    changed.wait_until(lock, deadlineIn(seconds), [&] { return found() || consoleClosed; });
    return found();
}

std::optional<int> GameProcess::waitForExit(double seconds) {
    // A child can be reaped only once, so its status is remembered and later calls return it. If
    // the fork failed there is nothing to wait for and the answer stays nullopt.
    if (status || pid <= 0)
        return status;
    // A pidfd turns readable the moment the process ends; without one
    // (an old kernel), the process is looked at every few milliseconds.
    const int ended = int(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = deadlineIn(seconds);
    for (;;) {
        int raw = 0;
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        // Any error but an interruption means that there is no such child to wait for; it is
        // recorded as -1 so that the process is not taken for a running one.
        if (done == pid || (done < 0 && errno != EINTR)) {
            status = done == pid ? exitStatus(raw) : -1;
            break;
        }
        // Looked at only after waitpid, so a call with 0 seconds still checks the process once;
        // running depends on that.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        if (ended >= 0) {
            // At most a second at a time, which also keeps a long wait within poll's int.
            pollfd p{ended, POLLIN, 0};
            ::poll(&p, 1, int(std::min<long long>(left, 1000)));
        } else {
            pause(0.005);
        }
    }
    if (ended >= 0)
        ::close(ended);
    return status;
}

void GameProcess::sendSignal(int number) {
    // running reaps a game that has ended, after which its pid must not be signalled: the system
    // may have given it to another process.
    if (running())
        ::kill(pid, number);
}

// More than a question: if the game has just ended, this call reaps it and stores its status.
bool GameProcess::running() { return pid > 0 && !waitForExit(0); }

// ---------------------------------------------------------------- the map file

std::string mapOfCopy(const std::string& copy) {
    const std::string record = "CUBESHORE-ORIGIN 1 ";
    // The copy must hold a whole map with the record right behind it. Anything shorter, or with
    // other text in that place, gives an empty string.
    if (copy.size() < mapFileSize + record.size() || copy.compare(mapFileSize, record.size(), record) != 0)
        return "";
    std::string map = copy.substr(0, mapFileSize);
    // Writes the map's size into bytes 2 to 5, lowest byte first, so that the cut-off map states
    // its own length and not that of the copy. A size of 0x01020304 would be stored as 04 03 02
    // 01.
    for (int i = 0; i < 4; ++i)
        map[std::size_t(2 + i)] = char((mapFileSize >> (8 * i)) & 0xff);
    return map;
}

MapCells decodeMap(const std::string& bytes) {
    MapCells map;
    // Any other size leaves the cells empty, which changesFromFlatWorld reports as not a whole
    // map. It also keeps the reads below within `bytes`.
    if (bytes.size() != mapFileSize)
        return map;
    map.ids.resize(std::size_t(worldSize) * worldSize * worldSize);
    // Pixel (px, py) is cell x = px % 128, z = py % 128, y = (py / 128) * 16 + px / 128.
    for (int py = 0; py < 1024; ++py)
        for (int px = 0; px < 2048; ++px) {
            // The layers lie as tiles, 16 to a row. Pixel (300, 130) is in tile column 2 and tile
            // row 1, so y = 16 + 2 = 18, with x = 300 - 256 = 44 and z = 130 - 128 = 2.
            const int x = px % worldSize, z = py % worldSize, y = (py / worldSize) * 16 + px / worldSize;
            map.ids[(std::size_t(x) * worldSize + y) * worldSize + z] =
                static_cast<unsigned char>(bytes[1078 + std::size_t(py) * 2048 + std::size_t(px)]);
        }
    return map;
}

std::vector<Cell> changesFromFlatWorld(const MapCells& map) {
    std::vector<Cell> changes;
    if (!map.valid()) {
        ADD_FAILURE() << "not a whole map";
        return changes;
    }
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z) {
                // A flat world has id 1 throughout its lowest layer and 0 above. Taken away and
                // added blocks both show up: a hole in the floor is listed at y = 0 with id 0.
                const int flat = y == 0 ? 1 : 0;
                if (map.at(x, y, z) != flat)
                    changes.push_back({x, y, z, map.at(x, y, z)});
            }
    return changes;
}

ImmutableFile::ImmutableFile(std::string path) : file(std::move(path)) {
    // Setting the attribute takes privileges and a file system that knows it, so whether it worked
    // is remembered.
    applied = runProgram({"chattr", "+i", file}, "") == 0;
}

ImmutableFile::~ImmutableFile() {
    // Has to be undone before the file's directory is cleaned up: an immutable file cannot be
    // deleted, not even by root.
    if (applied)
        runProgram({"chattr", "-i", file}, "");
}

// ---------------------------------------------------------------- predicates

bool isSky(const Rgb& c) { return channelDistance(c, skyColor) <= 12; }
// Each channel by itself must be low, so a strong pure colour such as (200, 0, 0) is not dark.
bool isDark(const Rgb& c) { return c.r < 90 && c.g < 90 && c.b < 90; }

namespace {

bool isWhite(const Rgb& c) { return c.r >= 240 && c.g >= 240 && c.b >= 240; }

// A white outline row somewhere in the rows around `area`.
bool hasWhiteLine(const Picture& p, const Rect& area, int minimum) { return p.count(area, isWhite) >= minimum; }

// How far red stands above the mean of the other two: any grey gives 0, (200, 100, 100) gives 100,
// and a bluish colour is negative.
double redness(const Rgb& c) { return c.r - (c.g + c.b) / 2; }

} // namespace

// These areas are in GL coordinates, as clickGL's targets are. The start button spans x 300 to 500
// and y 300 to 400, and pressStart presses its middle, (400, 350).
Rect startButton() { return glRect(300, 300, 500, 400); }
Rect endButton() { return glRect(300, 100, 500, 200); }
Rect titlePanel() { return glRect(300, 450, 500, 550); }
Rect inventoryBackdrop() { return glRect(50, 50, 400, 550); }
Rect selectionLabel() { return glRect(60, 490, 390, 540); }
Rect pageCounter() { return glRect(170, 60, 270, 90); }
Rect messageBand() { return glRect(60, 520, 740, 596); }

bool messageShownIn(const Picture& p) {
    // The top place's outline rows: whole white across 40 pixels, which
    // neither the sky nor any block picture draws in two rows 32 apart.
    const int rows[] = {10, 42}, left = 380, width = 40;
    // A single pixel short of white in either row is enough for a no.
    for (int row : rows)
        if (p.count({left, row, width, 1}, isWhite) < width)
            return false;
    return true;
}

bool titleShownIn(const Picture& p) {
    // White buttons (their left parts hold no label) on an opaque black
    // backdrop, seen where no start-up note goes: on either side of the
    // name, between the notes above it and those below.
    const auto black = [&](const Rect& r) { return isDark(p.mean(r)) && p.mean(r).r < 1; };
    // Means over whole areas, inset by 3 from the buttons' edges. The bound of 1 on red does the
    // real work for the backdrop: isDark alone accepts anything below 90.
    return isWhite(p.mean(glRect(303, 303, 340, 397))) && isWhite(p.mean(glRect(303, 103, 340, 197))) &&
           black(glRect(20, 485, 280, 515)) && black(glRect(520, 485, 780, 515));
}

bool menuShownIn(const Picture& p, const Picture& playing) {
    // The backdrop halves what lies beneath it; its white outline runs along
    // y = 500; the "Return to Title" button is redder than the bare backdrop.
    const Rect bare = glRect(120, 320, 280, 380), button = glRect(305, 320, 335, 380);
    // `playing` has to be a shot of the same view from just before the menu opened, since its
    // colours are what the halving is measured against. A view of (120, 160, 200) must now read
    // about (60, 80, 100), within 10 in each channel.
    const Rgb under = playing.mean(bare), now = p.mean(bare);
    const bool halved = channelDistance(now, {under.r / 2, under.g / 2, under.b / 2}) <= 10;
    // The band is 500 columns by 6 rows, and 400 white pixels in it suffice, so the line need not
    // lie on one exact row or be without gaps.
    return halved && hasWhiteLine(p, glRect(150, 497, 650, 503), 400) &&
           redness(p.mean(button)) >= redness(p.mean(bare)) + 25;
}

// Looks at a band of 250 columns by 6 rows and asks for 200 white pixels, which leaves room for a
// line a row or two off.
bool inventoryShownIn(const Picture& p) {
    // The backdrop's white outline along its top (y = 550, x 50..400).
    return hasWhiteLine(p, glRect(100, 547, 350, 553), 200);
}

// ---------------------------------------------------------------- the fixture

void GameTest::SetUp() {
    // The display comes first because the manager and the game both take its name and connection.
    display = std::make_unique<VirtualDisplay>();
    ASSERT_TRUE(display->ok()) << "could not start Xvfb";
    std::error_code error;
    // The game runs with `folder` as its working directory and finds the pictures there as img.
    // The error_code form turns a failure into a failed assertion instead of an exception.
    std::filesystem::create_directory_symlink(std::string(CUBESHORE_SOURCE_DIR) + "/img", folder.file("img"), error);
    ASSERT_FALSE(error) << error.message();
}

void GameTest::TearDown() {
    if (HasFailure()) {
        // Failure pictures land next to the test binary.
        std::string test = testName() + "-";
        std::replace(test.begin(), test.end(), '/', '-'); // a parameterised test's name has slashes
        const std::string base = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/" + test;
        // Holds the last picture taken under each label, so a wait that timed out leaves the
        // picture it ended on.
        for (const auto& [label, picture] : recent) {
            std::string name = base + label + ".ppm";
            // Only the label's part is changed: replacing spaces in `base` as well would point to
            // another directory.
            std::replace(name.begin() + long(base.size()), name.end(), ' ', '-');
            if (!picture.empty() && picture.savePPM(name))
                std::fprintf(stderr, "picture saved: %s\n", name.c_str());
        }
        if (game) {
            const std::vector<std::string> console = game->lines();
            std::fprintf(stderr, "game console (%zu lines, last 15):\n", console.size());
            // Guards against the unsigned subtraction wrapping: 40 lines start at 25, ten lines
            // start at 0.
            for (std::size_t i = console.size() > 15 ? console.size() - 15 : 0; i < console.size(); ++i)
                std::fprintf(stderr, "  | %s\n", console[i].c_str());
        }
    }
    // Clients go before what they depend on: the game, then the manager, then the server. Ending
    // the game also runs its scan for sanitizer reports, which can still fail the test here.
    game.reset();
    manager.reset();
    display.reset();
}

void GameTest::startWindowManager(const std::string& program) {
    manager = std::make_unique<WindowManager>(*display, program);
    ASSERT_TRUE(manager->ok()) << program << " did not start";
    // Makes grab read the root window under mutter, which composes the screen itself.
    shotsFromScreen = program == "mutter";
}

namespace {

// The viewable window named Cubeshore at or below `w`: a window manager's
// frame holds it.
Window findGameWindowBelow(Display* x, Window w) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // A window can vanish between being listed and being asked about; the failed query then just
    // ends this branch, as recordXError keeps the process alive.
    if (!XQueryTree(x, w, &root, &parent, &children, &count))
        return 0;
    // Goes depth first and tests a child before what lies below it. The name must match exactly,
    // and a mapped window inside an unmapped one is not viewable and does not count.
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(x, children[i], &name) && name && std::string(name) == "Cubeshore" &&
            XGetWindowAttributes(x, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
        if (name)
            XFree(name);
        if (!found)
            found = findGameWindowBelow(x, children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

XWindow findGameWindow(XDisplay* x) { return findGameWindowBelow(x, DefaultRootWindow(x)); }

void GameTest::launch(const std::string& binary) {
    ASSERT_TRUE(display && display->ok());
    // The previous game, if any, is ended by this assignment, after the new one has started.
    game = std::make_unique<GameProcess>(binary, folder.path(), display->name());
    ASSERT_TRUE(game->started());

    Display* x = display->x();
    window = 0;
    const auto deadline = deadlineIn(60);
    // A game that ends at once also ends the wait, so a crash at start is reported without losing
    // the full minute.
    while (!window && Clock::now() < deadline && game->running()) {
        window = findGameWindow(x);
        if (!window)
            pause(0.05);
    }
    ASSERT_NE(window, 0u) << "no viewable window named Cubeshore";

    // With no window manager the window opens at (-1, -1), one row and column
    // off the screen, where XGetImage cannot read; move it fully onto it.
    if (!manager)
        xdotool({"windowmove", std::to_string(window), "0", "0"});
    // Returns with the title drawn, so a following step can click its buttons straight away.
    waitForPicture("title", titleShownIn);
}

void askToClose(XDisplay* x, XWindow w) {
    // The request a manager sends when its close button is used: a WM_PROTOCOLS message carrying
    // WM_DELETE_WINDOW. The game is asked and can end by itself, in contrast to sendSignal.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. The flush
    // is needed because Xlib would otherwise keep the request in its buffer.
    XSendEvent(x, w, False, NoEventMask, &event);
    XFlush(x);
}

std::optional<std::pair<int, int>> onTitleBar(XDisplay* x, XWindow w, int fromRight) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<long> frame; // left, right, top, bottom
    if (XGetWindowProperty(x, w, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data) == Success &&
        data) {
        frame.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    XWindowAttributes attributes;
    // Without a manager that draws a title bar the extents are missing or the top is 0, and there
    // is no point to return.
    if (frame.size() != 4 || frame[2] <= 0 || !XGetWindowAttributes(x, w, &attributes))
        return std::nullopt;
    Window child;
    int atX = 0, atY = 0;
    // Asks for the window's place on the screen, since a managed window's own attributes give it
    // relative to the frame around it.
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &atX, &atY, &child);
    // `fromRight` counts from the frame's outer right edge, and the height is the middle of the
    // bar. A window at (100, 120), 800 wide, with a frame of 2 at the right and 24 on top, and
    // `fromRight` 10, gives (892, 108).
    return std::pair{atX + attributes.width + int(frame[1]) - fromRight, atY - int(frame[2]) / 2};
}

std::optional<int> GameTest::closeWindow(double seconds) {
    askToClose(display->x(), window);
    return game->waitForExit(seconds);
}

std::pair<int, int> GameTest::windowSize() {
    XWindowAttributes attributes;
    // A width of 0 is the sign of failure that pictureOrigin tests for.
    if (!XGetWindowAttributes(display->x(), window, &attributes))
        return {0, 0};
    return {attributes.width, attributes.height};
}

std::pair<int, int> GameTest::pictureOrigin() {
    const auto [width, height] = windowSize();
    if (width == 0)
        return {0, 0};
    // The game's picture is taken as centred in its window: a window 200 wider than the picture
    // has it start at column 100. In a window of the picture's own size the origin is (0, 0).
    return {(width - windowWidth) / 2, (height - windowHeight) / 2};
}

Picture GameTest::shot(const std::string& label) { return shotOf({0, 0, windowWidth, windowHeight}, label); }

Picture GameTest::shotOf(const Rect& area, const std::string& label) {
    // `area` is measured within the game's picture while grab wants window coordinates, so the
    // origin is added here.
    const auto [left, top] = pictureOrigin();
    return grab(label, {left + area.x, top + area.y, area.width, area.height});
}

Picture GameTest::windowShot(const std::string& label) {
    const auto [width, height] = windowSize();
    return grab(label, {0, 0, width, height});
}

Picture windowPixels(XDisplay* x, XWindow w, const Rect& area) {
    Picture picture;
    XSync(x, False);
    // The XSync before brings in errors of earlier requests, so they are already in this count.
    // The one after XGetImage brings in its own, and an equal count then means that the image came
    // through.
    const int errorsBefore = xErrors;
    XImage* image = area.width > 0 && area.height > 0 ? XGetImage(x, w, area.x, area.y, unsigned(area.width),
                                                                  unsigned(area.height), AllPlanes, ZPixmap)
                                                      : nullptr;
    XSync(x, False);
    if (image && xErrors == errorsBefore) {
        picture = Picture(image->width, image->height);
        // The masks tell where each channel lies in a pixel: with a green mask of 0x00ff00, the
        // value 0x336699 gives 0x6600, shifted by 8 to 0x66.
        const int rs = channelShift(image->red_mask), gs = channelShift(image->green_mask),
                  bs = channelShift(image->blue_mask);
        for (int py = 0; py < image->height; ++py)
            for (int px = 0; px < image->width; ++px) {
                const unsigned long v = XGetPixel(image, px, py);
                picture.set(px, py, static_cast<unsigned char>((v & image->red_mask) >> rs),
                            static_cast<unsigned char>((v & image->green_mask) >> gs),
                            static_cast<unsigned char>((v & image->blue_mask) >> bs));
            }
    }
    if (image)
        XDestroyImage(image);
    return picture;
}

Picture GameTest::grab(const std::string& label, const Rect& area) {
    Display* x = display->x();
    Picture picture;
    Window child;
    int atX = 0, atY = 0;
    // From the screen, the area is first translated to root coordinates. The result then shows
    // what is really on the screen there, including anything drawn over the window.
    if (!shotsFromScreen)
        picture = windowPixels(x, window, area);
    else if (XTranslateCoordinates(x, window, DefaultRootWindow(x), area.x, area.y, &atX, &atY, &child))
        picture = windowPixels(x, DefaultRootWindow(x), {atX, atY, area.width, area.height});
    // Kept even when empty, in place of the earlier picture of that label.
    recent[label] = picture;
    return picture;
}

Picture GameTest::waitForPicture(const std::string& label, const std::function<bool(const Picture&)>& test,
                                 double seconds) {
    const auto deadline = deadlineIn(seconds);
    for (;;) {
        // Failures added by ADD_FAILURE do not stop the test body, so without this check each
        // later step would wait out its own deadline.
        if (HasFatalFailure() || stalled)
            return {}; // an earlier step failed: do not wait on top of it
        if (!game || !game->running()) {
            ADD_FAILURE() << "the game is not running while waiting for the picture: " << label;
            return {};
        }
        // The picture is taken before the deadline is looked at, so it is tested at least once
        // however short the time.
        Picture p = shot(label);
        if (!p.empty() && test(p))
            return p;
        if (Clock::now() >= deadline) {
            ADD_FAILURE() << "timed out waiting for the picture: " << label;
            stalled = true;
            return p;
        }
        pause(0.03);
    }
}

Picture GameTest::waitForChange(const std::string& label, const Picture& before, const Rect& area, double seconds) {
    // Any single differing byte in the area is a change. A `before` of another size, or an empty
    // one, also counts as changed at once.
    return waitForPicture(
        label, [&](const Picture& p) { return p.difference(before, area) > 0; }, seconds);
}

bool GameTest::staysLike(const Picture& expected, const Rect& area, double seconds) {
    const auto deadline = deadlineIn(seconds);
    // Looks at least once. The label makes the offending picture the one that is saved when the
    // test then fails.
    do {
        const Picture p = shot("unexpected change");
        if (p.difference(expected, area) != 0)
            return false;
        pause(0.05);
    } while (Clock::now() < deadline);
    return true;
}

void GameTest::xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // ASSERT leaves only this function, not the test. The caller goes on, but the fatal failure is
    // what waitForPicture and waitForPointerAt check before waiting.
    ASSERT_EQ(runProgram(argv, display->name()), 0) << "xdotool " << args.front() << " failed";
}

void GameTest::moveTo(int x, int y) {
    // x and y count from the game's picture, while xdotool's --window counts from the window.
    const auto [left, top] = pictureOrigin();
    xdotool({"mousemove", "--window", std::to_string(window), std::to_string(left + x), std::to_string(top + y)});
}

void GameTest::clickAt(int x, int y, int button) {
    moveTo(x, y);
    clickInPlace(button);
}

void GameTest::clickInPlace(int button) { xdotool({"click", std::to_string(button)}); }

void GameTest::tapKey(const std::string& key) { holdKey(key, 0.05); }

GameTest::HoldTime GameTest::holdKey(const std::string& key, double seconds) {
    // xdotool takes time of its own, so the hold is known only between two bounds. The lower runs
    // from after keydown to before keyup, the upper around both. With 20 ms for each call and a 50
    // ms pause that is 0.05 and 0.09 s.
    const auto beforeDown = Clock::now();
    xdotool({"keydown", key});
    const auto down = Clock::now();
    pause(seconds);
    const auto beforeUp = Clock::now();
    xdotool({"keyup", key});
    const auto up = Clock::now();
    return {std::chrono::duration<double>(beforeUp - down).count(),
            std::chrono::duration<double>(up - beforeDown).count()};
}

bool GameTest::lookStep(int dx, int dy, double seconds) {
    const int cx = windowWidth / 2, cy = windowHeight / 2;
    // During mouse look the game puts the pointer back in the centre, and that return is the proof
    // that it took the step. The step must not be (0, 0), which would pass without the game doing
    // anything.
    moveTo(cx + dx, cy + dy);
    return waitForPointerAt(cx, cy, seconds);
}

std::pair<int, int> GameTest::pointer() {
    Window root, child;
    int rootX, rootY, winX = -1, winY = -1;
    unsigned mask;
    XQueryPointer(display->x(), window, &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    // The reverse of moveTo: the window position becomes a position in the game's picture, so the
    // two can be compared.
    const auto [left, top] = pictureOrigin();
    return {winX - left, winY - top};
}

bool GameTest::waitForPointerAt(int x, int y, double seconds) {
    const auto deadline = deadlineIn(seconds);
    // Gives up early without adding a failure of its own; the caller decides what a false means.
    while (Clock::now() < deadline && !HasFatalFailure() && !stalled && game->running()) {
        if (pointer() == std::make_pair(x, y))
            return true;
        pause(0.01);
    }
    return false;
}

bool GameTest::pointerStaysAt(int x, int y, double seconds) {
    const auto deadline = deadlineIn(seconds);
    do {
        if (pointer() != std::make_pair(x, y))
            return false;
        pause(0.02);
    } while (Clock::now() < deadline);
    return true;
}

void GameTest::setKeyRepeat(const std::string& key, bool repeats) {
    Display* connection = display->x();
    // The server knows keys by keycode; 0 means that the name has no key on this keyboard.
    const KeyCode code = XKeysymToKeycode(connection, XStringToKeysym(key.c_str()));
    ASSERT_NE(code, 0) << "no key " << key;
    XKeyboardControl control{};
    control.key = code;
    control.auto_repeat_mode = repeats ? AutoRepeatModeOn : AutoRepeatModeOff;
    // Changes this one key, not the repeat of the whole keyboard.
    XChangeKeyboardControl(connection, KBKey | KBAutoRepeatMode, &control);
    XSync(connection, False);
}

void GameTest::moveBy(int dx, int dy, int moves, double gap) {
    std::vector<std::string> args;
    // The moves are chained in one xdotool call, so no program start comes between them. Two moves
    // of (3, 0) with a gap become: mousemove_relative -- 3 0, sleep, mousemove_relative -- 3 0.
    // The "--" keeps a negative number from being read as an option.
    for (int i = 0; i < moves; ++i) {
        if (i > 0 && gap > 0)
            args.insert(args.end(), {"sleep", std::to_string(gap)});
        args.insert(args.end(), {"mousemove_relative", "--", std::to_string(dx), std::to_string(dy)});
    }
    xdotool(args);
}

XWindow GameTest::openOtherWindow() {
    Display* connection = display->x();
    // Lies in the lower right of the 1024 by 768 screen, ending at (940, 740). It belongs to the
    // test's own connection, so the game sees it as another program's window.
    const Window other = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 900, 700, 40, 40, 0, 0, 0);
    XMapWindow(connection, other);
    XSync(connection, False);
    return other;
}

void GameTest::focusWindow(XWindow w) {
    // The sync makes sure that the server has dealt with the change before the next step, which
    // may come through xdotool's separate connection.
    XSetInputFocus(display->x(), w, RevertToParent, CurrentTime);
    XSync(display->x(), False);
}

namespace {

// Names `w` the active window on the root window, as a window manager does.
void nameActiveWindow(Display* connection, Window w) {
    XChangeProperty(connection, DefaultRootWindow(connection), XInternAtom(connection, "_NET_ACTIVE_WINDOW", False),
                    XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&w), 1);
}

} // namespace

// For conditions other than pictures. A false, after a minute or when the game has ended, is left
// to the caller to report.
bool GameTest::waitUntil(const std::function<bool()>& done) {
    const auto deadline = deadlineIn(60);
    while (!done()) {
        if (Clock::now() > deadline || !game || !game->running())
            return false;
        pause(0.02);
    }
    return true;
}

void GameTest::activateWindow(XWindow w) {
    Display* connection = display->x();
    // A manager does both: it gives the keyboard to the window and names it active on the root
    // window.
    XSetInputFocus(connection, w, RevertToParent, CurrentTime);
    nameActiveWindow(connection, w);
    XSync(connection, False);
}

void GameTest::clickToFocus(int x, int y, bool managerFirst) {
    moveTo(x, y);
    // Two orders of events are possible when a click brings the focus. Here the game gets the
    // press first and the focus while the button is down; the rest of the method holds the press
    // back until the focus has been given.
    if (!managerFirst) {
        xdotool({"mousedown", "1"});
        activateWindow(window);
        xdotool({"mouseup", "1"});
        return;
    }
    Display* connection = display->x();
    // The synchronous pointer mode freezes pointer events at the press until XAllowEvents.
    // AnyModifier makes the grab hold whatever lock keys are on. The sync after it is needed
    // because xdotool presses through another connection and could otherwise come before the grab.
    XGrabButton(connection, Button1, AnyModifier, window, False, ButtonPressMask, GrabModeSync, GrabModeAsync, None,
                None);
    XSync(connection, False);
    xdotool({"mousedown", "1"});
    XEvent press{};
    const auto deadline = deadlineIn(30);
    bool pressed = false;
    while (!pressed && Clock::now() < deadline) {
        pressed = XCheckTypedWindowEvent(connection, window, ButtonPress, &press);
        if (!pressed)
            pause(0.005);
    }
    // Not fatal on purpose: the grab must still be released and the button let go below, or later
    // clicks would be disturbed.
    EXPECT_TRUE(pressed) << "the press did not come to the test's grab";
    // The server ignores requests stamped earlier than the last focus change or grab, so the
    // press's own time is used throughout.
    const Time when = pressed ? press.xbutton.time : CurrentTime;
    XSetInputFocus(connection, window, RevertToParent, when);
    nameActiveWindow(connection, window);
    // A manager has its own work to do (its frame drawn anew) before it lets
    // the press go on: the game sees the keyboard back before the press.
    XSync(connection, False);
    pause(0.1);
    // Lets the frozen press go on as if there had been no grab, so it now reaches the game. The
    // grab is removed only afterwards, or else the next press would be held again.
    XAllowEvents(connection, ReplayPointer, when);
    XUngrabButton(connection, Button1, AnyModifier, window);
    XSync(connection, False);
    xdotool({"mouseup", "1"});
}

// With --sync xdotool returns only once the window has really been unmapped, or mapped in the one
// below.
void GameTest::hideWindow() { xdotool({"windowunmap", "--sync", std::to_string(window)}); }
void GameTest::showWindow() { xdotool({"windowmap", "--sync", std::to_string(window)}); }

bool GameTest::waitForPointerGrab(bool grabbed, double seconds) {
    Display* connection = display->x();
    const auto deadline = deadlineIn(seconds);
    do {
        // Confined to the root window: a grab asked for without confinement
        // while another client's confined grab is active, though refused,
        // makes the X server let the pointer out of that confinement.
        const Window root = DefaultRootWindow(connection);
        // The server cannot be asked who holds the pointer, so a grab is tried: AlreadyGrabbed
        // means that another client has it.
        const int status =
            XGrabPointer(connection, root, False, 0, GrabModeAsync, GrabModeAsync, root, None, CurrentTime);
        // A grab that succeeded is given back at once, since it would keep the game from taking
        // the pointer itself.
        if (status == GrabSuccess)
            XUngrabPointer(connection, CurrentTime);
        XSync(connection, False);
        // Any other refusal counts as not grabbed.
        if ((status == AlreadyGrabbed) == grabbed)
            return true;
        pause(0.02);
    } while (Clock::now() < deadline && game && game->running());
    return false;
}

bool GameTest::setKeyRepeat(int delayMs, int intervalMs) {
    Display* connection = display->x();
    // Sets the rate for the whole keyboard, unlike the form that takes a key. It is read back, so
    // true means that the server has taken both values as given.
    if (!XkbSetAutoRepeatRate(connection, XkbUseCoreKbd, unsigned(delayMs), unsigned(intervalMs)))
        return false;
    unsigned delay = 0, interval = 0;
    return XkbGetAutoRepeatRate(connection, XkbUseCoreKbd, &delay, &interval) && delay == unsigned(delayMs) &&
           interval == unsigned(intervalMs);
}

void GameTest::moveWindow(int x, int y) {
    xdotool({"windowmove", std::to_string(window), std::to_string(x), std::to_string(y)});
    Display* connection = display->x();
    const auto deadline = deadlineIn(30);
    // The position is asked of the server until it fits, as a manager may move the window later
    // than xdotool returns. x and y are those of the game's own area, not of a frame around it.
    for (;;) {
        Window child;
        int atX = 0, atY = 0;
        XTranslateCoordinates(connection, window, DefaultRootWindow(connection), 0, 0, &atX, &atY, &child);
        if (atX == x && atY == y)
            return;
        ASSERT_LT(Clock::now(), deadline) << "the window did not move to " << x << "," << y;
        pause(0.01);
    }
}

// The pointer coming back to the centre shows that mouse look is active, before a test relies on
// exact steps.
void GameTest::primeLook() { ASSERT_TRUE(lookStep(7, 7)) << "the pointer is not captured for mouse look"; }

void GameTest::look(int dx, int dy, int steps) {
    // Each step waits for the pointer's return before the next is sent, so steps do not merge. The
    // first one not taken ends the loop.
    for (int i = 0; i < steps; ++i)
        ASSERT_TRUE(lookStep(dx, dy)) << "mouse look step " << i << " was not taken";
}

void GameTest::pressStart() {
    // As a player clicks: the game has taken the press before the button comes up.
    moveTo(400, windowHeight - 350);
    xdotool({"mousedown", "1"});
    waitForPicture("after Start", [](const Picture& p) { return !titleShownIn(p); });
    // Reached even if the wait failed, so the button does not stay down.
    xdotool({"mouseup", "1"});
}

Picture GameTest::waitUntilLanded() {
    // Standing on the floor and looking level, the far edge of the floor lies
    // about 12 rows below the centre; higher up it lies much lower.
    const Rect belowHorizon{380, 318, 40, 12};
    waitForPicture("landing", [&](const Picture& p) { return p.count(belowHorizon, isSky) == 0; });
    // Then the last short steps of the fall.
    return waitForStill("landed");
}

Picture GameTest::waitForStill(const std::string& label) {
    // Still = the same picture three times over half a second: a slow frame
    // alone does not pass for it.
    const auto deadline = deadlineIn(60);
    // With pictures A, B, B, B the count goes 0, 1, 2 and the last B is returned. An empty picture
    // sets the count back to 0.
    Picture previous = shot(label);
    int unchanged = 0;
    for (;;) {
        pause(0.25);
        if (HasFatalFailure() || stalled)
            return previous;
        if (!game || !game->running()) {
            ADD_FAILURE() << "the game is not running while waiting for a still picture: " << label;
            return {};
        }
        Picture now = shot(label);
        unchanged = !now.empty() && now.difference(previous) == 0 ? unchanged + 1 : 0;
        if (unchanged == 2)
            return now;
        if (Clock::now() >= deadline) {
            ADD_FAILURE() << "the picture never came to rest: " << label;
            stalled = true;
            return now;
        }
        previous = now;
    }
}

Picture GameTest::lookStraightDown() {
    look(0, 100, 10); // 100 degrees: the pitch stops just short of straight down
    return waitForStill("looking down");
}

Picture GameTest::clickAndSeeChange(int button) {
    // Taken before the click, so that even an immediate change is seen.
    const Picture before = shot("before click");
    clickInPlace(button);
    return waitForChange("after click", before, before.whole());
}

Picture GameTest::openMenu() {
    // menuShownIn compares with this view, so nothing may move the camera between the shot and the
    // key.
    const Picture playing = shot("before menu");
    tapKey("Escape");
    return waitForPicture("menu", [&](const Picture& p) { return menuShownIn(p, playing); });
}

Picture GameTest::openInventory() {
    tapKey("e");
    return waitForPicture("inventory", inventoryShownIn);
}

void GameTest::closeInventory() {
    tapKey("e");
    waitForPicture("inventory closed", [](const Picture& p) { return !inventoryShownIn(p); });
    // Makes sure that the game has taken the pointer back, so the caller can go straight on with
    // look.
    primeLook();
}

void GameTest::chooseBlock(int i) {
    const Picture open = openInventory();
    // The rows are 45 apart, counted from the top: i = 0 clicks at GL height 460, i = 1 at 415.
    clickGL(225, 50 + 390 - 45 * i + 20);
    // The label must differ from the one before the click, so `i` has to be another block than the
    // one already chosen; the same one would run into the timeout.
    waitForChange("selection", open, selectionLabel());
    closeInventory();
}

std::string GameTest::saveFromMenu() {
    openMenu();
    // An older message must be gone first, since this picture is the reference for the band both
    // when the answer appears and when it has faded.
    const Picture menu =
        waitForPicture("no message before saving", [](const Picture& p) { return !messageShownIn(p); });
    // Marked before the click, so that the answer to an earlier save is not taken for this one's.
    const std::size_t mark = game->lineCount();
    clickGL(400, 200);
    // An empty string means that neither answer came within the minute or before the console
    // closed; the picture checks are then left out.
    const std::string answer =
        game->waitForOneOf({"World saved successfully!", "Failed to save the world."}, 60, mark).value_or("");
    if (!answer.empty()) {
        saveMessage = waitForChange("save message", menu, messageBand());
        EXPECT_TRUE(messageShownIn(saveMessage)) << "the save's answer is not in the band's top place";
        waitForPicture("save message gone", [&](const Picture& p) { return p.sameAs(menu, messageBand()); });
    }
    return answer;
}

std::vector<std::string> GameTest::strayFiles() const {
    std::vector<std::string> names;
    // The img link is the fixture's own, made in SetUp. The names are sorted because a directory
    // is listed in no fixed order.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename() != "img")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void GameTest::keepForReadme(const Picture& picture, const std::string& name) {
    const char* folder = std::getenv("CUBESHORE_SCREENSHOT_DIR");
    // Without the variable, or with an empty one, nothing is written and the test goes on as
    // usual.
    if (!folder || !*folder)
        return;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(picture.savePPM(std::string(folder) + "/" + name)) << "could not write " << name;
}

} // namespace e2e

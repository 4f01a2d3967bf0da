// Quitting, measured on the whole process: the real game in a real window on
// a private Xvfb, with a window manager (openbox) or none, asked to quit by
// "End", by the close button, or by SIGTERM, on the title screen with
// nothing to write or in play right after an edit that only the final write
// keeps. Each request is timed to the moment the process has ended (the
// benchmark's time) and to the moment its window is gone (window_ms). Beside
// them, the final recovery write on its own, in the same kind of folder.
//
//   cubeshore_quit_bench [Google Benchmark flags]
//
// Input goes through XTest, from this process, so that the time starts when
// the request is sent.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "e2e/harness.h"
#include "support/temp_dir.h"
#include "world/map_file.h"
#include "world/world.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
using e2e::Picture;
using e2e::Rect;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }
void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

enum class Request { end, close, sigterm };
enum class Manager { none, openbox };

// One X server (and manager) for all the games of a benchmark.
struct Desktop {
    explicit Desktop(Manager manager) {
        if (manager == Manager::openbox)
            windowManager = std::make_unique<e2e::WindowManager>(display);
    }
    bool ok() const { return display.ok() && (!windowManager || windowManager->ok()); }
    e2e::VirtualDisplay display;
    std::unique_ptr<e2e::WindowManager> windowManager;
};

class Game {
public:
    explicit Game(Desktop& on) : desktop(on), x(on.display.x()) {
        std::filesystem::create_directory_symlink(std::string(CUBESHORE_SOURCE_DIR) + "/img", folder.file("img"));
        process = std::make_unique<e2e::GameProcess>(CUBESHORE_GAME_BINARY, folder.path(), desktop.display.name());
    }

    // Waits for the window and the title screen; false when they never came.
    bool onTitle() {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!(window = e2e::findGameWindow(x)) && Clock::now() < deadline)
            pause(0.02);
        if (!window)
            return false;
        if (!desktop.windowManager)
            XMoveWindow(x, window, 0, 0); // fully on the screen, as a manager places it
        XSelectInput(x, window, StructureNotifyMask);
        return waitFor([](const Picture& p) { return e2e::titleShownIn(p); });
    }

    // "Start", a look down at the floor, a block broken, then the pause menu
    // (the pointer is free there, for the close button): the change is kept by
    // no copy yet, only the final write will keep it.
    bool editedAndPaused() {
        const Picture title = picture();
        clickAt(400, 250);
        if (!waitFor([&](const Picture& p) { return p.difference(title) > 0 && !e2e::titleShownIn(p); }))
            return false;
        waitForStill();
        for (int i = 0; i < 10; ++i) {
            XTestFakeRelativeMotionEvent(x, 0, 40, CurrentTime);
            XFlush(x);
            pause(0.03);
        }
        const Picture down = waitForStill();
        click();
        if (!waitFor([&](const Picture& p) { return p.difference(down) > 0; }))
            return false;
        key(XK_Escape);
        waitForStill();
        struct stat info {};
        return ::stat(folder.file("map.unsaved.bmp").c_str(), &info) != 0; // not written yet
    }

    struct Times {
        double processEnded = -1, windowGone = -1;
        int status = -1;
    };
    Times quit(Request request) {
        Times times;
        const int ended = int(::syscall(SYS_pidfd_open, process->id(), 0));
        // The pointer goes to the button first; the time starts with the press.
        if (request == Request::end)
            moveTo(onScreen(400, 450)); // "End"
        if (request == Request::close && desktop.windowManager)
            pointAtCloseButton();
        const Clock::time_point start = Clock::now();
        switch (request) {
        case Request::end:
            click();
            break;
        case Request::close:
            if (desktop.windowManager)
                click();
            else
                e2e::askToClose(x, window); // what a manager sends for its close button
            break;
        case Request::sigterm:
            process->sendSignal(SIGTERM);
            break;
        }
        while ((times.processEnded < 0 || times.windowGone < 0) && secondsSince(start) < 30) {
            while (times.windowGone < 0 && XPending(x) > 0) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type == DestroyNotify && event.xdestroywindow.window == window)
                    times.windowGone = secondsSince(start);
            }
            pollfd watched[2] = {{ended, POLLIN, 0}, {ConnectionNumber(x), POLLIN, 0}};
            ::poll(watched, 2, 100);
            if (times.processEnded < 0 && (watched[0].revents & POLLIN))
                times.processEnded = secondsSince(start);
        }
        ::close(ended);
        times.status = process->waitForExit(30).value_or(-1);
        return times;
    }

    bool copyWritten() const {
        struct stat info {};
        return ::stat(folder.file("map.unsaved.bmp").c_str(), &info) == 0;
    }

private:
    Picture picture() { return e2e::windowPixels(x, window, {0, 0, e2e::windowWidth, e2e::windowHeight}); }
    bool waitFor(const std::function<bool(const Picture&)>& test) {
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        for (;;) {
            const Picture p = picture();
            if (!p.empty() && test(p))
                return true;
            if (Clock::now() > deadline || !process->running())
                return false;
            pause(0.02);
        }
    }
    Picture waitForStill() {
        Picture previous = picture();
        for (int same = 0; same < 2;) {
            pause(0.1);
            const Picture now = picture();
            same = now.difference(previous) == 0 ? same + 1 : 0;
            previous = now;
        }
        return previous;
    }
    std::pair<int, int> onScreen(int atX, int atY) {
        Window child;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), atX, atY, &rootX, &rootY, &child);
        return {rootX, rootY};
    }
    void moveTo(std::pair<int, int> at) {
        XTestFakeMotionEvent(x, -1, at.first, at.second, CurrentTime);
        XSync(x, False);
    }
    void click() {
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XFlush(x);
    }
    // Window pixels, top-left origin.
    void clickAt(int atX, int atY) {
        moveTo(onScreen(atX, atY));
        pause(0.05);
        click();
    }
    void key(KeySym keysym) {
        const KeyCode code = XKeysymToKeycode(x, keysym);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        XFlush(x);
    }
    // The pointer put on openbox's close button.
    void pointAtCloseButton() {
        if (const auto button = e2e::onTitleBar(x, window, 11))
            moveTo(*button);
        pause(0.1); // the manager sees the pointer enter the button
    }

    Desktop& desktop;
    Display* x;
    TempDir folder;
    std::unique_ptr<e2e::GameProcess> process;
    Window window = 0;
};

void quitting(benchmark::State& state, Manager manager, Request request, bool unsaved) {
    Desktop desktop(manager);
    if (!desktop.ok()) {
        state.SkipWithError("no Xvfb or no openbox");
        return;
    }
    double windowGone = 0;
    for (auto _ : state) {
        Game game(desktop);
        if (!game.onTitle() || (unsaved && !game.editedAndPaused())) {
            state.SkipWithError("the game did not come to the state to quit from");
            return;
        }
        const Game::Times times = game.quit(request);
        const int expected = request == Request::sigterm ? 128 + SIGTERM : 0;
        if (times.processEnded < 0 || times.status != expected || game.copyWritten() != unsaved) {
            state.SkipWithError("the game did not end as it should");
            return;
        }
        state.SetIterationTime(times.processEnded);
        windowGone += times.windowGone;
    }
    state.counters["window_ms"] = benchmark::Counter(windowGone * 1000, benchmark::Counter::kAvgIterations);
}

// The final write on its own, as the game makes it when it ends with a
// change to keep: the cells gathered from the world's chunks, then the copy
// written (temporary file, fsync, rename) in a folder like the games' above.
void finalRecoveryWrite(benchmark::State& state) {
    TempDir folder;
    World world{BlockRegistry(sequentialSlots())};
    world.generateFlatWorld();
    for (auto _ : state) {
        MapCells cells;
        world.copyCells(cells);
        if (!writeMapFile(folder.file("map.unsaved.bmp"), cells))
            state.SkipWithError("the write failed");
    }
}

void registerAll() {
    const struct {
        const char* name;
        Manager manager;
    } managers[] = {{"no_manager", Manager::none}, {"openbox", Manager::openbox}};
    const struct {
        const char* name;
        Request request;
        bool unsaved;
    } cases[] = {
        {"end/nothing_to_write", Request::end, false},         {"close/nothing_to_write", Request::close, false},
        {"sigterm/nothing_to_write", Request::sigterm, false}, {"close/one_edit_to_write", Request::close, true},
        {"sigterm/one_edit_to_write", Request::sigterm, true},
    };
    for (const auto& m : managers)
        for (const auto& c : cases)
            benchmark::RegisterBenchmark((std::string("quit/") + m.name + "/" + c.name).c_str(), quitting, m.manager,
                                         c.request, c.unsaved)
                ->UseManualTime()
                ->Iterations(5)
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("write/final_recovery_write", finalRecoveryWrite)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

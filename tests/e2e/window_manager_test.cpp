// The game under a real window manager (openbox), as most players have one:
// the window's name and fixed size as the manager sees them, maximise and
// fullscreen, a size the manager imposes anyway, minimise and restore, focus
// taken by another window, moving the window, and the close button.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/harness.h"

#include <X11/Xatom.h> // after gtest: Xlib's macros clash with gtest's names
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

class ManagedWindow : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWindowManager());
    }

    void wmctrl(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {"wmctrl", "-i"};
        argv.insert(argv.end(), args.begin(), args.end());
        ASSERT_EQ(runProgram(argv, display->name()), 0) << "wmctrl " << args.front() << " failed";
    }
    // Adds or removes states of the window (wmctrl -b), e.g. "add,fullscreen".
    void changeState(const std::string& change) { wmctrl({"-r", std::to_string(window), "-b", change}); }

    std::vector<std::string> atomList(const char* property) {
        Display* x = display->x();
        std::vector<std::string> names;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(x, window, XInternAtom(x, property, False), 0, 1024, False, XA_ATOM, &type, &format,
                               &count, &left, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i) {
                char* name = XGetAtomName(x, reinterpret_cast<Atom*>(data)[i]);
                names.emplace_back(name ? name : "");
                if (name)
                    XFree(name);
            }
            XFree(data);
        }
        return names;
    }
    bool hasState(const std::string& state) {
        for (const std::string& name : atomList("_NET_WM_STATE"))
            if (name == "_NET_WM_STATE_" + state)
                return true;
        return false;
    }


    // Every request to the manager before this one has been handled once it
    // shows: the manager takes them in order. Keeps the window above others
    // or not, which changes nothing that the test looks at.
    void waitForTheManager() {
        above = !above;
        changeState(above ? "add,above" : "remove,above");
        ASSERT_TRUE(waitUntil([&] { return hasState("ABOVE") == above; })) << "the manager did not answer";
    }

    std::pair<int, int> onScreen() {
        Display* x = display->x();
        Window child;
        int atX = 0, atY = 0;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &atX, &atY, &child);
        return {atX, atY};
    }
    bool viewable() {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display->x(), window, &attributes) && attributes.map_state == IsViewable;
    }

    std::pair<int, int> onTitleBar(int fromRight) {
        const std::optional<std::pair<int, int>> at = e2e::onTitleBar(display->x(), window, fromRight);
        EXPECT_TRUE(at.has_value()) << "the window has no frame";
        return at.value_or(std::pair{0, 0});
    }

    bool above = false;

    void clickOnScreen(std::pair<int, int> at, int clicks = 1) {
        xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second)});
        xdotool({"click", "--repeat", std::to_string(clicks), "--delay", "80", "1"});
    }

    Picture playing() {
        pressStart();
        waitUntilLanded();
        primeLook();
        return shot("playing");
    }
    // Mouse look turns the view: the picture changes with a step of the pointer.
    void expectMouseLook(const std::string& when) {
        ASSERT_NO_FATAL_FAILURE(primeLook()) << when;
        const Picture before = waitForStill("before looking " + when);
        ASSERT_TRUE(lookStep(60, 0)) << "mouse look " << when << ": the pointer is not captured";
        waitForChange("looked " + when, before, before.whole());
    }
};

bool isBlack(const Rgb& c) { return c.r < 1 && c.g < 1 && c.b < 1; }

TEST_F(ManagedWindow, NamedForTheDesktopAndHeldAtItsSizeWhenMaximisedOrFullscreen) {
    ASSERT_NO_FATAL_FAILURE(launch());
    Display* x = display->x();
    XClassHint names{};
    ASSERT_TRUE(XGetClassHint(x, window, &names)) << "the window has no WM_CLASS";
    EXPECT_STREQ(names.res_name, "cubeshore");
    EXPECT_STREQ(names.res_class, "Cubeshore"); // the desktop entry's StartupWMClass
    XFree(names.res_name);
    XFree(names.res_class);
    // Told the window has one size, the manager offers no maximise.
    const std::vector<std::string> actions = atomList("_NET_WM_ALLOWED_ACTIONS");
    EXPECT_FALSE(actions.empty());
    for (const std::string& action : actions)
        EXPECT_EQ(action.find("MAXIMIZE"), std::string::npos) << action << " is offered";

    const Picture title = shot("title");
    const std::pair<int, int> place = onScreen();
    // Maximise asked for, and a double-click on the title bar: nothing changes.
    changeState("add,maximized_vert,maximized_horz");
    ASSERT_NO_FATAL_FAILURE(waitForTheManager());
    clickOnScreen(onTitleBar(400), 2);
    ASSERT_NO_FATAL_FAILURE(waitForTheManager());
    EXPECT_EQ(windowSize(), std::make_pair(800, 600));
    EXPECT_EQ(onScreen(), place);
    EXPECT_TRUE(staysLike(title, title.whole())) << "the title screen changed when maximised";

    // Fullscreen: the manager keeps the size it was told; the screens' buttons
    // work where they are drawn; leaving it, the window is as before.
    changeState("add,fullscreen");
    ASSERT_TRUE(waitUntil([&] { return hasState("FULLSCREEN"); }));
    ASSERT_NO_FATAL_FAILURE(waitForTheManager());
    EXPECT_EQ(windowSize(), std::make_pair(800, 600));
    waitForPicture("fullscreen title", [&](const Picture& p) { return p.sameAs(title, p.whole()); });
    const Picture play = playing();
    openMenu();
    clickGL(400, 350); // "Return to Title"
    waitForPicture("back on the title", titleShownIn);
    changeState("remove,fullscreen");
    ASSERT_TRUE(waitUntil([&] { return !hasState("FULLSCREEN"); }));
    ASSERT_TRUE(waitUntil([&] { return onScreen() == place; })) << "the window is not back where it was";
    EXPECT_EQ(windowSize(), std::make_pair(800, 600));
    waitForPicture("title after fullscreen", [&](const Picture& p) { return p.sameAs(title, p.whole()); });
    pressStart();
    waitForPicture("playing on", [&](const Picture& p) { return p.sameAs(play, p.whole()); });
}

// A manager that pays no heed to the size (here: the window's size hints taken
// away, then fullscreen) makes the window larger. The picture is drawn centred
// on black, the buttons answer where they are drawn, and mouse look works;
// back at 800 x 600 the picture is as it was.
TEST_F(ManagedWindow, ASizeImposedAnywayCentresThePictureAndTheButtonsAnswerWhereDrawn) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const Picture title = shot("title");
    const std::pair<int, int> place = onScreen();
    Display* x = display->x();
    XDeleteProperty(x, window, XA_WM_NORMAL_HINTS);
    XSync(x, False);
    changeState("add,fullscreen");
    ASSERT_TRUE(waitUntil([&] { return windowSize() == std::make_pair(1024, 768); }))
        << "the manager did not make the window fullscreen";

    waitForPicture("centred title", [&](const Picture& p) { return p.sameAs(title, p.whole()); });
    const Picture whole = windowShot("whole window");
    ASSERT_EQ(whole.width(), 1024);
    // Around the picture, 112 columns left and right and 84 rows above and below.
    for (const Rect& margin :
         {Rect{0, 0, 1024, 84}, Rect{0, 684, 1024, 84}, Rect{0, 84, 112, 600}, Rect{912, 84, 112, 600}})
        EXPECT_EQ(whole.count(margin, isBlack), margin.width * margin.height)
            << "not black around the picture at " << margin.x << "," << margin.y;

    // Where "End" would be in an 800 x 600 window lies the black backdrop here.
    clickAt(400 - 112, 450 - 84);
    EXPECT_TRUE(staysLike(title, title.whole())) << "a click beside the buttons did something";
    playing(); // "Start" pressed where it is drawn
    ASSERT_NO_FATAL_FAILURE(expectMouseLook("in the larger window"));
    openMenu();
    clickGL(400, 350); // "Return to Title", where it is drawn
    waitForPicture("back on the title", titleShownIn);

    changeState("remove,fullscreen");
    ASSERT_TRUE(waitUntil([&] { return windowSize() == std::make_pair(800, 600); }));
    ASSERT_TRUE(waitUntil([&] { return onScreen() == place; })) << "the window is not back where it was";
    waitForPicture("title at 800 x 600", [&](const Picture& p) { return p.sameAs(title, p.whole()); });
    EXPECT_EQ(windowShot("whole window again").difference(title), 0);
    pressStart();
    waitForChange("playing again", title, title.whole());
    ASSERT_NO_FATAL_FAILURE(expectMouseLook("back at 800 x 600"));
}

// Minimised and restored, the game comes back paused, and Esc plays on with
// mouse look; also when the game is held up meanwhile (a busy machine) and
// hears of it only once the window is back with the keyboard.
TEST_F(ManagedWindow, MinimisedAndRestoredItComesBackPausedAndMouseLookWorksAfterEsc) {
    ASSERT_NO_FATAL_FAILURE(launch());
    Picture play = playing();
    for (const bool heldUp : {false, true}) {
        SCOPED_TRACE(heldUp ? "the game held up meanwhile" : "the game running");
        if (heldUp)
            game->sendSignal(SIGSTOP);
        xdotool({"windowminimize", std::to_string(window)});
        EXPECT_TRUE(waitUntil([&] { return !viewable(); })) << "the window was not minimised";
        wmctrl({"-a", std::to_string(window)});
        EXPECT_TRUE(waitUntil([&] { return viewable(); })) << "the window was not restored";
        if (heldUp)
            game->sendSignal(SIGCONT);
        ASSERT_FALSE(HasFailure());
        waitForPicture("paused after restore", [&](const Picture& p) { return menuShownIn(p, play); });
        tapKey("Escape");
        waitForPicture("playing on", [&](const Picture& p) { return !menuShownIn(p, play); });
        ASSERT_NO_FATAL_FAILURE(expectMouseLook("after restore"));
        play = waitForStill("playing after restore");
    }
}

// Another window takes the keyboard: the game pauses. A click into that window
// and one back into the game, on "Save this World": the game has the keyboard
// again, and that click does nothing else.
TEST_F(ManagedWindow, AfterAClickIntoAnotherWindowTheClickBackIsNoButtonPress) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const Picture play = playing();
    const XWindow other = openOtherWindow(); // the manager gives a new window the focus
    const Picture paused = waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, play); });
    Display* x = display->x();
    Window child;
    int otherX = 0, otherY = 0;
    XTranslateCoordinates(x, other, DefaultRootWindow(x), 20, 20, &otherX, &otherY, &child);
    clickOnScreen({otherX, otherY});

    const std::size_t mark = game->lineCount();
    clickGL(400, 200); // back into the game, on "Save this World"
    ASSERT_TRUE(waitUntil([&] {
        Window focus;
        int revert;
        XGetInputFocus(x, &focus, &revert);
        return focus == window;
    })) << "the click did not give the game the keyboard";
    EXPECT_TRUE(staysLike(paused, paused.whole(), 1.0)) << "the pause menu changed";
    EXPECT_FALSE(game->waitForOneOf({"World saved successfully!", "Failed to save the world."}, 1.0, mark))
        << "the click that brought the keyboard back saved the world";
    EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    tapKey("Escape");
    waitForPicture("playing on", [&](const Picture& p) { return !menuShownIn(p, play); });
    ASSERT_NO_FATAL_FAILURE(expectMouseLook("after the keyboard came back"));
}

// The game's save held up in its sync for three seconds, as on a slow disk:
// strace, attached to the running game, delays every sync it asks for.
class SlowDisk {
public:
    explicit SlowDisk(pid_t game) {
        pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const std::string target = std::to_string(game);
            ::execlp("strace", "strace", "-qq", "-o", "/dev/null", "-e", "trace=fsync,fdatasync,sync_file_range", "-e",
                     "inject=fsync,fdatasync,sync_file_range:delay_enter=3000000", "-p", target.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Attached once the game's status names its tracer.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (pid > 0 && !attached && Clock::now() < deadline) {
            const std::string status = readFile("/proc/" + std::to_string(game) + "/status");
            const std::size_t at = status.find("TracerPid:");
            attached = at != std::string::npos && std::atoi(status.c_str() + at + 10) == pid;
            if (!attached)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~SlowDisk() {
        if (pid > 0) {
            ::kill(pid, SIGTERM); // strace lets the game go as it ends
            ::waitpid(pid, nullptr, 0);
        }
    }
    SlowDisk(const SlowDisk&) = delete;
    SlowDisk& operator=(const SlowDisk&) = delete;
    bool attached = false;

private:
    pid_t pid = -1;
};

// The click that brings the window back acts on nothing, whatever the game was
// doing when it came: idle, stopped across the click, or in a slow save. Every
// other click acts, however soon after the keyboard came back: after an
// activation by a tool (as Alt+Tab or a task bar does) 0.1 s and 0.5 s later,
// after a click on the title bar 0.3 s later, the second click of a double
// click that brought the window back, and a click 0.3 s after a return that a
// stopped game hears of only once the keyboard is gone again. The waits are the player's between two
// inputs; each click goes on "Save this World", whose console line tells
// whether it acted.
TEST_F(ManagedWindow, TheClickThatBringsTheWindowBackActsOnNothingAndEveryOtherClickActs) {
    ASSERT_NO_FATAL_FAILURE(launch());
    const Picture play = playing();
    const XWindow other = openOtherWindow();
    waitForPicture("paused", [&](const Picture& p) { return menuShownIn(p, play); });
    Display* x = display->x();
    const Atom activeWindow = XInternAtom(x, "_NET_ACTIVE_WINDOW", False);
    auto active = [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        Window named = None;
        if (XGetWindowProperty(x, DefaultRootWindow(x), activeWindow, 0, 1, False, XA_WINDOW, &type, &format, &count,
                               &left, &data) == Success &&
            data && count == 1)
            named = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return named;
    };
    Window child;
    int otherX = 0, otherY = 0;
    XTranslateCoordinates(x, other, DefaultRootWindow(x), 20, 20, &otherX, &otherY, &child);
    auto away = [&] {
        clickOnScreen({otherX, otherY});
        ASSERT_TRUE(waitUntil([&] { return active() == other; })) << "the other window did not become active";
    };
    const int saveX = 400, saveY = windowHeight - 200; // "Save this World", picture pixels from the top
    auto onSave = [&] {
        const auto [left, top] = pictureOrigin();
        Window frameChild;
        int atX = 0, atY = 0;
        XTranslateCoordinates(x, window, DefaultRootWindow(x), left + saveX, top + saveY, &atX, &atY, &frameChild);
        return std::pair{atX, atY};
    };
    auto sleepFor = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };

    // Clicks that bring the window back.
    enum class Doing { idle, stopped, saving };
    for (const Doing doing : {Doing::idle, Doing::stopped, Doing::saving}) {
        SCOPED_TRACE(doing == Doing::idle      ? "the game idle"
                     : doing == Doing::stopped ? "the game stopped across the click"
                                               : "the game in a slow save");
        std::optional<SlowDisk> slowDisk;
        const std::size_t mark = game->lineCount();
        if (doing == Doing::saving) {
            slowDisk.emplace(game->id());
            ASSERT_TRUE(slowDisk->attached) << "strace did not attach to the game";
            clickOnScreen(onSave()); // this one acts, and the save takes three seconds
        }
        if (doing == Doing::stopped)
            game->sendSignal(SIGSTOP);
        ASSERT_NO_FATAL_FAILURE(away());
        clickOnScreen(onSave()); // the click back
        ASSERT_TRUE(waitUntil([&] { return active() == window; })) << "the click did not bring the window back";
        if (doing == Doing::stopped)
            game->sendSignal(SIGCONT);
        std::size_t from = mark; // where a save line of the click back would be
        if (doing == Doing::saving) {
            const std::optional<std::size_t> saved = game->waitForLine("World saved successfully!", 60, mark);
            ASSERT_TRUE(saved) << "the slow save did not end";
            from = *saved + 1;
            slowDisk.reset();
        }
        EXPECT_FALSE(game->waitForOneOf({"World saved successfully!"}, 1.0, from))
            << "the click that brought the window back saved the world";
        waitForPicture("still paused", [&](const Picture& p) { return menuShownIn(p, play); });
    }

    // Clicks after the keyboard came back otherwise.
    const struct {
        const char* how;
        bool titleBar; // else a tool activates the window
        double wait;   // before the click on "Save this World"
    } returns[] = {{"activated by a tool, a click 0.1 s later", false, 0.1},
                   {"activated by a tool, a click 0.5 s later", false, 0.5},
                   {"a click on the title bar, then one 0.3 s later", true, 0.3}};
    for (const auto& r : returns) {
        SCOPED_TRACE(r.how);
        ASSERT_NO_FATAL_FAILURE(away());
        const std::size_t mark = game->lineCount();
        if (r.titleBar)
            clickOnScreen(onTitleBar(400));
        else
            wmctrl({"-a", std::to_string(window)});
        ASSERT_TRUE(waitUntil([&] { return active() == window; })) << "the window did not come back";
        sleepFor(r.wait);
        clickOnScreen(onSave());
        EXPECT_TRUE(game->waitForLine("World saved successfully!", 60, mark)) << "the click did not save the world";
    }
    SCOPED_TRACE("a double click that brings the window back");
    ASSERT_NO_FATAL_FAILURE(away());
    const std::size_t mark = game->lineCount();
    clickOnScreen(onSave(), 2);
    const std::optional<std::size_t> saved = game->waitForLine("World saved successfully!", 60, mark);
    ASSERT_TRUE(saved) << "neither click saved the world";
    EXPECT_FALSE(game->waitForOneOf({"World saved successfully!"}, 1.0, *saved + 1)) << "both clicks saved the world";

    // Stopped while the keyboard comes back by an activation, a click 0.3 s
    // later and the player away again: the game hears of it all at once, and
    // the click, made with the keyboard back, acts.
    SCOPED_TRACE("stopped across a return, a click and the keyboard gone again");
    ASSERT_NO_FATAL_FAILURE(away());
    const std::size_t beforeStop = game->lineCount();
    game->sendSignal(SIGSTOP);
    wmctrl({"-a", std::to_string(window)});
    const bool back = waitUntil([&] { return active() == window; });
    sleepFor(0.3);
    clickOnScreen(onSave());
    sleepFor(0.3);
    away();
    game->sendSignal(SIGCONT);
    ASSERT_TRUE(back) << "the window did not come back";
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(game->waitForLine("World saved successfully!", 60, beforeStop)) << "the click did not save the world";
}

TEST_F(ManagedWindow, MovedWhilePlayingItLooksAndItsButtonsAnswerAsBefore) {
    ASSERT_NO_FATAL_FAILURE(launch());
    playing();
    const std::pair<int, int> before = onScreen();
    wmctrl({"-r", std::to_string(window), "-e", "0,40,30,-1,-1"});
    ASSERT_TRUE(waitUntil([&] { return onScreen() != before; })) << "the window did not move";
    ASSERT_NO_FATAL_FAILURE(expectMouseLook("in the moved window"));
    openMenu();
    clickGL(400, 350); // "Return to Title"
    waitForPicture("back on the title", titleShownIn);
}

// The close button of the manager's frame, from the pause menu (in play the
// pointer stays in the window): the game ends, saving nothing, and the
// unsaved change is in the recovery copy.
TEST_F(ManagedWindow, TheCloseButtonEndsTheGameAndKeepsTheUnsavedChange) {
    ASSERT_NO_FATAL_FAILURE(launch());
    playing();
    lookStraightDown();
    clickAndSeeChange(1);
    openMenu();
    const std::pair<int, int> closeButton = onTitleBar(11);
    xdotool({"mousemove", std::to_string(closeButton.first), std::to_string(closeButton.second)});
    xdotool({"click", "1"});
    const std::optional<int> status = game->waitForExit(60);
    ASSERT_TRUE(status.has_value()) << "the close button did not end the game";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.unsaved.bmp"});
    EXPECT_EQ(changesFromFlatWorld(decodeMap(mapOfCopy(readFile(folder.file("map.unsaved.bmp"))))).size(), 1u);
}

} // namespace
} // namespace e2e

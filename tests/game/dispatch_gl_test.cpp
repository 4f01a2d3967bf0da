// Keys, pointer motion and clicks as the game's callbacks receive them from GLUT.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include "support/temp_dir.h"

#include "fresh_game.h"
#include "game/clicks.h"
#include "game/key_actions.h"
#include "game/loop.h"
#include "game/mouse_look.h"
#include "game/pointer_capture.h"
#include "game/recovery.h"
#include "game/step_clock.h"
#include "window/x_window.h"
#include "world/raycast.h"

#include <GL/glx.h> // last: Xlib's macros clash with the game's names
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr unsigned char esc = 27;

class Dispatch : public testing::Test {
protected:
    void SetUp() override { mouse.updateMouseState(); } // the cursor shows, as on the title screen

    // GLUT's coordinates: y grows downwards.
    void leftClick(int x, int glY) { mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, x, windowHeight - glY); }
    void pressStart() { leftClick(400, 350); }
    // A motion event as the game receives it. The warps' own events come from
    // the X server, which this test does not feed: none is on its way.
    void motion(int x, int y) {
        mouse.warpsInFlight = 0;
        mouseMove(x, y);
    }
    void key(unsigned char k) {
        keyboardFunc(k, 0, 0);
        keyboardUpFunc(k, 0, 0);
    }

    enum State { Title, Playing, Menu, Inventory };
    void expectState(State s) {
        EXPECT_EQ(titleUI.visible, s == Title);
        EXPECT_EQ(menuUI.visible, s == Menu);
        EXPECT_EQ(menuUI.clickable, s == Menu);
        EXPECT_EQ(inventoryUI.visible, s == Inventory);
        EXPECT_EQ(inventoryUI.clickable, s == Inventory);
        EXPECT_EQ(mouse.uiMode, s != Playing);
        EXPECT_EQ(glutGet(GLUT_WINDOW_CURSOR), s == Playing ? GLUT_CURSOR_NONE : GLUT_CURSOR_INHERIT);
    }

    FreshGame game;
};

TEST(KeyFolding, LettersHoldOneCodeWhateverTheModifiers) {
    struct Case {
        unsigned char key;
        unsigned code;
    };
    const Case cases[] = {{'w', 119}, {'W', 119}, {23, 119}, {1, 97},    {25, 121}, {26, 26},
                          {27, 27},   {' ', 32},  {'5', 53}, {'Z', 122}, {0, 0},    {'~', 126}};
    for (const Case& c : cases)
        EXPECT_EQ(foldKey(c.key), c.code) << int(c.key);
}

TEST_F(Dispatch, KeyReleasedWithShiftClearsThePlainLetter) {
    keyboardFunc('w', 0, 0);
    specialFunc(GLUT_KEY_SHIFT_L, 0, 0);
    EXPECT_TRUE(keyboard.getKey('w').pressed);
    EXPECT_TRUE(keyboard.getKey(keycode::leftShift).pressed);
    keyboardUpFunc('W', 0, 0);
    specialUpFunc(GLUT_KEY_SHIFT_L, 0, 0);
    EXPECT_FALSE(keyboard.getKey('w').pressed);
    EXPECT_FALSE(keyboard.getKey(keycode::leftShift).pressed);
    keyboardFunc(26, 0, 0); // Ctrl+Z is its own code
    EXPECT_TRUE(keyboard.getKey(26).pressed);
    EXPECT_FALSE(keyboard.getKey('z').pressed);
}

TEST_F(Dispatch, TitleScreenIgnoresEAndEscButNotQ) {
    key('e');
    key(esc);
    expectState(Title);
    key('Q');
    EXPECT_TRUE(player.flying);
    leftClick(100, 580); // the black backdrop beside the buttons
    expectState(Title);
    pressStart();
    expectState(Playing);
    EXPECT_TRUE(mouse.firstMove);
}

TEST_F(Dispatch, ScreensOpenAndCloseAsTheStateTableSays) {
    pressStart();
    key(esc);
    expectState(Menu);
    key('e'); // the menu stays, the pointer stays free
    expectState(Menu);
    key(esc);
    expectState(Playing);

    key('e');
    expectState(Inventory);
    key(5); // Ctrl+E closes it too
    expectState(Playing);
    key('E');
    expectState(Inventory);
    key(esc); // closes the inventory, does not open the menu
    expectState(Playing);

    key(esc);
    leftClick(400, 350); // "Return to Title"
    expectState(Title);
    pressStart();
    expectState(Playing);
}

TEST_F(Dispatch, InventoryOpensOnItsPageWithTheCurrentSelection) {
    pressStart();
    player.selectedBlock = 7;
    inventoryPage = 2;
    key('e');
    const Panel& backdrop = inventoryUI.panels.at(0);
    EXPECT_EQ(backdrop.children.back().text.content, "3 / 32");
    EXPECT_EQ(backdrop.children[backdrop.children.size() - 4].text.content, "Granite");
}

TEST_F(Dispatch, MouseLookTurnsByATenthOfADegreePerPixel) {
    pressStart();
    // The test feeds the motion events itself, the warps' own among them:
    // whatever the X server queued meanwhile (other tests move the shared
    // display's pointer) is not fed, so no warp waits on it.
    const auto fedAlone = [] { mouse.motionsAhead = 0; };
    mouse.warpsInFlight = 0;
    mouseMove(700, 100); // the first motion after a capture only records where the pointer is
    EXPECT_EQ(player.angle.yaw, 0);
    EXPECT_EQ(player.angle.pitch, 0);
    ASSERT_EQ(mouse.warpsInFlight, 1) << "the pointer was not sent home";
    const int homeX = mouse.warpX, homeY = mouse.warpY;
    EXPECT_NEAR(homeX, 400, 1);
    EXPECT_NEAR(homeY, 300, 1);
    fedAlone();
    mouseMove(homeX, homeY); // the warp's own event
    EXPECT_EQ(mouse.warpsInFlight, 0);
    EXPECT_EQ(player.angle.yaw, 0) << "the warp's own event turned the view";

    mouseMove(homeX + 10, homeY - 20);
    EXPECT_NEAR(player.angle.yaw, 1.0f / 180 * kPi, 1e-6); // yaw is rewrapped around pi in float
    EXPECT_FLOAT_EQ(player.angle.pitch, 2.0f / 180 * kPi);
    ASSERT_EQ(mouse.warpsInFlight, 1) << "the pointer was not sent home";
    fedAlone();
    // Motion that came before the warp's own event counts from the event before it.
    mouseMove(homeX + 14, homeY - 20);
    EXPECT_NEAR(player.angle.yaw, 1.4f / 180 * kPi, 1e-6);
    mouseMove(homeX, homeY); // the warp's own event
    EXPECT_NEAR(player.angle.yaw, 1.4f / 180 * kPi, 1e-6);
    EXPECT_EQ(mouse.warpsInFlight, 0);

    mouseMove(homeX, -100000);
    EXPECT_EQ(player.angle.pitch, 1.5607964f);
    fedAlone();
    mouseMove(homeX, homeY);
    mouseMove(homeX, homeY + 200000);
    EXPECT_EQ(player.angle.pitch, -1.5607964f);

    key(esc); // free pointer: motion is the screens'
    const Angle before = player.angle;
    motion(10, 10);
    EXPECT_EQ(player.angle.yaw, before.yaw);
}

TEST_F(Dispatch, AHeldKeyActsOnceWhateverItsRepeats) {
    pressStart();
    const struct {
        unsigned char key;
        const char* name;
    } keys[] = {{'e', "E"}, {'q', "Q"}, {esc, "Esc"}, {'E', "Shift+E"}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        const bool inventory = inventoryUI.visible, menu = menuUI.visible, flying = player.flying;
        keyboardFunc(k.key, 0, 0);
        const bool inventoryAfter = inventoryUI.visible, menuAfter = menuUI.visible, flyingAfter = player.flying;
        EXPECT_TRUE(inventory != inventoryAfter || menu != menuAfter || flying != flyingAfter) << "did not act";
        for (int repeat = 0; repeat < 30; ++repeat) // the server's repeats while it is held
            keyboardFunc(k.key, 0, 0);
        keyboardUpFunc(k.key, 0, 0);
        EXPECT_EQ(inventoryUI.visible, inventoryAfter);
        EXPECT_EQ(menuUI.visible, menuAfter);
        EXPECT_EQ(player.flying, flyingAfter);
        key(k.key); // and back
    }
    expectState(Playing);
}

TEST_F(Dispatch, LeftBreaksRightPlacesReleasesNothing) {
    pressStart();
    player.position = Vector(64.5f, 1, 64.5f);
    player.angle = Angle(-1, 0); // looking at the floor in front
    player.selectedBlock = 3;

    mouseClick(GLUT_LEFT_BUTTON, GLUT_UP, 400, 300);
    EXPECT_EQ(world->getBlock(64, 0, 63), 1);
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 400, 300);
    EXPECT_EQ(world->getBlock(64, 0, 63), 0);
    // Through the hole the ray meets the next floor cell; the block goes in the cell before it.
    const RaycastHit target = raycast(player, *world, reach);
    ASSERT_TRUE(target.hit);
    mouseClick(GLUT_RIGHT_BUTTON, GLUT_DOWN, 400, 300);
    EXPECT_EQ(world->getBlock(target.prevX, target.prevY, target.prevZ), 3);

    player.angle = Angle(-1.5607964f, 0); // straight down: the cell in front is the player's own
    const int before = world->getBlock(64, 1, 64);
    mouseClick(GLUT_RIGHT_BUTTON, GLUT_DOWN, 400, 300);
    EXPECT_EQ(world->getBlock(64, 1, 64), before);
    player.selectedBlock = 23; // water is not solid: it goes in anyway
    mouseClick(GLUT_RIGHT_BUTTON, GLUT_DOWN, 400, 300);
    EXPECT_EQ(world->getBlock(64, 1, 64), 23);
}

TEST_F(Dispatch, NothingIsPlacedBehindTheEyeFromInsideWater) {
    pressStart();
    // The eye (64.5, 2.5, 64.95) in water; behind it, at z = 65, a stone block
    // that the player cannot see and that the cell "in front" would name.
    player.position = Vector(64.5f, 1, 64.95f);
    player.angle = Angle(0, 0);
    world->setBlock(64, 2, 64, 23);
    world->setBlock(64, 2, 65, 3);
    for (int selected : {4, 23}) { // solid or not
        player.selectedBlock = selected;
        mouseClick(GLUT_RIGHT_BUTTON, GLUT_DOWN, 400, 300);
        EXPECT_EQ(world->getBlock(64, 2, 65), 3) << selected;
        EXPECT_EQ(world->getBlock(64, 2, 64), 23) << selected;
    }
    // The left button still breaks the water the eye is in.
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 400, 300);
    EXPECT_EQ(world->getBlock(64, 2, 64), 0);
}

// Where a window manager imposes another size, the picture is centred in the
// window and a click acts on what is drawn under it: at the place a button
// has in an 800 x 600 window, a click does nothing.
TEST_F(Dispatch, ClicksActWhereTheCentredPictureShowsTheButtons) {
    reshape(1024, 768); // the window itself stays as it is: only the clicks are read
    const int left = 112, top = 84;
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 400, 600 - 350); // where "Start" is drawn in an 800 x 600 window
    expectState(Title);                                      // the black backdrop here
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, left + 400, top + 600 - 350); // "Start" as drawn
    expectState(Playing);
    key(esc);
    expectState(Menu);
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 400, 600 - 350); // "Return to Title" at its 800 x 600 place
    expectState(Menu);
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, left + 400, top + 600 - 350);
    expectState(Title);
    reshape(800, 600);
}

// What a window manager does, from a connection of its own: which window
// has the keyboard, which it makes active (on the root window), and when.
class Manager {
public:
    Manager() : display(XOpenDisplay(nullptr)) {
        root = DefaultRootWindow(display);
        activeWindow = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        clock = XInternAtom(display, "CUBESHORE_TEST_CLOCK", False);
        other = XCreateSimpleWindow(display, root, 1200, 1000, 10, 10, 0, 0, 0);
        XMapWindow(display, other);
        XSelectInput(display, root, PropertyChangeMask);
        XSync(display, False);
    }
    ~Manager() {
        XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
        XDeleteProperty(display, root, activeWindow);
        XDeleteProperty(display, root, clock);
        XDestroyWindow(display, other);
        XCloseDisplay(display);
    }
    // Gives `window` the keyboard and names it active, as managers do, in
    // that order, once; returns the server time of the change, which is
    // later than that of the change before (a player's inputs are never
    // within the same millisecond: until the server's clock has moved on, a
    // property of the test's own is changed instead).
    Time activate(Window window) {
        while (changeProperty(clock, XA_INTEGER, 8, 1) == lastChange)
            usleep(200);
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        return lastChange = changeProperty(activeWindow, XA_WINDOW, 32, window);
    }
    // Changes `property` on the root window; the server time of the change.
    Time changeProperty(Atom property, Atom type, int format, unsigned long value) {
        const unsigned char* data = format == 8 ? &byte : reinterpret_cast<const unsigned char*>(&value);
        XChangeProperty(display, root, property, type, format, PropModeReplace, data, 1);
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != PropertyNotify || event.xproperty.atom != property);
        return event.xproperty.time;
    }
    // Gives the keyboard to `window`, as a manager does, and has the game follow it.
    void giveKeyboard(Window window) {
        XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
        XSync(display, False);
        followKeyboard(keyboardFocus());
    }
    // A press and release of the left button at (x, y) in `window`, stamped `time`.
    void click(Window window, int x, int y, Time time) {
        for (const int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton = {type, 0, True, display, window, root, None, time, x, y, 0, 0, 0, Button1, True};
            if (type == ButtonRelease)
                event.xbutton.state = Button1Mask;
            XSendEvent(display, window, False, NoEventMask, &event); // to the window's own client
        }
        XSync(display, False);
    }

    Display* display;
    Window root, other;
    Atom activeWindow, clock;
    const unsigned char byte = 0;
    Time lastChange = CurrentTime;
};

// Without a window manager that names the active window, and for a press
// the X server did not stamp (none of these is an X event), the keyboard
// tells: one while another window holds it
// acts on no screen, any other acts, however soon after the keyboard came
// back or whether a key came first.
TEST_F(Dispatch, APressWithNoServerTimeActsExactlyWhileTheGameHasTheKeyboard) {
    Manager manager;
    const Window gameWindow = Window(glXGetCurrentDrawable());
    manager.giveKeyboard(manager.other);
    pressStart();
    expectState(Title);
    manager.giveKeyboard(gameWindow);
    pressStart();
    expectState(Playing);

    manager.giveKeyboard(manager.other); // the game pauses
    expectState(Menu);
    for (int button : {GLUT_LEFT_BUTTON, GLUT_RIGHT_BUTTON}) {
        mouseClick(button, GLUT_DOWN, 400, windowHeight - 350); // over "Return to Title"
        expectState(Menu);
    }
    manager.giveKeyboard(gameWindow);
    leftClick(400, 350); // at once
    expectState(Title);
    // The pointer elsewhere, where the keyboard follows it, is no other window's.
    followKeyboard(KeyboardFocus::withThePointerElsewhere);
    pressStart();
    expectState(Playing);
    followKeyboard(KeyboardFocus::here);
}

// Under a window manager, the X server's times tell the press that made the
// game active: one at or before the activation that brought it back acts on
// no screen; one after it acts, however soon. A game held up hears of all of
// it at once, in the server's order.
TEST_F(Dispatch, ThePressThatMadeTheGameActiveActsOnNoScreenByTheServersTimes) {
    followServerTimes(); // as start-up does
    glutMouseFunc(mouseClick);
    Manager manager;
    const Window gameWindow = Window(glXGetCurrentDrawable());
    const int startX = 400, startY = windowHeight - 350;
    const struct {
        const char* order;
        long pressAfterActivation; // ms
        bool acts;
    } cases[] = {
        {"the press that made the game active, the activation heard first", 0, false},
        {"a press 0.1 s after an activation by the keyboard or the task bar", 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        resetInputDispatch();
        manager.activate(gameWindow);
        const Time away = manager.activate(manager.other);
        const Time back = manager.activate(gameWindow);
        ASSERT_GE(back, away);
        manager.click(gameWindow, startX, startY, back + c.pressAfterActivation);
        for (int turn = 0; turn < 1000 && titleUI.visible; ++turn) {
            glutMainLoopEvent();
            if (!XPending(glXGetCurrentDisplay()))
                break; // every event heard
        }
        expectState(c.acts ? Playing : Title);
        if (!titleUI.visible) {
            key(esc);
            leftClick(400, 350); // "Return to Title"
        }
        expectState(Title);
    }
    // The press that brought the game forward is heard before the activation
    // (the manager lets it go on first): before its time another window was
    // the active one.
    resetInputDispatch();
    manager.activate(gameWindow);
    const Time away = manager.activate(manager.other);
    manager.click(gameWindow, startX, startY, away + 1);
    glutMainLoopEvent();
    expectState(Title);
    const Time back = manager.activate(gameWindow);
    manager.click(gameWindow, startX, startY, back + 50);
    glutMainLoopEvent();
    expectState(Playing);
    glutMouseFunc(nullptr);
}

// In a world of stone in every cell, the player at each face of the world
// looking at it: the cell in front of the block looked at lies outside the
// world. Placing there, a solid block or water, changes no cell and is no
// edit: nothing is kept or said. Breaking the block is kept, and the copy
// written then is the world cell for cell.
TEST_F(Dispatch, PlacingAgainstEveryFaceOfTheWorldIsNoEdit) {
    TempDir dir;
    char* const home = ::getcwd(nullptr, 0);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                world->setBlock(x, y, z, 3);
    ASSERT_TRUE(world->saveToBMP(mapFileName));
    offerRecovery();
    pressStart(); // the player is lifted onto the ceiling

    const struct {
        const char* face;
        Vector position;
        Angle angle;
    } faces[] = {
        {"the ceiling", {64.5f, 128, 64.5f}, {-0.7f, 0}},
        {"the floor, from below", {64.5f, -3, 64.5f}, {1.5f, 0}},
        {"x = 0, from the west", {-2, 60, 64.5f}, {-0.1f, kHalfPi}},
        {"x = 127, from the east", {130, 60, 64.5f}, {-0.1f, -kHalfPi}},
        {"z = 0, from the north", {64.5f, 60, -2}, {-0.1f, kPi - 0.001f}},
        {"z = 127, from the south", {64.5f, 60, 130}, {-0.1f, 0}},
    };
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face);
        player.position = f.position;
        player.angle = f.angle;
        const RaycastHit target = raycast(player, *world, reach);
        ASSERT_TRUE(target.hit) << "the face is out of reach";
        EXPECT_FALSE(inWorld(target.prevX, target.prevY, target.prevZ)) << "the cell in front is in the world";
        for (int selected : {4, 23}) {
            player.selectedBlock = selected;
            mouseClick(GLUT_RIGHT_BUTTON, GLUT_DOWN, 400, 300);
        }
        EXPECT_FALSE(changesUnsaved()) << "a placement outside the world was taken for an edit";
    }
    int notStone = 0;
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                notStone += world->getBlock(x, y, z) != 3;
    EXPECT_EQ(notStone, 0);

    player.position = faces[0].position;
    player.angle = faces[0].angle;
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 400, 300);
    EXPECT_TRUE(changesUnsaved());
    writeUnsavedChangesNow();
    const MapRead copy = readMapFile("map.unsaved.bmp");
    ASSERT_EQ(copy.status, MapStatus::loaded) << copy.reason;
    MapCells cells;
    world->copyCells(cells);
    EXPECT_TRUE(copy.cells.ids == cells.ids) << "the copy is not the world";
    EXPECT_EQ(std::count(cells.ids.begin(), cells.ids.end(), 3), long(cells.ids.size()) - 1) << "one block broken";
    resetRecovery();
    EXPECT_EQ(::chdir(home), 0);
    std::free(home);
}

TEST_F(Dispatch, RightButtonDoesNothingInTheMenu) {
    pressStart();
    key(esc);
    mouseClick(GLUT_RIGHT_BUTTON, GLUT_DOWN, 400, windowHeight - 350); // over "Return to Title"
    expectState(Menu);
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 150, windowHeight - 150); // the backdrop
    expectState(Menu);
    mouseClick(GLUT_LEFT_BUTTON, GLUT_DOWN, 50, windowHeight - 50); // outside the menu
    expectState(Menu);
}

} // namespace

// The game shell: the global game objects, the screens and the GLUT callbacks.
#pragma once

#include <string>

#include "game/picture_place.h"
#include "game/x_window.h"
#include "input/input.h"
#include "player/player.h"
#include "ui/ui.h"
#include "world/world.h"

// The global state, constructed before main in this order.
extern unsigned int terrainAtlasID; // the atlas texture, 0 until it exists
extern int nowSlotNumber;           // the next free atlas slot
extern UI gameUI;                   // the crosshair overlay
extern UI inventoryUI;
extern UI menuUI;                   // the pause menu
extern UI titleUI;
extern Keyboard keyboard;
extern Mouse mouse;
extern World* world; // created at start-up once a GL context exists; never deleted
extern int inventoryPage;
extern Player player;

constexpr int windowWidth = 800, windowHeight = 600;
constexpr const char* mapFileName = "map.bmp";

// Opens the window, builds the world and registers the callbacks; the GLUT
// main loop is all that is left to run (startup.cpp).
void startUp(int& argc, char** argv);

// Screens (screens.cpp).
void UIInit();
void startGame();
void returnToTitle();
void saveWorld();
void endGame();
bool titleShown();
void showRecoverButton(bool shown);
// A screen is shown and takes clicks together, or neither.
void showScreen(UI& screen, bool shown);

// The recovery copy of unsaved changes (recovery.cpp).
// At start-up, once the world is loaded: decides where this game keeps its
// copy, finds the copies earlier games left in the folder, offers the newest
// on the title screen and names the others.
void offerRecovery();
// Has exit and the end signals (SIGTERM, SIGINT, SIGHUP) write what no copy
// holds yet, once offerRecovery has run.
void keepChangesWhenTheGameEnds();
// Forgets all of the above, after waiting for a write under way: for tests
// that start many games in one process.
void resetRecovery();
// Writes what no copy holds yet, now and on this thread, after any write
// under way, and says where the unsaved changes are: as the game does when
// it ends.
void writeUnsavedChangesNow();
// Whether the world holds changes that the map file does not: edits, or a
// recovered copy, since start-up or the last save.
bool changesUnsaved();
// For tests: how many writes of the copy idle has started on the writer's
// thread; waiting for the one under way (its outcome is still reported by
// the next idle); and where this game keeps its copy ("" before start-up).
int recoveryWritesStarted();
void waitForRecoveryWrite();
std::string recoveryCopyPath();
// "Recover": plays the copy on offer.
void recoverWorld();
// "Start" with a copy on offer: sets it aside under a name of its own.
void declineRecovery();
// The player changed cell (x, y, z), which is in the world.
void noteWorldEdited(int x, int y, int z);
// From idle: starts a write when one is due, reports finished ones, and ends
// the game after an end signal once the changes are written.
void keepUnsavedChanges();
// After "Save this World": a successful save removes the game's copy.
void recoveryAfterSave(bool saved);

// Messages at the top of the window (messages.cpp). They only show: the
// console lines are printed by the callers as before.
// A note for a few seconds, in the problem colour when `problem`.
void showMessage(const std::string& text, bool problem);
// A note on the title screen that stays until "Start".
void showStartupNote(const std::string& text);
// Start-up notes: a map file that is there but could not be loaded, and
// block pictures that could not be read.
void noteUnreadableMap(const char* path);
void noteRefusedPictures(int refused);
// Drawn last in the 2D pass, on the title screen and in play alike.
void drawMessages();

// The window's icon from the atlas's pictures (window_icon.cpp); needs the world.
void giveWindowItsIcon();

// The inventory (inventory.cpp).
void buildInventoryUI();
// Moves `step` pages when that stays within 0..maxPage, and rebuilds the
// screen; false when it would leave them. Rebuilding destroys the panels, so
// a page button's action must touch nothing of its own afterwards.
bool turnInventoryPage(int step, int maxPage);
// The mouse wheel: true for a wheel button, which turns a page while the
// inventory is open (up = back) and does nothing otherwise.
bool inventoryWheel(int button);

// The frame (frame.cpp).
void display();
// The 3D pass's perspective, with the model-view matrix selected and reset.
void loadWorldProjection();

// The loop (loop.cpp).
// Waits until input comes or the next step is due, then does idleWork.
void idle();
// Follows the keyboard focus, keeps unsaved changes and runs the steps due
// by monotonicSeconds(), asking for a frame when there is something new to
// show. Called on its own, without the wait, by code that calls the
// callbacks itself (the play fuzzer).
void idleWork();
// Records the window's size; without a window manager, asks for 800 x 600
// back (nothing else would keep it).
void reshape(int width, int height);
// Where the picture lies in the window, as the last reshape left it.
const PicturePlace& picturePlace();

// Input dispatch (input_dispatch.cpp).
unsigned foldKey(unsigned char key);
void keyboardFunc(unsigned char key, int x, int y);
void keyboardUpFunc(unsigned char key, int x, int y);
void specialFunc(int key, int x, int y);
void specialUpFunc(int key, int x, int y);
void mouseMove(int x, int y);
// Frees the pointer for a screen (cursor shown, no confinement), or captures
// it for mouse look: brought home inside the window's part on the screen at
// once and kept in the window. Needs a current GLUT window.
void freePointer(bool free);
// Called by idle with where the keyboard is: losing it releases every key
// and pauses play; getting it back takes the keys already down as held. The
// click that gives the game the keyboard back, as a window manager passes it
// on, acts on nothing: every press while another window holds the keyboard,
// and, unless one came then, the first press within a second of its return
// and before any key.
void followKeyboard(KeyboardFocus focus);
void mouseClick(int button, int state, int x, int y);
// GLUT's window status: a hidden window (minimised, on another workspace)
// cannot keep the pointer in; play confines it again once the window shows.
// Where hiding it gave the keyboard to another window, play pauses at once.
void windowStatus(int state);

// The game shell: the global game objects, the screens and the GLUT callbacks.
#pragma once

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
// A screen is shown and takes clicks together, or neither.
void showScreen(UI& screen, bool shown);

// The inventory (inventory.cpp).
void buildInventoryUI();

// The frame (frame.cpp).
void display();
// The 3D pass's perspective, with the model-view matrix selected and reset.
void loadWorldProjection();

// The loop (loop.cpp).
void idle();
void reshape(int width, int height);

// Input dispatch (input_dispatch.cpp).
unsigned foldKey(unsigned char key);
void keyboardFunc(unsigned char key, int x, int y);
void keyboardUpFunc(unsigned char key, int x, int y);
void specialFunc(int key, int x, int y);
void specialUpFunc(int key, int x, int y);
void mouseMove(int x, int y);
void mouseClick(int button, int state, int x, int y);

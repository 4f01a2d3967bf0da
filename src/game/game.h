// The game shell's global objects, which the shell's files share; each of
// those files declares its own functions in a header of its own.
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
extern UI menuUI; // the pause menu
extern UI titleUI;
extern Keyboard keyboard;
extern Mouse mouse;
extern World* world; // created at start-up once a GL context exists; never deleted
extern int inventoryPage;
extern Player player;

constexpr const char* mapFileName = "map.bmp";

// The game's global objects. Their order here is their construction order.
#include "game/game.h"

unsigned int terrainAtlasID = 0;
int nowSlotNumber = 0;
UI gameUI(true, true);
UI inventoryUI(false, false);
UI menuUI(false, false);
UI titleUI(true, true);
Keyboard keyboard;
Mouse mouse;
World* world = nullptr;
int inventoryPage = 0;
Player player;

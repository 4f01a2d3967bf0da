// Puts the game's globals back to how start-up leaves them, over a flat
// world whose pictures are placed without GL.
#pragma once

#include <memory>

#include "game/game.h"
#include "game/inventory.h"
#include "game/messages.h"
#include "game/pointer_capture.h"
#include "game/screens.h"

// The screens, their notes, the keys, the pointer's state, the player and the inventory
// as start-up leaves them, over the world `world` points to (which stays as
// it is): the title screen shown, nothing else.
inline void putGameShellBackToStart() {
    for (UI* screen : {&gameUI, &inventoryUI, &menuUI, &titleUI})
        screen->panels.clear();
    UIInit();
    gameUI.visible = gameUI.clickable = true;
    titleUI.visible = titleUI.clickable = true;
    menuUI.visible = menuUI.clickable = inventoryUI.visible = inventoryUI.clickable = false;
    keyboard = Keyboard();
    mouse = Mouse();
    player = Player();
    inventoryPage = 0;
    buildInventoryUI();
    clearMessages();
}

class FreshGame {
public:
    FreshGame() : ownWorld(std::make_unique<World>(BlockRegistry(sequentialSlots()))) {
        ownWorld->generateFlatWorld();
        world = ownWorld.get();
        putGameShellBackToStart();
        resetInputDispatch();
    }
    ~FreshGame() { world = nullptr; }
    FreshGame(const FreshGame&) = delete;
    FreshGame& operator=(const FreshGame&) = delete;

private:
    std::unique_ptr<World> ownWorld;
};

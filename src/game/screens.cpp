// The title screen, the pause menu and the crosshair overlay, and their buttons.
#include <cstdio>
#include <cstdlib>

#include "game/game.h"

namespace {

const Color clear(0, 0, 0, 0), white(1, 1, 1, 1), clearWhite(1, 1, 1, 0);
const Color magenta(1, 0, 1, 1), yellow(1, 1, 0, 1);

void freePointer(bool free) {
    mouse.uiMode = free;
    mouse.updateMouseState();
}

} // namespace

bool titleShown() { return titleUI.visible; }

void showScreen(UI& screen, bool shown) {
    screen.visible = shown;
    screen.clickable = shown;
}

void startGame() {
    showScreen(titleUI, false);
    freePointer(false);
}

void returnToTitle() {
    showScreen(titleUI, true);
    showScreen(menuUI, false);
    freePointer(true);
}

void saveWorld() {
    std::puts(world->saveToBMP(mapFileName) ? "World saved successfully!" : "Failed to save the world.");
    std::fflush(stdout);
}

void endGame() { std::exit(0); }

void UIInit() {
    //                   visible clickable  x    y   w    h    fill                    border
    gameUI.panels.push_back(Panel(true, false, 0, 0, 800, 600, clear, clearWhite,
                                  Text(true, "+", Color(0, 0, 0, 0.75f))));

    menuUI.panels.push_back(Panel(true, true, 100, 100, 600, 400, Color(0, 0, 0, 0.5f), white, Text::none()));
    menuUI.panels.push_back(Panel(true, true, 300, 300, 200, 100, Color(1, 0, 0, 0.25f), clearWhite,
                                  Text(true, "Return to Title", yellow), returnToTitle));
    menuUI.panels.push_back(Panel(true, true, 300, 150, 200, 100, Color(1, 0, 0, 0.25f), clearWhite,
                                  Text(true, "Save this World", yellow), saveWorld));

    titleUI.panels.push_back(Panel(true, true, 0, 0, 800, 600, Color(0, 0, 0, 1), clearWhite, Text::none()));
    titleUI.panels.push_back(
        Panel(true, true, 300, 450, 200, 100, clear, clearWhite, Text(true, "Cubeshore", magenta)));
    titleUI.panels.push_back(
        Panel(true, true, 300, 300, 200, 100, white, white, Text(true, "Start", magenta), startGame));
    titleUI.panels.push_back(
        Panel(true, true, 300, 100, 200, 100, white, white, Text(true, "End", magenta), endGame));
}

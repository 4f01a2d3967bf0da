#include "game/key_actions.h"

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/inventory.h"
#include "game/pointer_capture.h"
#include "game/screens.h"

namespace {

constexpr unsigned char escapeKey = 27;

bool isKey(unsigned char key, char letter) {
    return key == letter || key == letter - 'a' + 'A' || key == letter - 'a' + 1; // plain, Shift, Ctrl
}

void toggleInventory() {
    if (titleShown())
        return;
    // While the pause menu is open, E changes nothing and leaves the pointer free for the menu.
    if (menuUI.visible)
        return;
    if (!inventoryUI.visible)
        buildInventoryUI(); // open on the current page and selection
    showScreen(inventoryUI, !inventoryUI.visible);
    freePointer(inventoryUI.visible);
}

} // namespace

void togglePauseMenu() {
    if (titleShown())
        return;
    // Esc with the inventory open only closes the inventory.
    if (!inventoryUI.visible)
        showScreen(menuUI, !menuUI.visible);
    showScreen(inventoryUI, false);
    freePointer(menuUI.visible);
}

unsigned foldKey(unsigned char key) {
    if (key >= 1 && key <= 25)
        return key + 96u; // Ctrl+letter
    if (key >= 'A' && key <= 'Z')
        return key + 32u;
    return key;
}

void keyboardFunc(unsigned char key, int, int) {
    const unsigned code = foldKey(key);
    if (keyboard.getKey(code).pressed)
        return; // a held key's repeat: a key acts once however long it is held
    keyboard.keyPressed(code);
    if (isKey(key, 'e'))
        toggleInventory();
    else if (isKey(key, 'q'))
        player.flying = !player.flying;
    else if (key == escapeKey)
        togglePauseMenu();
    glutPostRedisplay();
}

void keyboardUpFunc(unsigned char key, int, int) {
    keyboard.keyReleased(foldKey(key));
    glutPostRedisplay();
}

void specialFunc(int key, int, int) {
    keyboard.keyPressed(specialKeyBase + unsigned(key));
    glutPostRedisplay();
}

void specialUpFunc(int key, int, int) {
    keyboard.keyReleased(specialKeyBase + unsigned(key));
    glutPostRedisplay();
}

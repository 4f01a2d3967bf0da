#include "game/clicks.h"

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/inventory.h"
#include "game/loop.h"
#include "game/picture_place.h"
#include "game/pointer_capture.h"
#include "game/recovery.h"
#include "game/screens.h"
#include "world/raycast.h"

namespace {

// Offers a click to the open screens, topmost first.
bool clickScreens(int x, int y) {
    for (UI* screen : {&menuUI, &inventoryUI, &gameUI})
        if (screen->visible && screen->handleMouseClick(x, y))
            return true;
    return false;
}

void placeOrBreak(int button) {
    const RaycastHit target = raycast(player, *world, reach);
    if (!target.hit)
        return;
    if (button == GLUT_RIGHT_BUTTON) {
        if (!target.prevAhead)
            return; // never into a cell behind the eye
        // Against the world's ceiling or sides the cell in front lies outside
        // the world: there is nothing to place into.
        if (!inWorld(target.prevX, target.prevY, target.prevZ))
            return;
        const int id = player.selectedBlock;
        if (world->registry.get(id).solid) {
            const Box cell = Box::cell(target.prevX, target.prevY, target.prevZ);
            const Box body = player.box.move(player.position.x, player.position.y, player.position.z);
            if (cell.intersects(body))
                return; // a solid block never goes where the player stands
        }
        changeCell(target.prevX, target.prevY, target.prevZ, id);
    } else if (button == GLUT_LEFT_BUTTON) {
        changeCell(target.x, target.y, target.z, 0);
    }
}

} // namespace

void mouseClick(int button, int state, int windowX, int windowY) {
    const auto [x, y] = pictureAt(picturePlace(), windowX, windowY);
    if (state != GLUT_DOWN || isFocusClick(button))
        return;
    if (inventoryWheel(button)) {
        glutPostRedisplay();
        return;
    }
    if (mouse.uiMode) {
        if (button != GLUT_LEFT_BUTTON)
            return;
        for (UI* screen : {&menuUI, &inventoryUI, &titleUI})
            if (screen->visible && screen->handleMouseClick(x, y))
                break;
        glutPostRedisplay(); // the clicked screen may have changed
        return;
    }
    const bool taken = titleShown() ? titleUI.handleMouseClick(x, y) : clickScreens(x, y);
    if (taken) {
        glutPostRedisplay();
        return;
    }
    placeOrBreak(button);
    glutPostRedisplay();
}

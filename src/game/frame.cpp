// One frame: the sky, the world seen from the player's eye, then the screens on top.
#include <GL/freeglut.h>

#include "game/frame.h"
#include "game/game.h"
#include "game/loop.h"
#include "game/messages.h"
#include "game/picture_place.h"
#include "game/screens.h"
#include "math/box.h"
#include "window/x_window.h"
#include "world/raycast.h"

namespace {

// The black wire cube around the block the player looks at, if any.
void drawTargetOutline() {
    const RaycastHit target = raycast(player, *world, reach);
    if (!target.hit)
        return;
    glPushMatrix();
    const Vector centre = Box::cell(target.x, target.y, target.z).center();
    glTranslatef(centre.x, centre.y, centre.z);
    glColor3f(0, 0, 0);
    glutWireCube(1.02);
    glPopMatrix();
}

void draw3DPass() {
    player.applyCamera();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    world->display(terrainAtlasID);
    glDisable(GL_TEXTURE_2D);
    drawTargetOutline();
}

void drawScreens() {
    if (titleShown()) {
        titleUI.display();
    } else {
        gameUI.display();
        inventoryUI.display();
        menuUI.display();
    }
    drawMessages();
}

void draw2DPass() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, windowWidth, 0, windowHeight);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawScreens();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace

void loadWorldProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect is that of the fixed window size, whatever the real window does.
    gluPerspective(60, double(windowWidth) / windowHeight, 0.1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void display() {
    // The picture's place in the window; in a window of another size the rest
    // is black and nothing draws outside the picture. Both passes draw in
    // the picture's 800 x 600 units, scaled down with it in a small window.
    beginFrame();
    const PicturePlace& place = picturePlace();
    glViewport(place.left, place.bottom, place.drawnWidth, place.drawnHeight);
    if (!place.fillsWindow()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(place.left, place.bottom, place.drawnWidth, place.drawnHeight);
        glEnable(GL_SCISSOR_TEST);
    }
    glClearColor(0.53f, 0.81f, 0.92f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    loadWorldProjection();
    if (!titleShown())
        draw3DPass();
    draw2DPass();
    glDisable(GL_SCISSOR_TEST);
    glutSwapBuffers();
    endFrame();
    frameDrawn();
}

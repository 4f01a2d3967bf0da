#include "input/input.h"

#include <GL/freeglut.h>

void Keyboard::keyPressed(unsigned code) {
    if (code < keys.size())
        keys[code].keyPressed();
}

void Keyboard::keyReleased(unsigned code) {
    if (code < keys.size())
        keys[code].keyReleased();
}

void Keyboard::releaseAll() {
    for (Key& key : keys)
        key.keyReleased();
}

Key& Keyboard::getKey(unsigned code) {
    static Key dummyKey;
    return code < keys.size() ? keys[code] : dummyKey;
}

void Mouse::updateMouseState() {
    if (uiMode) {
        glutSetCursor(GLUT_CURSOR_INHERIT);
    } else {
        glutSetCursor(GLUT_CURSOR_NONE);
        firstMove = true;
        warpsInFlight = 0; // an echo still on its way only records the position
        motionsAhead = 0;
    }
}

PointerTravel Mouse::motionTo(int x, int y) {
    bool echo = false;
    if (warpsInFlight > 0) {
        if (motionsAhead > 0)
            --motionsAhead; // made before the warp
        else if (!firstMove && lastX == warpX && lastY == warpY)
            --warpsInFlight; // the pointer stood there already: the warp made no event
        else if (x == warpX && y == warpY)
            echo = true;
    }
    PointerTravel travel;
    if (echo) {
        --warpsInFlight; // a first move is still to come
    } else {
        if (!firstMove)
            travel = {x - lastX, y - lastY};
        firstMove = false;
    }
    lastX = x;
    lastY = y;
    return travel;
}

bool Mouse::wantsWarp(int homeX, int homeY) const { return warpsInFlight == 0 && (lastX != homeX || lastY != homeY); }

void Mouse::warped(int x, int y, int ahead) {
    ++warpsInFlight;
    warpX = x;
    warpY = y;
    motionsAhead = ahead;
}

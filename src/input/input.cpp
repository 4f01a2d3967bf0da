#include "input/input.h"

#include <cstdlib>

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
    }
}

PointerTravel Mouse::motionTo(int x, int y) {
    PointerTravel travel;
    if (warpsInFlight > 0 && x == warpX && y == warpY) {
        --warpsInFlight; // the warp's own event: a first move is still to come
    } else {
        if (!firstMove)
            travel = {x - lastX, y - lastY};
        firstMove = false;
    }
    lastX = x;
    lastY = y;
    return travel;
}

bool Mouse::wantsWarp(int homeX, int homeY, int reachX, int reachY) const {
    if (lastX == homeX && lastY == homeY)
        return false;
    return warpsInFlight == 0 || std::abs(lastX - homeX) > reachX || std::abs(lastY - homeY) > reachY;
}

void Mouse::warped(int x, int y) {
    ++warpsInFlight;
    warpX = x;
    warpY = y;
}

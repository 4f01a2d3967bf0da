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
    }
}

// Which keys are held, and whether the pointer is free for the screens or captured for mouse look.
#pragma once

#include <vector>

struct Key {
    bool pressed = false;
    void keyPressed() { pressed = true; }
    void keyReleased() { pressed = false; }
};

// Key codes: 0..255 are characters (letters folded to lower case by the
// input dispatcher), 256 + n is GLUT special key n.
constexpr unsigned keyCodeCount = 512;
constexpr unsigned specialKeyBase = 256;

namespace keycode {
constexpr unsigned forward = 'w', back = 's', left = 'a', right = 'd', jump = ' ';
constexpr unsigned leftShift = specialKeyBase + 112; // GLUT_KEY_SHIFT_L
} // namespace keycode

struct Keyboard {
    std::vector<Key> keys;

    Keyboard() : keys(keyCodeCount) {}
    // Codes of 512 and above are ignored.
    void keyPressed(unsigned code);
    void keyReleased(unsigned code);
    // A released key that nothing presses stands in for codes out of range.
    Key& getKey(unsigned code);
};

struct Mouse {
    int lastX = 0, lastY = 0;   // last used pointer position, GLUT's y (downwards)
    bool ignoreNextMove = false; // the next motion is the echo of our own warp
    bool firstMove = true;       // the next motion only records the position
    bool uiMode = true;          // pointer free for the screens (cursor shown)

    // Applies uiMode to the cursor; entering look mode sets firstMove.
    // Needs a current GLUT window.
    void updateMouseState();
};

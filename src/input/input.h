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
    // When the window loses the keyboard, no key release will reach it.
    void releaseAll();
};

// How far the pointer moved between two motion events, in window pixels
// (GLUT's y, downwards).
struct PointerTravel {
    int dx = 0, dy = 0;
};

// Mouse look measures each motion event from the position of the one before,
// so that events queued behind one another all count, and puts the pointer
// back at a home point after it moved; the motion event of that warp does not
// count. It comes after the motion events known to be queued ahead of it, at
// the warp's point; and not at all when the pointer stood there already.
struct Mouse {
    int lastX = 0, lastY = 0; // pointer position of the last motion event
    bool firstMove = true;    // the next motion, not a warp's own event, only records the position
    bool uiMode = true;       // pointer free for the screens (cursor shown)
    int warpsInFlight = 0;    // warps whose own motion event has not arrived yet
    int warpX = 0, warpY = 0; // where the last warp puts the pointer
    int motionsAhead = 0;     // motion events known to come before the last warp's own

    // Applies uiMode to the cursor; entering look mode sets firstMove.
    // Needs a current GLUT window.
    void updateMouseState();

    // The travel that the motion event at (x, y) reports.
    PointerTravel motionTo(int x, int y);
    // Whether the pointer should be warped home now: it is away from home and
    // no warp is on its way.
    bool wantsWarp(int homeX, int homeY) const;
    // Call when the pointer is warped to (x, y), with the number of motion
    // events made before the warp and not yet handled (when not known, 0: an
    // event elsewhere than at (x, y) is then taken as made before the warp).
    void warped(int x, int y, int motionsAhead = 0);
};

// What freeglut does not tell the game about its X window: input waiting on the connection, the keyboard focus and the window's part on the screen.
#pragma once

// Has the X server send a held key's repeats as presses only, with no
// release between them. Needs the game window to exist.
void keepRepeatsFromReleasingKeys();

// Returns when an X event is waiting or after `seconds`, whichever is first.
void waitForInput(double seconds);

// Whether key events reach the game window: it holds the keyboard focus, or
// the focus follows the pointer and the pointer is over the window.
bool windowHasKeyboard();

// The part of the window that lies on the screen, in window pixels (y
// downwards), from (left, top) up to but not including (right, bottom).
// The X server keeps the pointer on the screen: a warp outside this part
// would land elsewhere.
struct ScreenPart {
    int left = 0, top = 0, right = 0, bottom = 0;
    int windowX = 0, windowY = 0; // the window's corner on the screen
};
ScreenPart windowOnScreen();

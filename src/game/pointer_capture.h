// Where the pointer and the keyboard are: the pointer freed for a screen or
// captured for mouse look, play paused when the keyboard goes, and the click
// that brings it back left alone (input/focus_click.h).
#pragma once

#include "window/x_window.h"

// Frees the pointer for a screen (cursor shown, no confinement), or captures
// it for mouse look: brought home inside the window's part on the screen at
// once and kept in the window. Needs a current GLUT window.
void freePointer(bool free);
// Called by idle with where the keyboard is: losing it releases every key
// and pauses play; getting it back takes the keys already down as held.
void followKeyboard(KeyboardFocus focus);
// GLUT's window status: a hidden window (minimised, on another workspace)
// cannot keep the pointer in; play confines it again once the window shows.
// Where hiding it gave the keyboard to another window, play pauses at once.
void windowStatus(int state);
// Called by idle: the window hidden or shown as it really is (windowHidden),
// where GLUT tells nothing (a manager that unmaps only its frame, or names
// the window hidden), taken as GLUT's window status would be.
void followWindowShown();

// The window's size changed: play takes the pointer into it again at the
// next idle, since the server may have let it go.
void windowReshaped();
// Whether a press of GLUT button `button` is the click that gave the game
// the keyboard back, which acts on nothing (input/focus_click.h).
bool isFocusClick(int button);

// Home is the middle of the window's part on the screen: the X server
// would move a warp to a point off the screen, and its event would then look
// like motion. Keeping the pointer near home also keeps it in the window,
// with room to move before the screen's edge stops it. False when no part of
// the window is on the screen.
bool homeOf(const ScreenPart& part, int& homeX, int& homeY);

// Puts the pointer's, the keyboard's and mouse look's state back to how
// start-up leaves it: for tests that play many games in one process.
void resetInputDispatch();

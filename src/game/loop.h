// The idle and reshape callbacks: the player's steps and the window's size.
#pragma once

#include "game/picture_place.h"

struct Player;

// Waits until input comes or the next step is due, then does idleWork.
void idle();
// Follows the keyboard focus, keeps unsaved changes and runs the steps due
// by monotonicSeconds(), asking for a frame when there is something new to
// show. Called on its own, without the wait, by code that calls the
// callbacks itself (the play fuzzer).
void idleWork();
// Records the window's size; without a window manager, asks for 800 x 600
// back (nothing else would keep it).
void reshape(int width, int height);
// Called by display after each frame: idle draws the last one once more.
void frameDrawn();
// GLUT's position callback: the window moved on the screen.
void windowMoved(int x, int y);
// Where the picture lies in the window, as the last reshape left it.
const PicturePlace& picturePlace();
// For tests that watch every step (the play fuzzer): `watcher` hears each
// of idle's steps with the player before and after it; nullptr stops it.
using StepWatcher = void (*)(const Player& before, const Player& after);
void watchSteps(StepWatcher watcher);

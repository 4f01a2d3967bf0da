// The title screen, the pause menu and the crosshair overlay, and their buttons.
#pragma once

#include "ui/ui.h"

// Fills the screens; no GL, so it runs before GLUT exists.
void UIInit();
void startGame();
void returnToTitle();
void saveWorld();
void endGame();
bool titleShown();
void showRecoverButton(bool shown);
// A screen is shown and takes clicks together, or neither.
void showScreen(UI& screen, bool shown);

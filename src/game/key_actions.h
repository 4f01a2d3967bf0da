// The keyboard callbacks: keys recorded in `keyboard`, and E, Q and Esc's actions.
#pragma once

// Folds a GLUT character into the game's key code: Ctrl+letter and capitals
// to the lower-case letter.
unsigned foldKey(unsigned char key);
void keyboardFunc(unsigned char key, int x, int y);
void keyboardUpFunc(unsigned char key, int x, int y);
void specialFunc(int key, int x, int y);
void specialUpFunc(int key, int x, int y);
// Esc: opens or closes the pause menu (with the inventory open, only closes
// the inventory), freeing or capturing the pointer. Nothing on the title screen.
void togglePauseMenu();

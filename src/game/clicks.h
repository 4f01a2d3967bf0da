// A button press: to the screens first, then, in play, breaking and placing.
#pragma once

// GLUT's mouse callback. The left button breaks the block looked at, the
// right one places the selected block in front of it (changeCell); the
// wheel turns the inventory's pages.
void mouseClick(int button, int state, int x, int y);

// Mouse look: pointer motion turns the player's view while the pointer is captured.
#pragma once

// GLUT's motion callback, with or without a button held.
void mouseMove(int x, int y);
// Forgets where the window was at the last motion (see resetInputDispatch).
void resetMouseLook();

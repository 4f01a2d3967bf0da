// One frame: the sky, the world seen from the player's eye, then the screens on top.
#pragma once

// GLUT's display callback.
void display();
// The 3D pass's perspective, with the model-view matrix selected and reset.
void loadWorldProjection();

// Start-up: the window, the world and its contents, the screens, the callbacks.
#pragma once

// Opens the window, builds the world and registers the callbacks; the GLUT
// main loop is all that is left to run. Once, from main.
void startUp(int& argc, char** argv);

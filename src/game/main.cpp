// Cubeshore: start-up, then the GLUT main loop, which ends the process itself.
#include <GL/freeglut.h>

#include "game/startup.h"

int main(int argc, char** argv) {
    startUp(argc, argv);
    glutMainLoop();
    return 0;
}

// main() for tests that need a GL context: one real 800 x 600 GLUT window,
// current for the whole run. Needs an X display (Xvfb in CI).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "window/driver_pin.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS(); // listing needs no window
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "GL tests need an X display: set DISPLAY (the test script starts Xvfb)\n");
        return 1;
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
    glutInitWindowSize(800, 600);
    glutCreateWindow("Cubeshore tests");
    keepGLDriverLoaded();
    // Let the window be mapped before the tests draw into it.
    glutDisplayFunc([] {});
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const int result = RUN_ALL_TESTS();
    // Hand the window and its GL context back, so the driver frees what it holds.
    glutExit();
    return result;
}

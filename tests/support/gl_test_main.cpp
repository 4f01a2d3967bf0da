// main() for tests that need a GL context: one real 800 x 600 GLUT window,
// current for the whole run. Needs an X display (Xvfb in CI).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <GL/freeglut.h>
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None) would clash with its names.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "window/driver_pin.h"
#include "window/x_window.h"

namespace {

// A test that ends the process ("End" calls exit(0)) would leave with the
// status of a run whose tests all passed, the rest never run: while the tests
// run, an exit of this process (not of a child it forked) fails instead.
bool testsRunning = false;
pid_t testProcess = 0;

void failAnExitWhileTestsRun() {
    if (!testsRunning || ::getpid() != testProcess)
        return;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "no test";
    std::fprintf(stderr, "FAILED: the process ended while the tests ran (in %s), before they reported\n", name.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Whether the X server shows the window: freeglut draws a window (calls its
// display callback) only once the server has told it is mapped, and the
// server's own map state says it is viewable.
bool windowShown = false;

bool waitUntilWindowShown(std::chrono::seconds timeout) {
    glutDisplayFunc([] { windowShown = true; });
    Display* display = glXGetCurrentDisplay();
    const Window window = Window(glXGetCurrentDrawable());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        glutMainLoopEvent();
        if (windowShown) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
                return true;
        }
        const std::chrono::duration<double> left = deadline - std::chrono::steady_clock::now();
        if (left.count() <= 0)
            return false;
        waitForInput(left.count());
    }
}

} // namespace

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
    // The tests draw into the window once the server shows it.
    constexpr std::chrono::seconds showTimeout(60);
    if (!waitUntilWindowShown(showTimeout)) {
        std::fprintf(stderr, "GL tests: the X server did not show the test window within %d s\n",
                     int(showTimeout.count()));
        return 1;
    }
    testProcess = ::getpid();
    std::atexit(failAnExitWhileTestsRun);
    std::at_quick_exit(failAnExitWhileTestsRun);
    testsRunning = true;
    const int result = RUN_ALL_TESTS();
    testsRunning = false;
    // Hand the window and its GL context back, so the driver frees what it holds.
    glutExit();
    return result;
}

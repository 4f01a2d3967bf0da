// main() for tests that need a GL context: one real 800 x 600 GLUT window,
// current for the whole run. Needs an X display (Xvfb in CI).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "window/driver_pin.h"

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
    // Let the window be mapped before the tests draw into it.
    glutDisplayFunc([] {});
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

// The idle and reshape callbacks: the player's steps and the fixed window size.
#include <chrono>
#include <thread>

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/step_clock.h"

namespace {

StepClock stepClock;

} // namespace

void idle() {
    // Frames follow the steps: sleeping until the next one is due keeps the
    // game at 60 steps and at most 60 frames a second, and the CPU mostly idle.
    const double wait = stepClock.untilNextStep(monotonicSeconds());
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));

    const double now = monotonicSeconds();
    if (titleShown()) {
        stepClock.pause(now); // the title screen holds the game still
    } else {
        for (int steps = stepClock.stepsDue(now); steps > 0; --steps) {
            player.walk(keyboard);
            player.update(*world);
        }
    }
    glutPostRedisplay();
}

void reshape(int width, int height) {
    // Everything draws and hit-tests in fixed 800 x 600 window pixels.
    if (width != windowWidth || height != windowHeight)
        glutReshapeWindow(windowWidth, windowHeight);
    glViewport(0, 0, windowWidth, windowHeight);
}

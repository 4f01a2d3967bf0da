// The player runs 60 steps per second of real time, whatever the frame rate.
#include <gtest/gtest.h>

#include "game/step_clock.h"

namespace {

constexpr double step = StepClock::stepSeconds;

// Runs idle calls every `interval` seconds for `seconds` and counts the steps.
int stepsOver(double seconds, double interval) {
    StepClock clock;
    int steps = 0;
    for (double now = 1000; now <= 1000 + seconds + 1e-9; now += interval)
        steps += clock.stepsDue(now);
    return steps;
}

TEST(StepClock, StepsFollowElapsedTimeNotIdleCalls) {
    // Two seconds at 6 to 1000 idle calls a second: 120 steps (plus the first one at time 0).
    for (double rate : {6.0, 7.5, 10.0, 15.0, 30.0, 60.0, 144.0, 1000.0}) {
        const int steps = stepsOver(2.0, 1.0 / rate);
        EXPECT_NEAR(steps, 121, 1) << rate << " calls per second";
    }
}

TEST(StepClock, BelowFiveFramesASecondTheGameSlowsDown) {
    // Three frames a second: each frame runs the most steps allowed, not all twenty due.
    const int steps = stepsOver(2.0, 1.0 / 3);
    EXPECT_EQ(steps, 1 + 6 * StepClock::maxStepsPerCall);
    EXPECT_LT(steps, 121);
}

TEST(StepClock, NoStepIsDueTwice) {
    StepClock clock;
    EXPECT_EQ(clock.stepsDue(10.0), 1);
    EXPECT_EQ(clock.stepsDue(10.0), 0);
    EXPECT_EQ(clock.stepsDue(10.0 + step / 2), 0);
    EXPECT_NEAR(clock.untilNextStep(10.0 + step / 2), step / 2, 1e-9);
    EXPECT_EQ(clock.stepsDue(10.0 + step * 1.01), 1);
}

TEST(StepClock, AStallRunsAFewStepsNotTheWholeDebt) {
    StepClock clock;
    clock.stepsDue(0.0);
    EXPECT_EQ(clock.stepsDue(5.0), StepClock::maxStepsPerCall); // five seconds frozen
    EXPECT_EQ(clock.stepsDue(5.0), 0);                          // the rest of the debt is dropped
    EXPECT_EQ(clock.stepsDue(5.0 + step * 1.01), 1);            // and the game goes on at its pace
}

TEST(StepClock, PauseLetsNoDebtBuildUp) {
    StepClock clock;
    clock.stepsDue(0.0);
    for (double now = 0; now <= 30; now += 0.5) // half a minute on the title screen
        clock.pause(now);
    EXPECT_EQ(clock.stepsDue(30.0), 0);
    EXPECT_EQ(clock.stepsDue(30.0 + step * 1.01), 1);
}

TEST(MonotonicClock, AReplacementIsReadUntilTheMonotonicClockIsPutBack) {
    const double before = monotonicSeconds();
    replaceMonotonicClock([] { return -7.5; });
    EXPECT_EQ(monotonicSeconds(), -7.5);
    replaceMonotonicClock(nullptr);
    const double after = monotonicSeconds();
    EXPECT_GE(after, before);
    EXPECT_LE(after, monotonicSeconds());
}

} // namespace

// Runs the player at a fixed number of steps per second of real time, whatever the frame rate.
#pragma once

class StepClock {
public:
    static constexpr double stepSeconds = 1.0 / 60;
    // Enough for 60 steps a second down to 5 frames a second; after a longer
    // stall the game slows down instead of jumping the player far.
    static constexpr int maxStepsPerCall = 12;

    // How many steps are due at time `now` (seconds, monotonic); they are
    // counted as run.
    int stepsDue(double now);
    // Nothing runs while paused: drops any debt, so resuming starts afresh.
    void pause(double now);
    // Seconds from `now` until the next step is due (0 when one is due).
    double untilNextStep(double now) const;

private:
    bool started = false;
    double nextStep = 0;
};

// Seconds on a monotonic clock: the steps, the recovery copy's schedule
// and the messages all read this one.
double monotonicSeconds();
// Puts another clock in the monotonic clock's place (nullptr: the monotonic
// clock again), for code that calls the game's callbacks itself and moves
// time on at a pace of its own instead of waiting for it (the play fuzzer).
void replaceMonotonicClock(double (*clock)());

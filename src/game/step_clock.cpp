/*
 * Turns clock readings into counts of fixed steps by moving one deadline, nextStep, forward.
 */
#include "game/step_clock.h"

#include <algorithm>
#include <chrono>

int StepClock::stepsDue(double now) {
    if (!started) {
        started = true;
        nextStep = now;
    }
    int steps = 0;
    // A deadline 0.04 s behind gives 3 steps and ends 0.01 s ahead, so fractions carry over.
    while (nextStep <= now && steps < maxStepsPerCall) {
        nextStep += stepSeconds;
        ++steps;
    }
    // Debt beyond the cap is dropped rather than run later in a burst.
    if (nextStep <= now)
        nextStep = now + stepSeconds;
    return steps;
}

void StepClock::pause(double now) {
    // Otherwise the next stepsDue could take itself for the first and run a step at once.
    started = true;
    nextStep = now + stepSeconds;
}

double StepClock::untilNextStep(double now) const { return started ? std::max(0.0, nextStep - now) : 0.0; }

namespace {

double (*replacementClock)() = nullptr;

} // namespace

void replaceMonotonicClock(double (*clock)()) { replacementClock = clock; }

double monotonicSeconds() {
    if (replacementClock)
        return replacementClock();
    using namespace std::chrono;
    // The epoch is arbitrary: only differences between readings mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

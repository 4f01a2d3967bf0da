#include "input/focus_click.h"

void FocusClick::follow(bool elsewhere, double now) {
    if (elsewhere && !keyboardAway) {
        *this = FocusClick();
        keyboardAway = true;
    } else if (!elsewhere && keyboardAway) {
        // Unless it came just before, the first press now is the click that
        // brought the keyboard back: that press is the one to leave alone. A
        // press long before brought nothing back (the keyboard may have come
        // and gone meanwhile, idle not looking).
        keyboardAway = false;
        expected = !pressedWhileAway || now - pressedAt >= seconds;
        expectedSince = now;
    }
}

void FocusClick::keyFromThePlayer() {
    keyboardAway = false;
    expected = false;
}

bool FocusClick::takePress(double now) {
    if (keyboardAway) {
        pressedWhileAway = true;
        pressedAt = now;
        return true;
    }
    if (!expected)
        return false;
    expected = false;
    return now - expectedSince < seconds;
}

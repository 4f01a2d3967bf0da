// The press that gives the game the keyboard back. A click-to-focus window
// manager passes it on to the game too, just before or just after the game
// learns it has the keyboard: some give the keyboard first and let the press
// go on a moment later. That press acts on nothing: every press while
// another window holds the keyboard, and, unless one came then, the first
// press within a second of its return and before any key. Pure: fed where
// the keyboard is and the presses, with the time.
#pragma once

class FocusClick {
public:
    // A press that has not come this long after the keyboard, or after a key,
    // is the player's.
    static constexpr double seconds = 1;

    // Where the keyboard is, at `now`: with another window, or back (with
    // the game, or following the pointer).
    void follow(bool elsewhere, double now);
    // A key reached the game, which it does only with the keyboard, even
    // before follow has seen it back: the player is at the keyboard, and the
    // next click is theirs.
    void keyFromThePlayer();
    // Whether another window holds the keyboard, as last followed.
    bool away() const { return keyboardAway; }
    // Whether a press would need the time to be decided (takePress).
    bool deciding() const { return keyboardAway || expected; }
    // A press of a button that brings a window forward (not the wheel), at
    // `now`: whether it is the one that gave the keyboard back. A press while
    // away is; the caller then follows the keyboard at once, so that the
    // next time away begins afresh even if it begins before idle looks.
    bool takePress(double now);

private:
    bool keyboardAway = false;     // another window holds the keyboard
    bool pressedWhileAway = false; // the press that brings it back came already...
    double pressedAt = 0;          // ...then
    bool expected = false;         // that press is still to come
    double expectedSince = 0;
};

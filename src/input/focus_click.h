// The press that gives the game the keyboard back, told by the X server's clock.
//
// A window manager that focuses on click passes that press on to the game
// too, a moment before or after it makes the window active. The press acts on
// nothing; every other press acts, however soon after the keyboard came back
// (Alt+Tab, the task bar, a click on the title bar, a double click's second
// press). The game's own clock cannot tell them apart: a game drawing, saving
// or stopped hears of the press and of the keyboard's moves long after them,
// in a heap. The X server stamps both with its own time: each press carries
// it, and the manager's change of the active window (_NET_ACTIVE_WINDOW on the
// root window) carries the time it was made. So a press is the one that
// brought the keyboard back exactly when, at the press's own time, another
// window was the active one: the last change before it made another window
// active, or the first change after it made the game active. A change at
// the press's very time is the press's doing (the last such, in the server's
// order: the clock counts milliseconds), and what it replaced was active.
//
// Without a manager that names the active window (no change ever told), or
// for a press with no server time, the keyboard as the game follows it
// decides: a press while another window holds it acts on nothing, any other
// press acts. Pure: fed the changes in the server's order, the keyboard and
// the presses.
#pragma once

#include <cstdint>
#include <optional>

class FocusClick {
public:
    // X server times: milliseconds, wrapping around after 49 days.
    using ServerTime = std::uint32_t;
    // How many changes of the active window are kept: a press is never older
    // than the few the game has just heard of.
    static constexpr int changesKept = 16;

    // The window manager made the game's window (`game`) or another window
    // the active one at `time`. Fed in the order the server made them.
    void activeWindowChanged(bool game, ServerTime time);
    // Where the keyboard is now, as the game follows it: with another window
    // or not (with the game, or following the pointer).
    void follow(bool elsewhere) { keyboardAway = elsewhere; }
    bool away() const { return keyboardAway; }
    // A press of a button that brings a window forward (not the wheel), with
    // its server time where the server told it: whether it is the one that
    // gave the keyboard back.
    bool takePress(std::optional<ServerTime> time) const;

private:
    struct Change {
        ServerTime time;
        bool game;
    };
    Change changes[changesKept] = {};
    int count = 0; // changes held, the newest at (next - 1)
    int next = 0;
    bool keyboardAway = false;
};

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
// brought the keyboard back exactly when, at the press's own time, the
// keyboard was elsewhere: the last change before it left the keyboard
// elsewhere, or the first change after it brought the keyboard to the game.
// A change at the press's very time is the press's doing (the last such, in
// the server's order: the clock counts milliseconds), and what it replaced
// tells.
//
// What a change did is told by the window's own focus events, heard in the
// server's order with the changes: a manager gives the keyboard, then names
// the window it gave it to. The property's value cannot tell it: the game
// reads it only now, after every change it hears in a heap. The keyboard
// taken with no change named (a window hidden, a workspace left) counts as a
// change just after the last stamp heard before it (a change or a press).
// The keyboard given back with no change named counts so only where no
// manager names the active window: a click-to-focus manager gives it just
// before it passes the click on, and names it only afterwards.
//
// Without any stamp to place the keyboard's moves by, or for a press with no
// server time, the keyboard as the game follows it decides: a press while
// another window holds it acts on nothing, any other press acts. Pure: fed
// what the server told, in its order, and the presses.
#pragma once

#include <cstdint>
#include <optional>

class FocusClick {
public:
    // X server times: milliseconds, wrapping around after 49 days.
    using ServerTime = std::uint32_t;
    // How many changes are kept: a press is never older than the few the
    // game has just heard of.
    static constexpr int changesKept = 32;

    // What the server told, in the order it told it: the window manager
    // named an active window at `time`; the window's keyboard focus came
    // (`here`) or went; a press was heard at `time` (any button, the wheel's
    // too: it only places the keyboard's moves in time).
    void activeWindowChanged(ServerTime time);
    void keyboardMoved(bool here);
    void pressHeard(ServerTime time);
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
        bool here; // the keyboard with the game after it
        // A move of the keyboard with no change named: some time after `time`.
        bool afterTime;
    };
    void add(const Change& change);
    const Change& nth(int i) const { return changes[(next - i + changesKept) % changesKept]; } // 1: the newest

    Change changes[changesKept] = {};
    int count = 0; // changes held, the newest at (next - 1)
    int next = 0;
    bool keyboardAway = false;
    bool managerNames = false;           // an active window was ever named
    std::optional<bool> focusHere;       // as the window's focus events last told
    std::optional<ServerTime> lastStamp; // of the last change or press heard
    int movesSinceStamp = 0;             // newest changes that are moves of the keyboard after lastStamp
};

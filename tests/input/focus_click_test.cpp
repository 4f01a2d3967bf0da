// The click that gives the keyboard back acts on nothing; every other press
// is the player's. Orders of events as the X server tells them to the game,
// with its times (ms): as a game running hears and judges each press at
// once, and as a game held up hears of them all in a heap and judges the
// presses afterwards.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/focus_click.h"

namespace {

// One event, in the server's order: the manager names an active window
// ('named', at `at`); the window's focus comes ('in') or goes ('out'), which
// the game's idle also sees where it is 'back' or 'away'; a press ('press',
// with no server time where `at` is negative) whose verdict is checked.
struct Event {
    const char* what;
    double at = 0;
    bool focusClick = false; // for a press: whether it is the one left alone
};

std::optional<FocusClick::ServerTime> serverTime(double at) {
    if (at < 0)
        return std::nullopt;
    return FocusClick::ServerTime(std::int64_t(at));
}

void feed(FocusClick& rule, const Event& e) {
    const std::string what = e.what;
    if (what == "away" || what == "back" || what == "in" || what == "out")
        rule.keyboardMoved(what == "back" || what == "in");
    if (what == "away" || what == "back")
        rule.follow(what == "away");
    else if (what == "named")
        rule.activeWindowChanged(FocusClick::ServerTime(std::int64_t(e.at)));
    else if (what == "press" && e.at >= 0)
        rule.pressHeard(FocusClick::ServerTime(std::int64_t(e.at)));
}

TEST(FocusClick, LeavesAloneOnlyThePressThatBroughtTheKeyboardBack) {
    constexpr double wrap = 4294967296.0; // the server's clock wraps around
    const struct {
        const char* order;
        std::vector<Event> events;
        bool judgedAtOnce = true; // a press with no server time only so: the keyboard now decides
        bool judgedHeldUp = true;
    } cases[] = {
        {"no manager, no change of the keyboard: every press acts", {{"press", 0}, {"press", 5000}}},
        {"no manager: a press while away acts on nothing, one the moment after the return acts",
         {{"press", 0}, {"away", 0}, {"press", 300, true}, {"back", 1000}, {"press", 1001}}},
        {"no manager, nothing stamped before: the keyboard as followed decides",
         {{"away", 0}, {"press", 300, true}, {"back", 1000}, {"press", 1001}},
         true,
         false},
        {"a press with no server time: the keyboard decides",
         {{"back", 0},
          {"named", 10},
          {"away", 0},
          {"named", 20},
          {"press", -1, true},
          {"back", 0},
          {"named", 30},
          {"press", -1}},
         true,
         false},
        {"click to focus: the keyboard given and named before the press is passed on",
         {{"in"},
          {"named", 100},
          {"out"},
          {"named", 2000},
          {"in"},
          {"named", 5001},
          {"press", 5000, true},
          {"press", 5100}}},
        {"click to focus: the keyboard given before the press is passed on, named after it",
         {{"in"},
          {"named", 100},
          {"out"},
          {"named", 2000},
          {"in"},
          {"press", 5000, true},
          {"named", 5003},
          {"press", 5200}}},
        {"click to focus: the press heard before the activation",
         {{"in"},
          {"named", 100},
          {"out"},
          {"named", 2000},
          {"press", 5000, true},
          {"in"},
          {"named", 5003},
          {"press", 5200}}},
        {"the activation at the press's very time is its doing",
         {{"out"}, {"named", 2000}, {"in"}, {"named", 5000}, {"press", 5000, true}}},
        {"Alt+Tab or the task bar, then presses 0.1 s and 0.5 s later",
         {{"in"}, {"named", 100}, {"out"}, {"named", 2000}, {"in"}, {"named", 5000}, {"press", 5100}, {"press", 5500}}},
        {"within one millisecond: away, back by the press, and the press",
         {{"in"}, {"named", 100}, {"out"}, {"named", 5000}, {"in"}, {"named", 5000}, {"press", 5000, true}}},
        {"a manager that names the window twice as it comes, at the press's very time",
         {{"in"},
          {"named", 100},
          {"out"},
          {"named", 2000},
          {"named", 2001},
          {"in"},
          {"press", 5000, true},
          {"named", 5000},
          {"named", 5000},
          {"press", 5200}}},
        {"a manager that names the active window again at a press on it",
         {{"in"}, {"named", 100}, {"named", 5000}, {"press", 5000}}},
        {"a title-bar click, then a press 0.3 s later",
         {{"out"}, {"named", 2000}, {"in"}, {"named", 5000}, {"press", 5300}}},
        {"a double click that brings the window back acts once",
         {{"out"}, {"named", 2000}, {"press", 5000, true}, {"in"}, {"named", 5002}, {"press", 5180}}},
        {"held up across two returns: each press that brought the game back acts on nothing",
         {{"in"},
          {"named", 100},
          {"out"},
          {"named", 2000},
          {"in"},
          {"named", 3001},
          {"press", 3000, true},
          {"press", 3500},
          {"out"},
          {"named", 4000},
          {"in"},
          {"named", 5001},
          {"press", 5000, true},
          {"press", 6000}}},
        {"held up: away, back by an activation, a press, and away again: the press acts",
         {{"in"},
          {"named", 100},
          {"out"},
          {"named", 2000},
          {"in"},
          {"named", 3000},
          {"press", 3300},
          {"out"},
          {"named", 4000}}},
        {"held up: named twice on a return, a press between the two acts",
         {{"out"}, {"named", 2000}, {"in"}, {"named", 3000}, {"press", 3100}, {"named", 3200}}},
        {"the keyboard taken with no change named (the window hidden), given back by the press",
         {{"in"}, {"named", 100}, {"press", 150}, {"out"}, {"in"}, {"named", 3000}, {"press", 3000, true}}},
        {"the keyboard taken with no change named, then away and back by two presses",
         {{"in"},
          {"named", 100},
          {"out"},
          {"in"},
          {"named", 3000},
          {"press", 3000, true},
          {"out"},
          {"named", 3100},
          {"in"},
          {"named", 3200},
          {"press", 3200, true}}},
        {"the keyboard taken with no change named just after a press: that press acts",
         {{"in"}, {"named", 100}, {"press", 200}, {"out"}, {"press", 200}}},
        {"a press older than every change heard: the first change after it tells",
         {{"out"}, {"named", 2000}, {"in"}, {"named", 3000}, {"press", 1000}}},
        {"a press older than every change heard, which brought the game forward",
         {{"in"}, {"named", 3000}, {"out"}, {"named", 4000}, {"press", 2000, true}}},
        {"a press while the keyboard as followed is away, at a time the game was active, is the player's",
         {{"in"}, {"named", 100}, {"press", 150}, {"away"}, {"named", 200}}},
        {"across the server clock's wrap-around",
         {{"in"},
          {"named", wrap - 4000},
          {"out"},
          {"named", wrap - 1000},
          {"in"},
          {"named", 1},
          {"press", 0, true},
          {"press", 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        if (c.judgedAtOnce) {
            SCOPED_TRACE("each press judged as it is heard");
            FocusClick rule;
            for (const Event& e : c.events) {
                feed(rule, e);
                if (std::string(e.what) == "press") {
                    EXPECT_EQ(rule.takePress(serverTime(e.at)), e.focusClick) << "the press at " << e.at;
                }
            }
        }
        if (c.judgedHeldUp) {
            SCOPED_TRACE("every press judged once all is heard");
            FocusClick rule;
            for (const Event& e : c.events)
                feed(rule, e);
            for (const Event& e : c.events) {
                if (std::string(e.what) == "press") {
                    EXPECT_EQ(rule.takePress(serverTime(e.at)), e.focusClick) << "the press at " << e.at;
                }
            }
        }
    }
}

// Only the last changes are kept; a press among them is still told right.
TEST(FocusClick, KeepsTheLatestChanges) {
    FocusClick rule;
    for (int i = 0; i < 3 * FocusClick::changesKept; ++i) {
        rule.keyboardMoved(i % 2 == 0);
        rule.activeWindowChanged(FocusClick::ServerTime(1000 * i));
    }
    const int last = 3 * FocusClick::changesKept - 1; // the keyboard taken then
    EXPECT_TRUE(rule.takePress(FocusClick::ServerTime(1000 * last + 5)));
    EXPECT_FALSE(rule.takePress(FocusClick::ServerTime(1000 * (last - 1) + 5)));
}

} // namespace

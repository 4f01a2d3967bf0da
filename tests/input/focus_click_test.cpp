// The click that gives the keyboard back acts on nothing; every other press
// is the player's. Orders of events as window managers make them, with the X
// server's times (ms), and as a game held up hears of them: all at once.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/focus_click.h"

namespace {

// One event: the manager makes the game ('game') or another window
// ('other') active, the keyboard as the game follows it goes ('away') or
// comes back ('back'), or a button is pressed ('press', with no server time
// where `at` is negative), whose verdict is checked.
struct Event {
    const char* what;
    double at;
    bool focusClick = false; // for a press: whether it is the one left alone
};

std::optional<FocusClick::ServerTime> serverTime(double at) {
    if (at < 0)
        return std::nullopt;
    return FocusClick::ServerTime(std::int64_t(at));
}

TEST(FocusClick, LeavesAloneOnlyThePressThatBroughtTheKeyboardBack) {
    constexpr double wrap = 4294967296.0; // the server's clock wraps around
    const struct {
        const char* order;
        std::vector<Event> events;
    } cases[] = {
        {"no manager, no change of the keyboard: every press acts", {{"press", 0}, {"press", 5000}}},
        {"no manager: a press while away acts on nothing, one the moment after the return acts",
         {{"away", 0}, {"press", 300, true}, {"back", 1000}, {"press", 1001}}},
        {"a press with no server time: the keyboard decides",
         {{"game", 10}, {"other", 20}, {"away", 20}, {"press", -1, true}, {"back", 30}, {"press", -1}}},
        {"click to focus: the activation heard before the press it was made for",
         {{"game", 100}, {"other", 2000}, {"game", 5001}, {"press", 5000, true}, {"press", 5100}}},
        {"click to focus: the press heard before the activation",
         {{"game", 100}, {"other", 2000}, {"press", 5000, true}, {"game", 5003}, {"press", 5200}}},
        {"the activation at the press's very time is its doing",
         {{"other", 2000}, {"game", 5000}, {"press", 5000, true}}},
        {"Alt+Tab or the task bar, then presses 0.1 s and 0.5 s later",
         {{"game", 100}, {"other", 2000}, {"game", 5000}, {"press", 5100}, {"press", 5500}}},
        {"within one millisecond: away, back by the press, and the press",
         {{"game", 100}, {"other", 5000}, {"game", 5000}, {"press", 5000, true}}},
        {"a manager that names the active window again at a press on it",
         {{"game", 100}, {"game", 5000}, {"press", 5000}}},
        {"a title-bar click, then a press 0.3 s later", {{"other", 2000}, {"game", 5000}, {"press", 5300}}},
        {"a double click that brings the window back acts once",
         {{"other", 2000}, {"press", 5000, true}, {"game", 5002}, {"press", 5180}}},
        {"held up across the click: the presses and the changes heard at once, oldest first",
         {{"game", 100}, {"other", 2000}, {"game", 5001}, {"press", 5000, true}, {"press", 1500}}},
        {"held up across two returns: each press that brought the game back acts on nothing",
         {{"game", 100},
          {"other", 2000},
          {"game", 3001},
          {"other", 4000},
          {"game", 5001},
          {"press", 3000, true},
          {"press", 3500},
          {"press", 5000, true},
          {"press", 6000}}},
        {"a press older than every change heard: the first change after it tells",
         {{"other", 2000}, {"game", 3000}, {"press", 1000}}},
        {"a press older than every change heard, which brought the game forward",
         {{"game", 3000}, {"other", 4000}, {"press", 2000, true}}},
        {"a press while the keyboard as followed is away, at a time the game was active, is the player's",
         {{"game", 100}, {"away", 200}, {"press", 150}}},
        {"across the server clock's wrap-around",
         {{"game", wrap - 4000}, {"other", wrap - 1000}, {"game", 1}, {"press", 0, true}, {"press", 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        FocusClick rule;
        for (const Event& e : c.events) {
            const std::string what = e.what;
            if (what == "away" || what == "back") {
                rule.follow(what == "away");
                EXPECT_EQ(rule.away(), what == "away");
            } else if (what == "game" || what == "other") {
                rule.activeWindowChanged(what == "game", FocusClick::ServerTime(std::int64_t(e.at)));
            } else {
                EXPECT_EQ(rule.takePress(serverTime(e.at)), e.focusClick) << "the press at " << e.at;
            }
        }
    }
}

// Only the last changes are kept; a press among them is still told right.
TEST(FocusClick, KeepsTheLatestChanges) {
    FocusClick rule;
    for (int i = 0; i < 3 * FocusClick::changesKept; ++i)
        rule.activeWindowChanged(i % 2 == 0, FocusClick::ServerTime(1000 * i));
    const int last = 3 * FocusClick::changesKept - 1; // another window made active then
    EXPECT_TRUE(rule.takePress(FocusClick::ServerTime(1000 * last + 5)));
    EXPECT_FALSE(rule.takePress(FocusClick::ServerTime(1000 * (last - 1) + 5)));
}

} // namespace

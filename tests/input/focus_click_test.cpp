// The click that gives the game the keyboard back acts on nothing; every
// other press is the player's. Orders of events as window managers make them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input/focus_click.h"

namespace {

// One event at a time (seconds): the keyboard goes ('away') or comes back
// ('back'), a key arrives ('key'), or a button is pressed ('press'), whose
// verdict is checked.
struct Event {
    const char* what;
    double at;
    bool focusClick = false; // for a press: whether it is the one left alone
};

TEST(FocusClick, LeavesAloneOnlyThePressThatBroughtTheKeyboardBack) {
    const struct {
        const char* order;
        std::vector<Event> events;
    } cases[] = {
        {"no focus change: every press is the player's", {{"press", 0}, {"press", 5}}},
        {"the keyboard back, then its press", {{"away", 0}, {"back", 10}, {"press", 10.2, true}, {"press", 10.3}}},
        {"the press first, while away, then the keyboard",
         {{"away", 0}, {"press", 10, true}, {"back", 10.1}, {"press", 10.2}}},
        {"every press while away", {{"away", 0}, {"press", 3, true}, {"press", 4, true}}},
        {"a press long after the keyboard came back is the player's",
         {{"away", 0}, {"back", 10}, {"press", 11.5}}},
        {"a key before the press: the press is the player's", {{"away", 0}, {"back", 10}, {"key", 10.1}, {"press", 10.2}}},
        {"a key while away is the keyboard back", {{"away", 0}, {"key", 5}, {"press", 5.1}}},
        {"a press long before the return brought nothing back",
         {{"away", 0}, {"press", 2, true}, {"back", 10}, {"press", 10.2, true}, {"press", 10.3}}},
        {"away afresh after the return", {{"away", 0}, {"back", 10}, {"press", 10.1, true}, {"away", 20},
                                          {"back", 30}, {"press", 30.5, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        FocusClick rule;
        for (const Event& e : c.events) {
            const std::string what = e.what;
            if (what == "away" || what == "back") {
                rule.follow(what == "away", e.at);
                EXPECT_EQ(rule.away(), what == "away");
            } else if (what == "key") {
                rule.keyFromThePlayer();
            } else {
                EXPECT_EQ(rule.takePress(e.at), e.focusClick) << "the press at " << e.at;
            }
        }
    }
}

} // namespace

#include "input/focus_click.h"

namespace {

// Whether server time `a` comes before `b`, across the wrap-around.
bool earlier(FocusClick::ServerTime a, FocusClick::ServerTime b) { return std::int32_t(a - b) < 0; }

} // namespace

void FocusClick::activeWindowChanged(bool game, ServerTime time) {
    changes[next] = {time, game};
    next = (next + 1) % changesKept;
    if (count < changesKept)
        ++count;
}

bool FocusClick::takePress(std::optional<ServerTime> time) const {
    if (!time || count == 0)
        return keyboardAway;
    // Newest first: the last change up to the press tells what was active at
    // its time, unless it came at the press's very time: then it is the
    // press's doing, and the change before it tells. Failing one, the
    // oldest change after the press tells what it replaced.
    auto nth = [&](int i) -> const Change& { return changes[(next - i + changesKept) % changesKept]; };
    for (int i = 1; i <= count; ++i) {
        const Change& change = nth(i);
        if (earlier(*time, change.time))
            continue;
        if (change.time != *time)
            return !change.game;
        return i < count ? !nth(i + 1).game : change.game;
    }
    return nth(count).game;
}

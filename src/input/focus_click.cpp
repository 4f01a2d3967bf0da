#include "input/focus_click.h"

namespace {

// Whether server time `a` comes before `b`, across the wrap-around.
bool earlier(FocusClick::ServerTime a, FocusClick::ServerTime b) { return std::int32_t(a - b) < 0; }

} // namespace

void FocusClick::add(const Change& change) {
    changes[next] = change;
    next = (next + 1) % changesKept;
    if (count < changesKept)
        ++count;
}

void FocusClick::activeWindowChanged(ServerTime time) {
    managerNames = true;
    const bool here = focusHere.value_or(!keyboardAway);
    // The moves of the keyboard to where this change names are its own.
    while (movesSinceStamp > 0 && nth(1).here == here) {
        next = (next - 1 + changesKept) % changesKept;
        --count;
        --movesSinceStamp;
    }
    // Named again within the millisecond (openbox names the window twice as
    // it comes): one change, whose doing the first told.
    const bool again = count > 0 && !nth(1).afterTime && nth(1).time == time && nth(1).here == here;
    if (!again)
        add({time, here, false});
    lastStamp = time;
    movesSinceStamp = 0;
}

void FocusClick::keyboardMoved(bool here) {
    focusHere = here;
    if (!lastStamp || (here && managerNames) || (count > 0 && nth(1).here == here))
        return;
    add({*lastStamp, here, true});
    if (movesSinceStamp < count)
        ++movesSinceStamp;
}

void FocusClick::pressHeard(ServerTime time) {
    lastStamp = time;
    movesSinceStamp = 0;
}

bool FocusClick::takePress(std::optional<ServerTime> time) const {
    if (!time || count == 0)
        return keyboardAway;
    // Newest first: the last change up to the press tells where the keyboard
    // was at its time, unless it came at the press's very time: then it is
    // the press's doing, and the change before it tells. A move of the
    // keyboard after the press's own stamp came after the press. Failing
    // one, the oldest change after the press tells what it replaced.
    for (int i = 1; i <= count; ++i) {
        const Change& change = nth(i);
        if (change.afterTime) {
            if (!earlier(change.time, *time))
                continue;
            return !change.here;
        }
        if (earlier(*time, change.time))
            continue;
        if (change.time != *time)
            return !change.here;
        return i < count ? !nth(i + 1).here : change.here;
    }
    return nth(count).here;
}

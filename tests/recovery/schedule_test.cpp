// When the recovery copy is written, and what its files are called.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "recovery/schedule.h"

namespace {

// One moment of a session: an edit, a write started or finished, a save, or
// a look at whether a write is due.
struct Event {
    // The first five kinds drive the schedule; due and notDue change nothing in the test's script
    // and only check the answer at that moment.
    enum Kind { edit, start, written, failed, saved, due, notDue } kind;
    // In seconds. A finished write and a save pass no time to the schedule, so for those events
    // this only shows in the failure trace.
    double at = 0;
};

struct ScheduleCase {
    const char* what;
    std::vector<Event> events;
};

TEST(RecoverySchedule, WritesAfterTheEditsSettleAndAtMostOnceAnInterval) {
    using E = Event;
    // The times pin down two waits, 2 seconds to settle and 10 between writes. Settling counts
    // from the first unwritten edit, not the last: edits at 100, 100.5 and 101.5 are due at 102.
    // The interval counts from a write's start, not its end: started at 102 and finished at 103.5,
    // the next is due at 112. A failed write keeps to the same interval, so it is not retried at
    // once.
    const ScheduleCase cases[] = {
        {"nothing edited, nothing due", {{E::notDue, 0}, {E::notDue, 1000}}},
        {"one edit: due once it has settled",
         {{E::edit, 100},
          {E::notDue, 101.9},
          {E::due, 102},
          {E::start, 102},
          {E::notDue, 102},
          {E::written, 102.5},
          {E::notDue, 1000}}},
        {"a burst of edits goes into one write", {{E::edit, 100}, {E::edit, 100.5}, {E::edit, 101.5}, {E::due, 102}}},
        {"edits during a write wait for the interval",
         {{E::edit, 100}, {E::start, 102}, {E::edit, 103}, {E::written, 103.5}, {E::notDue, 111.9}, {E::due, 112}}},
        {"an edit long after the last write needs only to settle",
         {{E::edit, 100}, {E::start, 102}, {E::written, 102.5}, {E::edit, 200}, {E::notDue, 201}, {E::due, 202}}},
        {"no second write while one is under way",
         {{E::edit, 100}, {E::start, 102}, {E::edit, 103}, {E::notDue, 130}, {E::written, 131}, {E::due, 131}}},
        {"a failed write is tried again an interval later",
         {{E::edit, 100}, {E::start, 102}, {E::failed, 102.5}, {E::notDue, 111}, {E::due, 112}}},
        {"a save leaves nothing to write",
         {{E::edit, 100}, {E::saved, 101}, {E::notDue, 200}, {E::edit, 300}, {E::due, 302}}},
        {"a save drops a write under way, failed or not",
         {{E::edit, 100}, {E::start, 102}, {E::saved, 102.1}, {E::failed, 102.5}, {E::notDue, 200}}},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new schedule for each case, so that no earlier write's start time delays the first
        // write of the next.
        RecoverySchedule schedule;
        for (const Event& e : c.events) {
            SCOPED_TRACE("at " + std::to_string(e.at));
            switch (e.kind) {
            case E::edit:
                schedule.edited(e.at);
                break;
            case E::start:
                schedule.writeStarted(e.at);
                break;
            case E::written:
                schedule.writeFinished(true);
                break;
            case E::failed:
                schedule.writeFinished(false);
                break;
            case E::saved:
                schedule.saved();
                break;
            case E::due:
                EXPECT_TRUE(schedule.due(e.at));
                break;
            case E::notDue:
                EXPECT_FALSE(schedule.due(e.at));
                break;
            }
        }
    }
}

TEST(RecoverySchedule, NoEditWaitsLongerThanTheInterval) {
    // Edits at random moments, a write started whenever one is due: every
    // edit is in a write begun at most the interval after it.
    std::srand(18);
    RecoverySchedule schedule;
    // Time of the oldest edit not yet in a write; negative means none, which cannot clash with a
    // real time because the clock starts at 0.
    double firstUnwritten = -1;
    for (double now = 0; now < 600; now += 0.05) {
        // One chance in ten at each 0.05 second step, so a write lasts about half a second on
        // average and some edits land while it is under way.
        if (schedule.writing() && std::rand() % 10 == 0)
            schedule.writeFinished(true);
        if (std::rand() % 40 == 0) {
            schedule.edited(now);
            // Later edits leave the time alone, since the oldest one has waited longest.
            if (firstUnwritten < 0)
                firstUnwritten = now;
        }
        if (schedule.due(now)) {
            schedule.writeStarted(now);
            // The extra 0.05 is one step of the loop: a write that falls due between two looks is
            // only started at the second.
            ASSERT_LE(now - firstUnwritten, RecoverySchedule::intervalSeconds + 0.05);
            firstUnwritten = -1;
        }
        // Edits handed to a write still count as unkept until it finishes, because it may yet
        // fail.
        ASSERT_EQ(schedule.unkept(), firstUnwritten >= 0 || schedule.writing());
    }
}

TEST(RecoveryNames, EachKindOfCopyHasItsOwnName) {
    // The expected names and text below spell out the time in UTC, so the test must not depend on
    // the machine's zone.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t written = 1797273012; // 2026-12-14 18:30:12 UTC
    const std::string copy = recoveryPathFor("map.bmp");
    EXPECT_EQ(copy, "map.unsaved.bmp");
    // The dot in the folder's name must not be taken for the start of the extension.
    EXPECT_EQ(recoveryPathFor("/home/a.b/map.bmp"), "/home/a.b/map.unsaved.bmp");
    // The first name carries no number; counting shows from 2 on, which keeps copies with the same
    // time stamp apart.
    EXPECT_EQ(asideName(copy, written, 1), "map.unsaved-20261214-183012.bmp");
    EXPECT_EQ(asideName(copy, written, 2), "map.unsaved-20261214-183012-2.bmp");
    EXPECT_EQ(unloadableName(copy, 1), "map.unsaved.unloadable.bmp");
    EXPECT_EQ(unloadableName(copy, 3), "map.unsaved.unloadable-3.bmp");
    // The p marks a process id, so that 4242 cannot be read as a count like the 2 above.
    EXPECT_EQ(secondGameName(copy, written, 4242), "map.unsaved-20261214-183012-p4242.bmp");
    EXPECT_EQ(describeTime(written), "14 Dec 2026 18:30");
    // No name a copy is set aside under is the name the game writes.
    for (int n = 1; n < 4; ++n) {
        EXPECT_NE(asideName(copy, written, n), copy);
        EXPECT_NE(unloadableName(copy, n), copy);
    }

    // Each name is told back from the folder's entries, and nothing else is taken for a copy.
    const struct {
        std::string name;
        CopyName kind;
        // Stays 0 except for another game's copy, the one kind whose name holds an id.
        long processId;
    } names[] = {
        {copy, CopyName::copy, 0},
        {asideName(copy, written, 1), CopyName::setAside, 0},
        {asideName(copy, written, 12), CopyName::setAside, 0},
        {secondGameName(copy, written, 4242), CopyName::otherGame, 4242},
        {unloadableName(copy, 1), CopyName::none, 0},
        {"map.unsaved.bmp.saving-a1B2c3", CopyName::none, 0},
        {"map.unsaved-20261214-183012.bmp.saving-a1B2c3", CopyName::none, 0},
        {"map.unsaved-20261214-1830.bmp", CopyName::none, 0},
        {"map.unsaved-2026121x-183012.bmp", CopyName::none, 0},
        {"map.unsaved-20261214-183012-p.bmp", CopyName::none, 0},
        {"map.unsaved-20261214-183012-.bmp", CopyName::none, 0},
        {"map.unsaved-20261214-183012.png", CopyName::none, 0},
        {"map.unsavedX20261214-183012.bmp", CopyName::none, 0},
        {"map.bmp", CopyName::none, 0},
        {"other.unsaved-20261214-183012.bmp", CopyName::none, 0},
    };
    for (const auto& n : names) {
        // Cleared for each name, or the 4242 read from one entry would carry over to the next.
        long processId = 0;
        EXPECT_EQ(copyNameKind(copy, n.name, &processId), n.kind) << n.name;
        EXPECT_EQ(processId, n.processId) << n.name;
    }
    // The copy may be given with its folder while the entry is a bare name, and the id may be left
    // out.
    EXPECT_EQ(copyNameKind("/home/a.b/map.unsaved.bmp", "map.unsaved-20261214-183012.bmp"), CopyName::setAside);
}

} // namespace

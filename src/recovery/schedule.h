// When the recovery copy of unsaved changes is written, and the names it and
// the copies kept aside take. Pure: no clock, no files.
#pragma once

#include <ctime>
#include <string>

#include "world/map_file.h"

// Times are seconds on any monotonic clock.
class RecoverySchedule {
public:
    // A burst of edits goes into one write: the first waits this long for more.
    static constexpr double settleSeconds = 2;
    // At most one write this often, so a write is never more than this late.
    static constexpr double intervalSeconds = 10;

    void edited(double now);
    // Whether a write should start at `now`: edits are waiting, no write is
    // under way, and both waits above are over.
    bool due(double now) const;
    // The cells were copied: the edits so far are in that write.
    void writeStarted(double now);
    // A failed write leaves its edits waiting for the next one.
    void writeFinished(bool written);
    // The world is in the map file: nothing is waiting, and a write under
    // way no longer matters.
    void saved();

    bool writing() const { return inFlightSince >= 0; }
    // Edits that no finished write holds yet.
    bool unkept() const { return pendingSince >= 0 || inFlightSince >= 0; }

private:
    double pendingSince = -1;  // the first edit that no write has taken, or -1
    double inFlightSince = -1; // the first edit of the write under way, or -1
    double lastWrite = -1e300; // when the last write started
};

// The recovery copy beside the map "map.bmp": "map.unsaved.bmp".
std::string recoveryPathFor(const std::string& mapPath);
// A copy set aside, named by the local time it was written and, from 2 on, a
// number: "map.unsaved-20261214-183012.bmp", "map.unsaved-20261214-183012-2.bmp".
std::string asideName(const std::string& recoveryPath, std::time_t written, int number);
// A recovery copy the game could not load is kept as a map is:
// unloadableName (world/map_file.h) gives "map.unsaved.unloadable.bmp".
// The copy of a second game in the folder, named by when it started and its
// process id, so no other game takes it: "map.unsaved-20261214-183012-p4242.bmp".
std::string secondGameName(const std::string& recoveryPath, std::time_t started, long processId);
// Which of the names above `name` (a file name in the copy's folder) is:
// the copy itself, a copy set aside, a second game's copy (its process id
// then in *processId), or none of them (a temporary file of a write, a copy
// that could not be loaded, anything else).
enum class CopyName { none, copy, setAside, otherGame };
CopyName copyNameKind(const std::string& recoveryPath, const std::string& name, long* processId = nullptr);
// "14 Dec 2026 18:30", local time.
std::string describeTime(std::time_t when);

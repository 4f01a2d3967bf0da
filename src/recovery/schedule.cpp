/*
 * Decides when waiting edits go into a recovery write, and builds the names of the copies. The
 * time of the first edit moves from pendingSince to inFlightSince when a write starts, and back if
 * it fails.
 */
#include "recovery/schedule.h"

#include <algorithm>

#include "world/map_file.h"

void RecoverySchedule::edited(double now) {
    if (pendingSince < 0)
        pendingSince = now;
}

bool RecoverySchedule::due(double now) const {
    // With the first edit at 100 and the last write at 95, the waits end at 102 and 105, so the
    // write is due at 105.
    return pendingSince >= 0 && !writing() && now >= std::max(pendingSince + settleSeconds, lastWrite + intervalSeconds);
}

void RecoverySchedule::writeStarted(double now) {
    inFlightSince = pendingSince;
    pendingSince = -1;
    lastWrite = now;
}

void RecoverySchedule::writeFinished(bool written) {
    // The earlier time wins, so edits made during the failed write do not prolong the wait. After
    // `saved`, inFlightSince is -1 and a late failure brings nothing back.
    if (!written && inFlightSince >= 0)
        pendingSince = pendingSince < 0 ? inFlightSince : std::min(pendingSince, inFlightSince);
    inFlightSince = -1;
}

void RecoverySchedule::saved() {
    pendingSince = -1;
    inFlightSince = -1;
}

namespace {

std::string localTime(std::time_t when, const char* format) {
    std::tm parts{};
    localtime_r(&when, &parts);
    char text[64];
    return std::strftime(text, sizeof text, format, &parts) ? text : "";
}

} // namespace

std::string recoveryPathFor(const std::string& mapPath) { return taggedName(mapPath, ".unsaved"); }

std::string asideName(const std::string& recoveryPath, std::time_t written, int number) {
    std::string tag = localTime(written, "-%Y%m%d-%H%M%S");
    if (number > 1)
        tag += "-" + std::to_string(number);
    return taggedName(recoveryPath, tag);
}

std::string secondGameName(const std::string& recoveryPath, std::time_t started, long processId) {
    return taggedName(recoveryPath, localTime(started, "-%Y%m%d-%H%M%S") + "-p" + std::to_string(processId));
}

std::string describeTime(std::time_t when) { return localTime(when, "%d %b %Y %H:%M"); }

/*
 * Decides when a recovery copy is due from the times of edits and writes, and builds and
 * recognises the file names of copies. An edit's time moves from pending to in flight when a write
 * starts, and returns to pending if that write fails; a negative time means there is none. The
 * name builders and copyNameKind must agree on the tag's layout, or copies left by earlier games
 * go unrecognised.
 */
#include "recovery/schedule.h"

#include <algorithm>
#include <cstdlib>

#include "files/free_name.h"

void RecoverySchedule::edited(double now) {
    // Only the first waiting edit sets the time, so steady building cannot keep postponing the
    // write.
    if (pendingSince < 0)
        pendingSince = now;
}

bool RecoverySchedule::due(double now) const {
    // With a first edit at 100 and the last write started at 95, the write is due at 105, not 102.
    return pendingSince >= 0 && !writing() &&
           now >= std::max(pendingSince + settleSeconds, lastWrite + intervalSeconds);
}

void RecoverySchedule::writeStarted(double now) {
    inFlightSince = pendingSince;
    pendingSince = -1;
    lastWrite = now;
}

void RecoverySchedule::writeFinished(bool written) {
    // The older time wins: in flight since 100 and pending since 108 gives 100. The retry still
    // waits out the interval from the failed write's start. After saved() there is no time in
    // flight, so a late failure brings nothing back.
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

namespace {

bool allDigits(const std::string& s, std::size_t from, std::size_t count) {
    if (count == 0 || from + count > s.size())
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

} // namespace

CopyName copyNameKind(const std::string& recoveryPath, const std::string& name, long* processId) {
    const std::string copy = recoveryPath.substr(recoveryPath.rfind('/') + 1); // npos + 1 is 0
    if (name == copy)
        return CopyName::copy;
    // "<stem>-YYYYMMDD-HHMMSS<suffix><extension>", as taggedName puts a tag before the extension.
    const std::string marker = "\x01";
    // Tagging the name with a marker shows where taggedName puts a tag: "map.unsaved.bmp" splits
    // into "map.unsaved-" and ".bmp".
    const std::string pattern = taggedName(copy, marker);
    const std::size_t at = pattern.find(marker);
    const std::string stem = pattern.substr(0, at) + "-", extension = pattern.substr(at + marker.size());
    // The length test comes first: it keeps the offset of the extension from wrapping and
    // guarantees the 15 characters of date and time read below.
    if (name.size() < stem.size() + 15 + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return CopyName::none;
    const std::string tag = name.substr(stem.size(), name.size() - stem.size() - extension.size());
    if (!allDigits(tag, 0, 8) || tag[8] != '-' || !allDigits(tag, 9, 6))
        return CopyName::none;
    if (tag.size() == 15)
        return CopyName::setAside;
    if (tag[15] != '-')
        return CopyName::none;
    // In "20261214-183012-p4242" the digits start at 17; the p tells a process id from the number
    // of a copy set aside.
    if (tag.size() > 17 && tag[16] == 'p' && allDigits(tag, 17, tag.size() - 17)) {
        if (processId)
            *processId = std::strtol(tag.c_str() + 17, nullptr, 10);
        return CopyName::otherGame;
    }
    return allDigits(tag, 16, tag.size() - 16) ? CopyName::setAside : CopyName::none;
}

std::string describeTime(std::time_t when) { return localTime(when, "%d %b %Y %H:%M"); }

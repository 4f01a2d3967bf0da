// Each copy records the map file its world was made from, so that no choice
// on the title screen costs a map the copy was not made from.
#include "recovery/unsaved_changes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "files/free_name.h"
#include "files/safe_write.h"
#include "files/whole_file.h"

namespace {

void print(const std::string& line) {
    std::puts(line.c_str());
    std::fflush(stdout);
}

std::string keptLine(const std::string& path) { return "Unsaved changes are kept in " + path; }

} // namespace

UnsavedChanges::UnsavedChanges(World& played, std::string map, RecoveryScreens shown, double (*seconds)())
    : world(played), mapPath(std::move(map)), screens(std::move(shown)), clock(seconds),
      writer(recoveryPathFor(mapPath)) {
    started = std::time(nullptr);
    const std::string path = writer.path();
    worldOrigin = originOfFile(mapPath.c_str());
    MapCells cells;
    world.copyCells(cells);
    cellsKept.reset(cells);
    if (!claimFolder()) {
        writeElsewhere(); // another game plays here: the copies are its business
        return;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
        writeElsewhere(); // something else by that name: leave it be
    std::vector<EarlierCopy> copies = earlierCopies();
    for (auto copy = copies.begin(); copy != copies.end(); ++copy)
        if (offerCopy(*copy)) {
            copies.erase(copies.begin(), copy + 1); // the rest are older
            showOtherCopies(copies);
            screens.recoverButton(true);
            return;
        }
}

UnsavedChanges::~UnsavedChanges() {
    writer.stop();
    if (folderLock >= 0)
        ::close(folderLock);
}

// Only one game in a folder writes "map.unsaved.bmp" and looks at what earlier
// ones left: the one holding a lock on the folder (dropped with the process,
// however it ends).
bool UnsavedChanges::claimFolder() {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true; // nothing to lock: no other game can read this folder either
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        folderLock = folder; // a folder without locks is taken as ours
        return true;
    }
    ::close(folder);
    return false;
}

// From now on this game keeps its changes under a name of its own, as a
// second game in the folder does: the copy at the shared name stays as it is.
// Already under one that now refuses writes (made read-only or immutable
// from outside), it takes another: named by the time now, which a later game
// takes for a copy as it takes the first, and never a file that is there.
void UnsavedChanges::writeElsewhere() {
    const std::string shared = recoveryPathFor(mapPath);
    const long processId = long(::getpid());
    const std::string current = writer.path();
    const std::time_t from = ownName ? std::time(nullptr) : started;
    const std::string name = firstFreeName([&](int number) {
        const std::string candidate = secondGameName(shared, from + number - 1, processId);
        return candidate == current ? secondGameName(shared, from + number, processId) : candidate;
    });
    writer.setPath(name);
    ownName = true;
    copyHeld = announced = false;
}

// After a failed write: whether the file where this game writes its copy is
// one it may not replace (another player's at the shared name, in a folder
// they share; its own, made read-only or immutable from outside) while the
// folder itself takes new files.
bool UnsavedChanges::copyIsNotOursToReplace() const {
    const int fd = ::open(writer.path().c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return (errno == EACCES || errno == EPERM) && ::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

void UnsavedChanges::startWrite(double now) {
    schedule.writeStarted(now);
    writer.start(cellsKept.snapshot(writer.takeCells()), worldOrigin);
    ++writesBegun;
}

// Every write's outcome is taken in here, once.
void UnsavedChanges::recordOutcome(bool written, Tell tell) {
    tellSetAside();
    schedule.writeFinished(written);
    const std::string path = writer.path();
    if (written) {
        copyHeld = true;
        if (tell == Tell::always || (tell == Tell::asItHappens && !announced))
            print(keptLine(path));
        announced = announced || tell != Tell::nobody;
    } else {
        if (tell == Tell::always || (tell == Tell::asItHappens && !failing))
            print("[ERROR] Unsaved changes could not be written to " + path);
        if (tell == Tell::asItHappens && !failing)
            screens.message("Unsaved changes could not be written to " + path, true);
        if (tell != Tell::nobody)
            announced = false;
    }
    failing = !written;
}

void UnsavedChanges::takeOutcome(bool written, double now) {
    if (!written && copyIsNotOursToReplace()) {
        tellSetAside();
        schedule.writeFinished(written);
        writeElsewhere();
        startWrite(now); // at once, under the new name
        return;
    }
    recordOutcome(written, Tell::asItHappens);
}

// A file that stood where this game writes its copy, and was not its own
// write (a copy the player renamed there, another game's), went aside whole.
void UnsavedChanges::tellSetAside() {
    for (const RecoveryWriter::SetAside& aside : writer.takeSetAside()) {
        print("The file that was at " + writer.path() + ", written " + describeTime(aside.written) + ", is kept as " +
              aside.keptAs);
        screens.message("The file that was at " + writer.path() + " is kept as " + aside.keptAs, false);
    }
}

// The copies of unsaved changes that earlier games left in the folder, newest first.
std::vector<UnsavedChanges::EarlierCopy> UnsavedChanges::earlierCopies() const {
    const std::string recoveryPath = recoveryPathFor(mapPath); // the shared name, whatever this game writes to
    std::vector<EarlierCopy> found;
    DIR* folder = ::opendir(".");
    if (!folder)
        return found;
    while (const dirent* entry = ::readdir(folder)) {
        const CopyName kind = copyNameKind(recoveryPath, entry->d_name);
        if (kind == CopyName::none || copyOfARunningGame(entry->d_name))
            continue; // its game still runs, and holds it
        struct stat info {};
        if (::stat(entry->d_name, &info) == 0 && S_ISREG(info.st_mode))
            found.push_back({entry->d_name, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, kind});
    }
    ::closedir(folder);
    std::sort(found.begin(), found.end(), [](const EarlierCopy& a, const EarlierCopy& b) {
        if (a.written != b.written || a.writtenNanoseconds != b.writtenNanoseconds)
            return a.written != b.written ? a.written > b.written : a.writtenNanoseconds > b.writtenNanoseconds;
        return (a.kind == CopyName::copy) > (b.kind == CopyName::copy) || (a.kind == b.kind && a.path < b.path);
    });
    return found;
}

// A copy that cannot be loaded is said; at the shared name it is given a name
// that says so, so that this game's own copy does not replace it.
void UnsavedChanges::refuseCopy(const EarlierCopy& copy, const std::string& reason) {
    print("[ERROR] Bad recovery copy: " + copy.path + ": " + reason);
    if (copy.kind != CopyName::copy)
        return;
    const std::string kept = keepUnderFreeName(
        copy.path, [&](int number) { return unloadableName(copy.path, number); }, Aside::moved);
    if (kept.empty()) {
        writeElsewhere();
        screens.startupNote(copy.path + " could not be read: it stays as it is");
        return;
    }
    print("The recovery copy that could not be loaded is kept as " + kept);
    screens.startupNote(copy.path + " could not be read: kept as " + kept);
}

// Puts the copy on offer when it loads; false when it does not.
bool UnsavedChanges::offerCopy(const EarlierCopy& copy) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    const FileRead got = readWholeFile(copy.path.c_str(), bytes, &why);
    if (got == FileRead::missing)
        return false;
    MapRead read;
    if (got == FileRead::read)
        read = readMapBytes(bytes.data(), bytes.size());
    else
        read.reason = why;
    if (read.status != MapStatus::loaded) {
        refuseCopy(copy, read.reason);
        return false;
    }
    offered = std::move(read.cells);
    offeredCopy = copy;
    offeredOrigin = recordedOrigin(bytes.data(), bytes.size());

    const std::string when = describeTime(copy.written);
    print("Unsaved changes found in " + copy.path + ", written " + when);
    const std::string start = "\"Start\" plays " + mapPath + " and " +
                              (copy.kind == CopyName::copy ? "keeps them as " + firstFreeName([&](int number) {
                                                                 return asideName(copy.path, copy.written, number);
                                                             })
                                                           : "leaves them where they are");
    print("\"Recover\" plays them; " + start);
    // One note, one line for each: which copy, then what each button does with it.
    std::string offer = "Unsaved changes of " + when + " are in " + copy.path + "\n\"Recover\" plays them\n" + start;
    if (!offeredOrigin.sameAs(worldOrigin)) {
        const std::string changed = mapPath + (offeredOrigin.kind == MapOrigin::Kind::unknown ? " may have" : " has") +
                                    " changed since these unsaved changes were made";
        print(changed + ": saving them keeps it under a name of its own first");
        offer += "\n" + changed;
    }
    screens.startupNote(offer);
    return true;
}

void UnsavedChanges::showOtherCopies(const std::vector<EarlierCopy>& others) {
    for (const EarlierCopy& other : others)
        print("More unsaved changes are kept in " + other.path + ", written " + describeTime(other.written));
    if (others.size() == 1) {
        screens.startupNote("1 more copy of unsaved changes is in " + others.front().path);
        return;
    }
    if (others.empty())
        return;
    // Named as they are: the shared name (an earlier game's copy that is not
    // on offer) matches no pattern of the names with a time in them.
    const std::string copyPath = recoveryPathFor(mapPath);
    const bool atTheSharedName =
        std::any_of(others.begin(), others.end(), [&](const EarlierCopy& other) { return other.path == copyPath; });
    std::string names = taggedName(copyPath, "-*");
    if (atTheSharedName)
        names = others.size() == 2 ? others[0].path + " and " + others[1].path : copyPath + " and " + names;
    screens.startupNote(std::to_string(others.size()) + " more copies of unsaved changes are in this folder: " + names);
}

// This game is about to keep its copy at the shared name: a copy an earlier
// game left there is first set aside, whole, under a name no write touches.
void UnsavedChanges::clearTheSharedName() {
    if (ownName || copyHeld)
        return;
    const std::string path = writer.path();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return;
    const std::string kept = keepUnderFreeName(
        path, [&](int number) { return asideName(path, info.st_mtime, number); }, Aside::moved);
    if (kept.empty()) {
        writeElsewhere();
        print("[ERROR] The unsaved changes in " + path + " could not be set aside: they stay there");
        screens.message("The unsaved changes in " + path + " stay there", true);
        return;
    }
    const std::string when = describeTime(info.st_mtime);
    print("The unsaved changes of " + when + " are kept as " + kept);
    screens.message("Unsaved changes of " + when + " kept as " + kept, false); // short enough for the window
}

void UnsavedChanges::writeNow() {
    writer.wait();
    // A write that finished since the last frame has not been reported yet.
    if (const std::optional<bool> outcome = writer.finished())
        recordOutcome(*outcome, Tell::nobody);
    // A copy written before that another file has replaced since (a copy
    // the player renamed to its name) holds these changes no more.
    if (schedule.unkept() || (changesUnsaved && copyHeld && !failing && !writer.holdsOwn())) {
        MapCells cells;
        world.copyCells(cells);
        bool written = writer.writeNow(cells, worldOrigin);
        if (!written && copyIsNotOursToReplace()) {
            tellSetAside();
            writeElsewhere();
            written = writer.writeNow(cells, worldOrigin);
        }
        schedule.writeStarted(clock());
        recordOutcome(written, Tell::always);
    } else if (changesUnsaved && !failing) {
        // Written before, or recovered and not changed since: as the console said, or would have.
        const std::string where = copyHeld ? writer.path() : recoveredFrom;
        if (!where.empty())
            print(keptLine(where));
    }
}

bool UnsavedChanges::recover() {
    if (!offered)
        return false;
    world.takeCells(*offered);
    cellsKept.reset(*offered);
    offered.reset();
    screens.recoverButton(false);
    // The world is the copy's now, and so is the map file it was made from:
    // a save must not cost the one in the folder if that is another.
    if (!offeredOrigin.sameAs(worldOrigin) && world.keepMapFileOnSave == KeepOldMap::no)
        world.keepMapFileOnSave = KeepOldMap::asReplaced;
    worldOrigin = offeredOrigin;
    changesUnsaved = true;
    recoveredFrom = offeredCopy.path;
    // This game's writes bring the copy at the shared name up to date.
    copyHeld = offeredCopy.kind == CopyName::copy && !ownName;
    if (copyHeld)
        writer.adopt();
    print("Recovered the world from " + recoveredFrom);
    clearTheSharedName();
    return true;
}

void UnsavedChanges::decline() {
    if (!offered)
        return;
    offered.reset();
    screens.recoverButton(false);
    clearTheSharedName(); // a copy offered under another name stays where it is
}

void UnsavedChanges::edited(int x, int y, int z, int id) {
    const std::size_t index = MapCells::indexOf(x, y, z);
    if (index >= cellsKept.cells().ids.size())
        return;                                 // the cell is outside the world
    const std::uint8_t kept = std::uint8_t(id); // as the map file holds it
    if (cellsKept.cells().ids[index] == kept)
        return; // the cell holds what it held: nothing is unsaved
    cellsKept.set(index, kept);
    schedule.edited(clock());
    changesUnsaved = true;
}

void UnsavedChanges::keep() {
    const double now = clock();
    if (const std::optional<bool> outcome = writer.finished())
        takeOutcome(*outcome, now);
    if (schedule.due(now))
        startWrite(now);
}

void UnsavedChanges::beforeSave() {
    if (world.keepMapFileOnSave == KeepOldMap::asUnloadable)
        return; // a map that could not be loaded is kept as such
    const MapOrigin there = originOfFile(mapPath.c_str());
    const bool another = there.kind != MapOrigin::Kind::noFile && !there.sameAs(worldOrigin);
    world.keepMapFileOnSave = another ? KeepOldMap::asReplaced : KeepOldMap::no;
}

void UnsavedChanges::afterSave(bool saved, const MapOrigin& written) {
    if (!saved)
        return;
    writer.wait(); // a write under way would put the copy back
    if (const std::optional<bool> outcome = writer.finished())
        recordOutcome(*outcome, Tell::nobody);
    schedule.saved();
    // Only this game's copy: another's, or one set aside, is not this world's.
    if (copyHeld)
        writer.remove();
    else
        removeStaleTemporaries(writer.path()); // what writes cut off half-way left
    // The copy "Recover" played is in the map file now.
    if (!recoveredFrom.empty() && recoveredFrom != writer.path())
        std::remove(recoveredFrom.c_str());
    recoveredFrom.clear();
    copyHeld = announced = failing = changesUnsaved = false;
    worldOrigin = written;
}

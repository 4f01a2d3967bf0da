// The recovery copy of unsaved changes: written a few seconds after edits and
// whenever the game ends in a way it can act on, offered on the title screen
// at the next start, removed once "Save this World" has the world. Each copy
// records the map file its world was made from, so that no choice on the
// title screen costs a map the copy was not made from.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <GL/freeglut.h>

#include "files/free_name.h"
#include "files/safe_write.h"
#include "files/whole_file.h"
#include "game/game.h"
#include "game/step_clock.h"
#include "recovery/kept_cells.h"
#include "recovery/origin.h"
#include "recovery/schedule.h"
#include "recovery/writer.h"

namespace {

// A copy of unsaved changes that an earlier game left in the folder.
struct EarlierCopy {
    std::string path;
    std::time_t written = 0;
    long writtenNanoseconds = 0; // to tell copies written within one second apart
    CopyName kind = CopyName::none;
};

struct UnsavedChanges {
    RecoverySchedule schedule;
    // So that a frame starting a write neither gathers every cell from the
    // chunks nor copies them all.
    KeptCells cellsKept;
    RecoveryWriter* writer = nullptr; // made at start-up; the exit handlers use it
    int folderLock = -1;              // held for the game's life: see claimFolder
    std::time_t started = 0;
    MapOrigin worldOrigin;     // the map file the world was made from, as the copies record it
    bool copyHeld = false;     // the file at the writer's path is this game's to replace and remove
    bool ownName = false;      // the writer writes under this game's own name, not the shared one
    bool announced = false;    // the console has said where the changes are kept
    bool failing = false;      // the last write failed and said so
    bool unsaved = false;      // the world holds changes that the map file does not
    std::string recoveredFrom; // the copy "Recover" played, until the world is saved

    // The newest copy of an earlier game, on offer on the title screen until a choice is made.
    std::optional<MapCells> offered;
    EarlierCopy offeredCopy;
    MapOrigin offeredOrigin;

    bool finalWriteDone = false;
    int writesStarted = 0; // on the writer's thread, since start-up
};

UnsavedChanges state;
volatile std::sig_atomic_t endSignal = 0;

void print(const std::string& line) {
    std::puts(line.c_str());
    std::fflush(stdout);
}

std::string keptLine(const std::string& path) { return "Unsaved changes are kept in " + path; }

// Only one game in a folder writes "map.unsaved.bmp" and looks at what earlier
// ones left: the one holding a lock on the folder (dropped with the process,
// however it ends).
bool claimFolder() {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true; // nothing to lock: no other game can read this folder either
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) {
        state.folderLock = folder; // a folder without locks is taken as ours
        return true;
    }
    ::close(folder);
    return false;
}

// From now on this game keeps its changes under a name of its own, as a
// second game in the folder does: the copy at the shared name stays as it is.
void writeElsewhere() {
    state.writer->setPath(secondGameName(recoveryPathFor(mapFileName), state.started, long(::getpid())));
    state.ownName = true;
    state.copyHeld = state.announced = false;
}

// After a failed write at the shared name: whether the copy there is one this
// game may not replace (another player's, in a folder they share) while the
// folder itself takes new files.
bool copyIsNotOursToReplace() {
    if (state.ownName)
        return false;
    const int fd = ::open(state.writer->path().c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return (errno == EACCES || errno == EPERM) && ::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

void startWrite(double now) {
    state.schedule.writeStarted(now);
    state.writer->start(state.cellsKept.snapshot(state.writer->takeCells()), state.worldOrigin);
    ++state.writesStarted;
}

void report(bool written) {
    const std::string path = state.writer->path();
    if (written) {
        state.copyHeld = true;
        state.failing = false;
        if (!state.announced)
            print(keptLine(path));
        state.announced = true;
        return;
    }
    if (!state.failing) {
        print("[ERROR] Unsaved changes could not be written to " + path);
        showMessage("Unsaved changes could not be written to " + path, true);
        glutPostRedisplay(); // the game may be standing still
    }
    state.failing = true;
    state.announced = false;
}

void takeOutcome(bool written, double now) {
    state.schedule.writeFinished(written);
    if (!written && copyIsNotOursToReplace()) {
        writeElsewhere();
        startWrite(now); // at once, under the new name
        return;
    }
    report(written);
}

void onEndSignal(int ending) { endSignal = ending; }

// The command name of process `pid`, or "" when it cannot be told.
std::string commandOf(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// Whether process `pid` is a game that still runs: its copy is its own.
bool gameStillRunning(long pid) {
    if (pid <= 0 || pid == long(::getpid()) || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    const std::string theirs = commandOf(pid);
    return theirs.empty() || theirs == commandOf(long(::getpid()));
}

// The copies of unsaved changes that earlier games left in the folder, newest first.
std::vector<EarlierCopy> earlierCopies(const std::string& recoveryPath) {
    std::vector<EarlierCopy> found;
    DIR* folder = ::opendir(".");
    if (!folder)
        return found;
    while (const dirent* entry = ::readdir(folder)) {
        long processId = 0;
        const CopyName kind = copyNameKind(recoveryPath, entry->d_name, &processId);
        if (kind == CopyName::none || (kind == CopyName::otherGame && gameStillRunning(processId)))
            continue;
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
void refuseCopy(const EarlierCopy& copy, const std::string& reason) {
    print("[ERROR] Bad recovery copy: " + copy.path + ": " + reason);
    if (copy.kind != CopyName::copy)
        return;
    const std::string kept = keepUnderFreeName(
        copy.path, [&](int number) { return unloadableName(copy.path, number); }, Aside::moved);
    if (kept.empty()) {
        writeElsewhere();
        showStartupNote(copy.path + " could not be read: it stays as it is");
        return;
    }
    print("The recovery copy that could not be loaded is kept as " + kept);
    showStartupNote(copy.path + " could not be read: kept as " + kept);
}

// Puts the copy on offer when it loads; false when it does not.
bool offerCopy(const EarlierCopy& copy) {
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
    state.offered = std::move(read.cells);
    state.offeredCopy = copy;
    state.offeredOrigin = recordedOrigin(bytes.data(), bytes.size());

    const std::string when = describeTime(copy.written);
    print("Unsaved changes found in " + copy.path + ", written " + when);
    showStartupNote("Unsaved changes of " + when + " are in " + copy.path + ": \"Recover\" plays them");
    const std::string start =
        std::string("\"Start\" plays ") + mapFileName + " and " +
        (copy.kind == CopyName::copy
             ? "keeps them as " + firstFreeName([&](int number) { return asideName(copy.path, copy.written, number); })
             : "leaves them where they are");
    print("\"Recover\" plays them; " + start);
    showStartupNote(start);
    if (!state.offeredOrigin.sameAs(state.worldOrigin)) {
        const std::string changed = std::string(mapFileName) +
                                    (state.offeredOrigin.kind == MapOrigin::Kind::unknown ? " may have" : " has") +
                                    " changed since these unsaved changes were made";
        print(changed + ": saving them keeps it under a name of its own first");
        showStartupNote(changed);
    }
    return true;
}

void showOtherCopies(const std::vector<EarlierCopy>& others) {
    for (const EarlierCopy& other : others)
        print("More unsaved changes are kept in " + other.path + ", written " + describeTime(other.written));
    if (others.size() == 1)
        showStartupNote("1 more copy of unsaved changes is in " + others.front().path);
    else if (others.size() > 1)
        showStartupNote(std::to_string(others.size()) + " more copies of unsaved changes are in this folder: " +
                        taggedName(recoveryPathFor(mapFileName), "-*"));
}

// This game is about to keep its copy at the shared name: a copy an earlier
// game left there is first set aside, whole, under a name no write touches.
void clearTheSharedName() {
    if (state.ownName || state.copyHeld)
        return;
    const std::string path = state.writer->path();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return;
    const std::string kept =
        keepUnderFreeName(path, [&](int number) { return asideName(path, info.st_mtime, number); }, Aside::moved);
    if (kept.empty()) {
        writeElsewhere();
        print("[ERROR] The unsaved changes in " + path + " could not be set aside: they stay there");
        showMessage("The unsaved changes in " + path + " stay there", true);
        return;
    }
    const std::string when = describeTime(info.st_mtime);
    print("The unsaved changes of " + when + " are kept as " + kept);
    showMessage("Unsaved changes of " + when + " kept as " + kept, false); // short enough for the window
}

} // namespace

void writeUnsavedChangesNow() {
    if (!state.writer)
        return;
    RecoveryWriter& writer = *state.writer;
    writer.wait();
    // A write that finished since the last frame has not been reported yet.
    if (const std::optional<bool> outcome = writer.finished()) {
        state.schedule.writeFinished(*outcome);
        state.copyHeld = state.copyHeld || *outcome;
        state.failing = !*outcome;
    }
    if (state.schedule.unkept()) {
        MapCells cells;
        world->copyCells(cells);
        bool written = writer.writeNow(cells, state.worldOrigin);
        if (!written && copyIsNotOursToReplace()) {
            writeElsewhere();
            written = writer.writeNow(cells, state.worldOrigin);
        }
        const double now = monotonicSeconds();
        state.schedule.writeStarted(now);
        state.schedule.writeFinished(written);
        state.copyHeld = state.copyHeld || written;
        state.failing = !written;
        state.announced = written;
        print(written ? keptLine(writer.path()) : "[ERROR] Unsaved changes could not be written to " + writer.path());
    } else if (state.unsaved && !state.failing) {
        // Written before, or recovered and not changed since: as the console said, or would have.
        const std::string where = state.copyHeld ? writer.path() : state.recoveredFrom;
        if (!where.empty())
            print(keptLine(where));
    }
}

bool changesUnsaved() { return state.unsaved; }

int recoveryWritesStarted() { return state.writesStarted; }

void waitForRecoveryWrite() {
    if (state.writer)
        state.writer->wait();
}

std::string recoveryCopyPath() { return state.writer ? state.writer->path() : ""; }

void offerRecovery() {
    state.started = std::time(nullptr);
    const std::string path = recoveryPathFor(mapFileName);
    state.writer = new RecoveryWriter(path);
    state.worldOrigin = originOfFile(mapFileName);
    MapCells cells;
    world->copyCells(cells);
    state.cellsKept.reset(cells);
    if (!claimFolder()) {
        writeElsewhere(); // another game plays here: the copies are its business
        return;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
        writeElsewhere(); // something else by that name: leave it be
    std::vector<EarlierCopy> copies = earlierCopies(path);
    for (auto copy = copies.begin(); copy != copies.end(); ++copy)
        if (offerCopy(*copy)) {
            copies.erase(copies.begin(), copy + 1); // the rest are older
            showOtherCopies(copies);
            showRecoverButton(true);
            return;
        }
}

namespace {

// On the way out, once: the changes no copy holds yet are written.
void finalWrite() {
    if (!state.writer || state.finalWriteDone)
        return;
    state.finalWriteDone = true;
    writeUnsavedChangesNow();
    state.writer->stop();
}

} // namespace

void keepChangesWhenTheGameEnds() {
    std::atexit(finalWrite);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int ending : {SIGTERM, SIGINT, SIGHUP})
        sigaction(ending, &action, nullptr);
}

void recoverWorld() {
    if (!state.offered)
        return;
    world->takeCells(*state.offered);
    state.cellsKept.reset(*state.offered);
    state.offered.reset();
    showRecoverButton(false);
    // The world is the copy's now, and so is the map file it was made from:
    // a save must not cost the one in the folder if that is another.
    if (!state.offeredOrigin.sameAs(state.worldOrigin) && world->keepMapFileOnSave == KeepOldMap::no)
        world->keepMapFileOnSave = KeepOldMap::asReplaced;
    state.worldOrigin = state.offeredOrigin;
    state.unsaved = true;
    state.recoveredFrom = state.offeredCopy.path;
    // This game's writes bring the copy at the shared name up to date.
    state.copyHeld = state.offeredCopy.kind == CopyName::copy && !state.ownName;
    print("Recovered the world from " + state.recoveredFrom);
    clearTheSharedName();
    startGame();
}

void declineRecovery() {
    if (!state.offered)
        return;
    state.offered.reset();
    showRecoverButton(false);
    clearTheSharedName(); // a copy offered under another name stays where it is
}

void noteWorldEdited(int x, int y, int z) {
    const std::size_t index = MapCells::indexOf(x, y, z);
    if (index >= state.cellsKept.cells().ids.size())
        return; // no copy is kept (see keepUnsavedChanges), or the cell is outside the world
    const std::uint8_t id = std::uint8_t(world->getBlock(x, y, z));
    if (state.cellsKept.cells().ids[index] == id)
        return; // the cell holds what it held: nothing is unsaved
    state.cellsKept.set(index, id);
    state.schedule.edited(monotonicSeconds());
    state.unsaved = true;
}

void keepUnsavedChanges() {
    if (!state.writer)
        return; // a game put together without start-up (the GL tests') keeps no copy
    if (endSignal != 0) {
        const int ending = endSignal;
        finalWrite();
        std::signal(ending, SIG_DFL);
        std::raise(ending);
        return;
    }
    const double now = monotonicSeconds();
    if (const std::optional<bool> outcome = state.writer->finished())
        takeOutcome(*outcome, now);
    if (state.schedule.due(now))
        startWrite(now);
}

void recoveryAfterSave(bool saved) {
    if (!saved || !state.writer)
        return;
    RecoveryWriter& writer = *state.writer;
    state.schedule.saved();
    writer.wait(); // a write under way would put the copy back
    if (writer.finished().value_or(false))
        state.copyHeld = true;
    // Only this game's copy: another's, or one set aside, is not this world's.
    if (state.copyHeld)
        writer.remove();
    else
        removeStaleTemporaries(writer.path()); // what writes cut off half-way left
    // The copy "Recover" played is in the map file now.
    if (!state.recoveredFrom.empty() && state.recoveredFrom != writer.path())
        std::remove(state.recoveredFrom.c_str());
    state.recoveredFrom.clear();
    state.copyHeld = state.announced = state.failing = state.unsaved = false;
    state.worldOrigin = originOfFile(mapFileName);
}

void resetRecovery() {
    if (state.writer) {
        state.writer->stop();
        delete state.writer;
    }
    if (state.folderLock >= 0)
        ::close(state.folderLock);
    state = UnsavedChanges();
    endSignal = 0;
}

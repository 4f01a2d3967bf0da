// The recovery copy of unsaved changes: written a few seconds after edits and
// whenever the game ends in a way it can act on, offered on the title screen
// at the next start, removed once "Save this World" has the world.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/step_clock.h"
#include "recovery/kept_cells.h"
#include "recovery/schedule.h"
#include "recovery/writer.h"

namespace {

RecoverySchedule schedule;
// So that a frame starting a write neither gathers every cell from the
// chunks nor copies them all.
KeptCells cellsKept;
RecoveryWriter* writer = nullptr; // made at start-up, never deleted: exit handlers use it
bool copyHeld = false;            // the file at the writer's path is this game's to replace and remove
bool announced = false;           // the console has said where the changes are kept
bool failing = false;             // the last write failed and said so

// An earlier game's copy, on offer on the title screen until a choice is made.
std::optional<MapCells> offered;
std::time_t offeredWritten = 0;

volatile std::sig_atomic_t endSignal = 0;
bool finalWriteDone = false;

void print(const std::string& line) {
    std::puts(line.c_str());
    std::fflush(stdout);
}

// Only one game in a folder writes "map.unsaved.bmp" and looks at what an
// earlier one left there: the one holding a lock on the folder (dropped with
// the process, however it ends).
bool claimFolder() {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true; // nothing to lock: no other game can read this folder either
    if (::flock(folder, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK)
        return true; // kept open for the game's life; a folder without locks is taken as ours
    ::close(folder);
    return false;
}

// Gives the file a name from `nameFor(1)`, `nameFor(2)`, ... that no file has;
// returns it, or "" when it could not be moved.
std::string moveAside(const std::string& path, const std::function<std::string(int)>& nameFor) {
    for (int number = 1; number < 1000; ++number) {
        const std::string aside = nameFor(number);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST)
            return "";
    }
    return "";
}

// The copy at the recovery path stays where it is: this game writes elsewhere.
void writeElsewhere() { writer->setPath(secondGameName(recoveryPathFor(mapFileName), std::time(nullptr), long(::getpid()))); }

void report(bool written) {
    if (written) {
        copyHeld = true;
        failing = false;
        if (!announced)
            print("Unsaved changes are kept in " + writer->path());
        announced = true;
        return;
    }
    if (!failing) {
        print("[ERROR] Unsaved changes could not be written to " + writer->path());
        showMessage("Unsaved changes could not be written to " + writer->path(), true);
        glutPostRedisplay(); // the game may be standing still
    }
    failing = true;
    announced = false;
}

// Writes what no copy holds yet, on this thread, once.
void finalWrite() {
    if (!writer || finalWriteDone)
        return;
    finalWriteDone = true;
    writer->wait();
    // A write that finished since the last frame has not been reported yet.
    const std::optional<bool> outcome = writer->finished();
    if (outcome)
        schedule.writeFinished(*outcome);
    if (schedule.unkept()) {
        MapCells cells;
        world->copyCells(cells);
        const bool written = writer->writeNow(cells);
        print(written ? "Unsaved changes are kept in " + writer->path()
                      : "[ERROR] Unsaved changes could not be written to " + writer->path());
    } else if (outcome.value_or(false) && !announced) {
        print("Unsaved changes are kept in " + writer->path()); // as the next frame would have said
    }
    writer->stop();
}

void onEndSignal(int ending) { endSignal = ending; }

} // namespace

void recoverWorld() {
    if (!offered)
        return;
    world->takeCells(*offered);
    cellsKept.reset(*offered);
    offered.reset();
    showRecoverButton(false);
    copyHeld = true; // the copy is this world's unsaved state now
    print("Recovered the world from " + writer->path());
    startGame();
}

namespace {

void offerCopy(const std::string& path, const struct stat& info) {
    MapRead read = readMapFile(path.c_str());
    if (read.status == MapStatus::loaded) {
        offered = std::move(read.cells);
        offeredWritten = info.st_mtime;
        const std::string when = describeTime(offeredWritten);
        print("Unsaved changes found in " + path + ", written " + when);
        showStartupNote("Unsaved changes of " + when + " are in " + path + ": \"Recover\" plays them");
        showRecoverButton(true);
        return;
    }
    if (read.status == MapStatus::missing)
        return;
    print("[ERROR] Bad recovery copy: " + path + ": " + read.reason);
    const std::string kept = moveAside(path, [&](int number) { return unloadableName(path, number); });
    if (kept.empty()) {
        writeElsewhere();
        showStartupNote(path + " could not be read: it stays as it is");
        return;
    }
    print("The recovery copy that could not be loaded is kept as " + kept);
    showStartupNote(path + " could not be read: kept as " + kept);
}

} // namespace

void offerRecovery() {
    const std::string path = recoveryPathFor(mapFileName);
    writer = new RecoveryWriter(path);
    MapCells cells;
    world->copyCells(cells);
    cellsKept.reset(cells);
    if (!claimFolder()) {
        writeElsewhere(); // another game plays here: its copy is its own
    } else {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            offerCopy(path, info);
        else if (::lstat(path.c_str(), &info) == 0)
            writeElsewhere(); // something else by that name: leave it be
    }

    std::atexit(finalWrite);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int ending : {SIGTERM, SIGINT, SIGHUP})
        sigaction(ending, &action, nullptr);
}

void declineRecovery() {
    if (!offered)
        return;
    offered.reset();
    showRecoverButton(false);
    const std::string path = writer->path();
    const std::string kept = moveAside(path, [&](int number) { return asideName(path, offeredWritten, number); });
    if (kept.empty()) {
        writeElsewhere();
        print("[ERROR] The unsaved changes in " + path + " could not be set aside: they stay there");
        showMessage("The unsaved changes in " + path + " stay there", true);
        return;
    }
    const std::string when = describeTime(offeredWritten);
    print("The unsaved changes of " + when + " are kept as " + kept);
    showMessage("Unsaved changes of " + when + " kept as " + kept, false); // short enough for the window
}

void noteWorldEdited(int x, int y, int z) {
    const std::size_t index = MapCells::indexOf(x, y, z);
    if (index >= cellsKept.cells().ids.size())
        return; // no copy is kept (see keepUnsavedChanges), or the cell is outside the world
    const std::uint8_t id = std::uint8_t(world->getBlock(x, y, z));
    if (cellsKept.cells().ids[index] == id)
        return; // the cell holds what it held: nothing is unsaved
    cellsKept.set(index, id);
    schedule.edited(monotonicSeconds());
}

void keepUnsavedChanges() {
    if (!writer)
        return; // a game put together without start-up (the GL tests') keeps no copy
    if (endSignal != 0) {
        const int ending = endSignal;
        finalWrite();
        std::signal(ending, SIG_DFL);
        std::raise(ending);
        return;
    }
    if (const std::optional<bool> outcome = writer->finished()) {
        schedule.writeFinished(*outcome);
        report(*outcome);
    }
    const double now = monotonicSeconds();
    if (!schedule.due(now))
        return;
    schedule.writeStarted(now);
    writer->start(cellsKept.snapshot(writer->takeCells()));
}

void recoveryAfterSave(bool saved) {
    if (!saved || !writer)
        return;
    schedule.saved();
    writer->wait(); // a write under way would put the copy back
    if (writer->finished().value_or(false))
        copyHeld = true;
    // Only this game's copy: another's, or one set aside, is not this world's.
    if (copyHeld)
        writer->remove();
    else
        removeStaleTemporaries(writer->path()); // what writes cut off half-way left
    copyHeld = announced = failing = false;
}

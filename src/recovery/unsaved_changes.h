// The recovery copy of unsaved changes: written a few seconds after edits and
// whenever the game ends in a way it can act on, offered on the title screen
// at the next start, removed once a save has the world. What is offered, set
// aside, kept and removed, the second game in a folder and the folder work
// all live here; the game shell shows what this asks it to (RecoveryScreens).
// No GL and no GLUT: a World built without a window will do.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recovery/kept_cells.h"
#include "recovery/origin.h"
#include "recovery/schedule.h"
#include "recovery/writer.h"
#include "world/world.h"

// What the screens show for the copies. Console lines are printed here.
struct RecoveryScreens {
    std::function<void(const std::string& text, bool problem)> message; // a note for a few seconds
    std::function<void(const std::string& text)> startupNote;           // until "Start"
    std::function<void(bool shown)> recoverButton;
};

class UnsavedChanges {
public:
    // Decides where this game keeps its copy of `world`, made from the map
    // at `mapPath`, finds the copies earlier games left in the working
    // folder, offers the newest (showing the "Recover" button) and names the
    // others. `clock` gives seconds on a monotonic clock.
    UnsavedChanges(World& world, std::string mapPath, RecoveryScreens screens, double (*clock)());
    // Waits for a write under way and gives up the folder.
    ~UnsavedChanges();
    UnsavedChanges(const UnsavedChanges&) = delete;
    UnsavedChanges& operator=(const UnsavedChanges&) = delete;

    // Cell (x, y, z), which is in the world, now holds `id`.
    void edited(int x, int y, int z, int id);
    // Each idle: reports a finished write and starts one that is due.
    void keep();
    // Writes what no copy holds yet, now and on this thread, after any write
    // under way, and says where the unsaved changes are: as the game does
    // when it ends.
    void writeNow();
    // "Recover": the world becomes the copy on offer. False with none on offer.
    bool recover();
    // "Start" with a copy on offer: sets it aside under a name of its own.
    void decline();
    // Just before a save ("Save this World"): when the map file is no longer
    // the one the world was made from (the map loaded at start, the one this
    // game last saved, or the recovered copy's map) because another game
    // saved, a tool replaced it or it became unreadable, the save is asked
    // to keep it aside whole first (World::keepMapFileOnSave). The files are
    // compared by their bytes' size and hash, not by their times.
    void beforeSave();
    // After a save: a successful one, which wrote a file of `written`
    // origin, removes the game's copy and the one "Recover" played.
    void afterSave(bool saved, const MapOrigin& written);

    // Whether the world holds changes that the map file does not: edits, or
    // a recovered copy, since start-up or the last save.
    bool unsaved() const { return changesUnsaved; }
    int writesStarted() const { return writesBegun; }
    void waitForWrite() { writer.wait(); }
    // Waits for a write under way and ends the writer's thread: after the
    // last writeNow, on the way out.
    void stopWriting() { writer.stop(); }
    std::string copyPath() const { return writer.path(); }

private:
    // A copy of unsaved changes that an earlier game left in the folder.
    struct EarlierCopy {
        std::string path;
        std::time_t written = 0;
        long writtenNanoseconds = 0; // to tell copies written within one second apart
        CopyName kind = CopyName::none;
    };
    // Who hears of a write's outcome: the console and the screen (idle), the
    // console alone and always (the last write), or nobody yet.
    enum class Tell { asItHappens, always, nobody };

    bool claimFolder();
    void writeElsewhere();
    bool copyIsNotOursToReplace() const;
    void startWrite(double now);
    void takeOutcome(bool written, double now);
    void recordOutcome(bool written, Tell tell);
    void tellSetAside();
    std::vector<EarlierCopy> earlierCopies() const;
    void refuseCopy(const EarlierCopy& copy, const std::string& reason);
    bool offerCopy(const EarlierCopy& copy);
    void showOtherCopies(const std::vector<EarlierCopy>& others);
    void clearTheSharedName();

    World& world;
    const std::string mapPath;
    const RecoveryScreens screens;
    double (*const clock)();

    RecoverySchedule schedule;
    // So that a frame starting a write neither gathers every cell from the
    // chunks nor copies them all.
    KeptCells cellsKept;
    RecoveryWriter writer;
    int folderLock = -1; // held for the game's life: see claimFolder
    std::time_t started = 0;
    MapOrigin worldOrigin;  // the map file the world was made from, as the copies record it
    bool copyHeld = false;  // the file at the writer's path is this game's to replace and remove
    bool ownName = false;   // the writer writes under this game's own name, not the shared one
    bool announced = false; // the console has said where the changes are kept
    bool failing = false;   // the last write failed and said so
    bool changesUnsaved = false;
    std::string recoveredFrom; // the copy "Recover" played, until the world is saved

    // The newest copy of an earlier game, on offer on the title screen until a choice is made.
    std::optional<MapCells> offered;
    EarlierCopy offeredCopy;
    MapOrigin offeredOrigin;

    int writesBegun = 0; // on the writer's thread, since start-up
};

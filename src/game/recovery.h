// The shell's side of the recovery copy of unsaved changes
// (recovery/unsaved_changes.h): this game's one copy, shown on its screens,
// written when the game ends; and the one way play changes a cell.
#pragma once

#include <string>

#include "recovery/origin.h"

// The one way play changes a cell: sets cell (x, y, z) to `id` and tells the
// recovery copy what it now holds. Callers never call World::setBlock for
// an edit of the player's.
void changeCell(int x, int y, int z, int id);
// For tests that watch every cell play changes (the play fuzzer): `watcher`
// hears each changeCell after it is done; nullptr stops it.
using CellWatcher = void (*)(int x, int y, int z, int id);
void watchCellChanges(CellWatcher watcher);

// At start-up, once the world is loaded: decides where this game keeps its
// copy, finds the copies earlier games left in the folder, offers the newest
// on the title screen and names the others.
void offerRecovery();
// Has exit and the end signals (SIGTERM, SIGINT, SIGHUP) write what no copy
// holds yet, once offerRecovery has run.
void keepChangesWhenTheGameEnds();
// Forgets all of the above, after waiting for a write under way: for tests
// that start many games in one process.
void resetRecovery();
// Writes what no copy holds yet, now and on this thread, after any write
// under way, and says where the unsaved changes are: as the game does when
// it ends.
void writeUnsavedChangesNow();
// Whether the world holds changes that the map file does not: edits, or a
// recovered copy, since start-up or the last save.
bool changesUnsaved();
// For tests: how many writes of the copy idle has started on the writer's
// thread; waiting for the one under way (its outcome is still reported by
// the next idle); and where this game keeps its copy ("" before start-up).
int recoveryWritesStarted();
void waitForRecoveryWrite();
std::string recoveryCopyPath();
// For tests that fork the game (the play fuzzer runs its "End" in a child,
// which has no thread but the one that forked): waits for a write under way
// and ends the writer's thread. The next write starts it again.
void stopRecoveryWrites();
// "Recover": plays the copy on offer.
void recoverWorld();
// "Start" with a copy on offer: sets it aside under a name of its own.
void declineRecovery();
// From idle: starts a write when one is due, reports finished ones, and ends
// the game after an end signal once the changes are written.
void keepUnsavedChanges();
// Just before "Save this World": a map file that is no longer the one the
// world was made from is kept aside by the save (see UnsavedChanges::beforeSave).
void recoveryBeforeSave();
// After "Save this World": a successful save, which wrote a map file of
// origin `written`, removes the game's copy.
void recoveryAfterSave(bool saved, const MapOrigin& written);

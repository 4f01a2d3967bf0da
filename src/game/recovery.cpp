// The recovery copy's glue to the screens, GLUT and the process's end; what
// it does lives in recovery/unsaved_changes.cpp.
#include "game/recovery.h"

#include <csignal>
#include <cstdlib>

#include <GL/freeglut.h>

#include "game/game.h"
#include "game/messages.h"
#include "game/screens.h"
#include "game/step_clock.h"
#include "recovery/unsaved_changes.h"

namespace {

UnsavedChanges* changes = nullptr; // made at start-up; the exit handlers use it
bool finalWriteDone = false;
volatile std::sig_atomic_t endSignal = 0;
CellWatcher cellWatcher = nullptr;

RecoveryScreens shellScreens() {
    RecoveryScreens screens;
    screens.message = [](const std::string& text, bool problem) {
        showMessage(text, problem);
        glutPostRedisplay(); // the game may be standing still
    };
    screens.startupNote = showStartupNote;
    screens.recoverButton = showRecoverButton;
    return screens;
}

void onEndSignal(int ending) { endSignal = ending; }

// On the way out, once: the changes no copy holds yet are written.
void finalWrite() {
    if (!changes || finalWriteDone)
        return;
    finalWriteDone = true;
    changes->writeNow();
    changes->stopWriting();
}

} // namespace

void changeCell(int x, int y, int z, int id) {
    world->setBlock(x, y, z, id);
    if (changes) // a game put together without start-up (the GL tests') keeps no copy
        changes->edited(x, y, z, id);
    if (cellWatcher)
        cellWatcher(x, y, z, id);
}

void watchCellChanges(CellWatcher watcher) { cellWatcher = watcher; }

void offerRecovery() { changes = new UnsavedChanges(*world, mapFileName, shellScreens(), monotonicSeconds); }

void keepChangesWhenTheGameEnds() {
    std::atexit(finalWrite);
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int ending : {SIGTERM, SIGINT, SIGHUP})
        sigaction(ending, &action, nullptr);
}

void resetRecovery() {
    delete changes;
    changes = nullptr;
    finalWriteDone = false;
    endSignal = 0;
}

void writeUnsavedChangesNow() {
    if (changes)
        changes->writeNow();
}

bool changesUnsaved() { return changes && changes->unsaved(); }

int recoveryWritesStarted() { return changes ? changes->writesStarted() : 0; }

void waitForRecoveryWrite() {
    if (changes)
        changes->waitForWrite();
}

void stopRecoveryWrites() {
    if (changes)
        changes->stopWriting();
}

std::string recoveryCopyPath() { return changes ? changes->copyPath() : ""; }

void recoverWorld() {
    if (changes && changes->recover())
        startGame();
}

void declineRecovery() {
    if (changes)
        changes->decline();
}

void keepUnsavedChanges() {
    if (!changes)
        return;
    if (endSignal != 0) {
        const int ending = endSignal;
        finalWrite();
        std::signal(ending, SIG_DFL);
        std::raise(ending);
        return;
    }
    changes->keep();
}

void recoveryBeforeSave() {
    if (changes)
        changes->beforeSave();
}

void recoveryAfterSave(bool saved, const MapOrigin& written) {
    if (changes)
        changes->afterSave(saved, written);
}

// The idle and reshape callbacks: the player's steps and the window's size.
#include <GL/freeglut.h>

#include "game/game.h"
#include "game/loop.h"
#include "game/pointer_capture.h"
#include "game/recovery.h"
#include "game/screens.h"
#include "game/step_clock.h"
#include "window/x_window.h"

namespace {

StepClock stepClock;
PicturePlace place;
StepWatcher stepWatcher = nullptr;
constexpr int chunksBuiltPerTitleIdle = 16;
// Frames still to draw after the window's size changed: Mesa's software
// driver learns a new size only as it shows the first frame after it, which
// is drawn into a buffer of the size before (misplaced, cut); the second
// shows the picture right.
int framesAfterResize = 0;

// The frames display has drawn, and idle's account of them. A compositing
// manager (mutter) can keep showing the frame before the last one drawn,
// even as it tells it has shown the last one, and the game draws only on
// change: so the last picture is drawn once more at the first idle after one
// in which nothing was drawn, and, where the compositor tells of the frames
// it has shown, once more as it tells it has shown the last one. Its news
// wakes the game, which nothing else may do while it is paused.
//
// Why a frame is lost: as the window changes (focused, hidden, shown again)
// mutter draws its frame around it anew, which the X server reports to it as
// damage over the whole window. It copies the window's pixels for that damage
// and clears the damage afterwards: a frame that lands between the copy and
// the clearing adds to damage already reported, so it is reported no more,
// and the copy shows the picture before it. Mutter clears that damage before
// it tells of the next frame it has shown, on the same connection, so a frame
// drawn once that news is read lands after the clearing and is reported. So
// a frame drawn because the window changed is never taken for the repeat,
// even when idle asks for both at once: it is drawn again once the
// compositor tells it has shown it. Without a compositor that tells of its
// frames, the frame of a change may also be the repeat.
struct LastFrameRepeat {
    unsigned drawn = 0, seen = 0;
    bool owed = false, owedWhenShown = false, posted = false;
};
LastFrameRepeat repeat;

// `changed`: the X server told of a change to the window since the last idle.
void repeatTheLastFrame(bool changed) {
    const unsigned drawn = repeat.drawn - repeat.seen;
    repeat.seen = repeat.drawn;
    const std::optional<bool> told = lastFrameShown(); // taken every idle: it ends the wait
    const bool shown = told.value_or(false);
    bool post = false;
    if (drawn == 0) {
        post = repeat.owed;
        repeat.posted = repeat.owed;
        repeat.owed = false;
    } else {
        repeat.owed = !(repeat.posted && drawn == 1); // that one frame was the repeat
        repeat.owedWhenShown = repeat.owedWhenShown || repeat.owed;
        repeat.posted = false;
    }
    if (repeat.owedWhenShown && shown) {
        post = repeat.posted = true;
        repeat.owedWhenShown = false;
    }
    if (changed) { // what shows now may be a frame drawn before
        post = true;
        // Where the compositor tells of its frames, the frame to come shows
        // the change: a new one, to be drawn again once it is shown.
        if (told)
            repeat.posted = false;
    }
    if (post)
        glutPostRedisplay();
}

bool sameView(const Player& a, const Player& b) {
    return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z &&
           a.angle.pitch == b.angle.pitch && a.angle.yaw == b.angle.yaw;
}

} // namespace

void idle() {
    // Waiting until the next step is due keeps the game at 60 steps a second
    // and the CPU mostly idle; any input ends the wait, so that it is handled
    // at once instead of piling up.
    waitForInput(stepClock.untilNextStep(monotonicSeconds()));
    idleWork();
}

void idleWork() {
    followWindowShown();
    followKeyboard(keyboardFocus());
    repeatTheLastFrame(windowChangeTold());
    if (framesAfterResize > 0) {
        --framesAfterResize;
        glutPostRedisplay();
    }
    keepUnsavedChanges();

    const double now = monotonicSeconds();
    if (titleShown()) {
        stepClock.pause(now); // the title screen holds the game still
        // and shows nothing new until an input or expose event; meanwhile the
        // world's lists are built, so that "Start" shows it at once.
        world->rebuildDirtyChunks(terrainAtlasID, chunksBuiltPerTitleIdle);
        return;
    }
    const Player before = player;
    for (int steps = stepClock.stepsDue(now); steps > 0; --steps) {
        const Player start = player;
        player.walk(keyboard);
        player.update(*world);
        if (stepWatcher)
            stepWatcher(start, player);
    }
    // A frame is drawn when there is something new to show: the input
    // callbacks ask for one themselves, the steps only when the view moved.
    if (!sameView(before, player) || world->hasDirtyChunks())
        glutPostRedisplay();
}

void reshape(int width, int height) {
    // Everything draws and hit-tests in a fixed 800 x 600 picture. A window
    // manager has been told that size (describeWindowToManager); one that
    // still imposes another (fullscreen, tiling) has the picture centred in
    // the window, since asking it for the size back only starts a fight.
    // Without a manager nothing else keeps the window at its size.
    if (width != place.width || height != place.height)
        windowReshaped();
    place = placePicture(width, height);
    noteWindowSize(width, height);
    framesAfterResize = 2; // a frame drawn at the size before would stay, misplaced
    if ((width != windowWidth || height != windowHeight) && !managedByWindowManager())
        glutReshapeWindow(windowWidth, windowHeight);
}

void frameDrawn() { ++repeat.drawn; }

void windowMoved(int, int) { glutPostRedisplay(); } // a manager may show a stale frame at the new place

const PicturePlace& picturePlace() { return place; }

void watchSteps(StepWatcher watcher) { stepWatcher = watcher; }

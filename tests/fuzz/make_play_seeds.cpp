// Writes the play fuzzer's seeds: a short game in each start world (the
// flat world, each generated seed, stone, walls, a cave) that starts, walks,
// looks, breaks and places, opens the screens and goes back to play, has the
// window hidden and shown, and a click that brings the keyboard back; most
// of them with a copy of an earlier game's unsaved changes set aside by
// "Start". A save; two games that go to the world's edges: out of the cave to
// a side, and up to the walled world's ceiling and through it; games that
// recover each kind of copy left (and save, or end); one that ends with
// unsaved changes; the keyboard brought back by clicks on every screen, and
// after it came back and went again unseen by the game; the window made
// other sizes on every screen; another game and a tool writing map.bmp, and
// a copy renamed to the shared name, while the game plays; keys held while
// the keyboard comes back, the keyboard back with no click (Alt+Tab) and the
// clicks after it, and stalls; second games that run or have ended, several
// copies left, and writes refused.
// None of them breaks a rule of the game as it is (the refocus seeds of the
// keyboard away again, resize, key_held_back and the renamed copy's did
// before their mends): the fuzzer finds faults by changing them.
// Usage: make_play_seeds <tests/fuzz/seeds/play>
#include <cstdio>
#include <string>

#include <GL/freeglut.h>

#include "block/bmp_encoder.h"
#include "game/fresh_game.h"
#include "play_actions.h"
#include "play_panels.h"

namespace {

int panel(const char* label) {
    const int number = panelNumber(label);
    if (number < 0) {
        std::fprintf(stderr, "no panel \"%s\"\n", label);
        std::exit(1);
    }
    return number;
}

// What a copy left by an earlier game changes: `cells` (1 to 4) cells to
// leftCopyBlocks[block]; for a copy of another map, which (0 or 1).
int copyChange(int cells, int block, int otherMap = 0) { return cells - 1 + 4 * block + 32 * otherMap; }

// Start, a frame, a look around, a walk, a break and a place, the inventory
// and the menu, the keyboard lost and back, the window hidden and shown, a
// click that brings the keyboard back on "Save this World". One frame only:
// frames cost the most by far.
PlayWriter game(StartWorld world, int seedIndex, LeftCopy copy = LeftCopy::none,
                LeftCopyName name = LeftCopyName::shared) {
    PlayWriter w(world, seedIndex, copy, name, copyChange(2, 2));
    w.clickOnPanel(0, panel("Start")).steps(1).frame();
    w.move(0, 0).move(40, 0).move(0, 120).steps(1);
    w.keyDown('w').steps(10).keyUp('w');
    w.clickAtCrosshair(0).steps(1).clickAtCrosshair(2);
    w.key(' ').steps(3).key('q').specialDown(GLUT_KEY_SHIFT_L).steps(2).specialUp(GLUT_KEY_SHIFT_L).key('q');
    w.key('e').clickOnPanel(3, 0).clickOnPanel(0, panel(">")).clickOnPanel(0, panel("<")).key('e');
    w.key(27).key(27).focusLost().steps(1).focusBack();
    w.hideAndShow(false, true).move(600, 0).steps(1).move(600, 0);
    w.focusClick(0, panel("Save this World"), false, 16).key(27).steps(1);
    w.key(27).clickOnPanel(0, panel("Return to Title"));
    return w;
}

// "Recover" a copy left, a break, time for the copy to be written, and a
// save from the menu; then back to the title and "End".
PlayWriter recoverAndSave(StartWorld world, LeftCopy copy, LeftCopyName name, int change) {
    PlayWriter w(world, 0, copy, name, change);
    w.clickOnPanel(0, panel("Recover")).steps(12).move(0, 0).move(0, 250).move(0, 250).clickAtCrosshair(0).steps(1);
    w.steps(20).key(27).clickOnPanel(0, panel("Save this World")).key(27).clickAtCrosshair(2);
    w.key(27).clickOnPanel(0, panel("Return to Title")).clickOnPanel(0, panel("End"));
    return w;
}

// Out of the cave along its tunnel to the world's -x side (W held for 15 s,
// facing -x), then back toward the tunnel's mouth, looking down, a place and
// a break there.
PlayWriter toTheCavesEnd() {
    PlayWriter w(StartWorld::cave, 0);
    w.clickOnPanel(0, panel("Start")).move(40, 0);
    for (int quarter = 0; quarter < 3; ++quarter)
        w.move(-300, 0);
    w.keyDown('w').steps(75).keyUp('w');
    for (int half = 0; half < 6; ++half)
        w.move(300, 0);
    w.move(0, 300).clickAtCrosshair(2).clickAtCrosshair(0).frame();
    return w;
}

// Flying up to the walled world's ceiling (Space held for 70 idles), a place
// and a break under it, and up through the hole.
PlayWriter toTheWallsCeiling() {
    PlayWriter w(StartWorld::walled, 0);
    w.clickOnPanel(0, panel("Start")).move(40, 0).key('q');
    w.keyDown(' ').steps(70).keyUp(' ');
    for (int up = 0; up < 3; ++up)
        w.move(0, -300);
    w.clickAtCrosshair(2).clickAtCrosshair(0).clickAtCrosshair(0);
    w.keyDown(' ').steps(5).keyUp(' ').move(0, 600).move(0, 600).clickAtCrosshair(2).frame();
    return w;
}

// Keys held while the keyboard goes away and comes back: W walks on, E, Q,
// Esc and Space do not act again. The keyboard back by an activation with
// no click (Alt+Tab), then clicks
// that act: "Start" a tenth of a second later, "Save this World" at once
// with the game's idle not yet run; and stalls: the click that brings the
// keyboard back on "Start" heard in one batch with the keyboard's moves and
// a motion, the player's press on "Return to Title" queued ahead of a time
// away, a save's click-to-focus press queued behind others.
void writeReturnSeeds(const std::string& folder) {
    PlayWriter returned(StartWorld::flat, 0, LeftCopy::thisMap, LeftCopyName::shared, copyChange(1, 1));
    returned.focusReturn(0, panel("Start"), true, 6).steps(2).clickAtCrosshair(0);
    returned.key(27).focusReturn(0, panel("Save this World"), false, 0).key(27).steps(1);
    returned.focusReturn(0, panel("Return to Title"), true, 32).focusReturn(2, panel("Start"), false, 3);
    PlayWriter held(StartWorld::flat, 0);
    held.clickOnPanel(0, panel("Start")).keyHeldBack('w', false).key(27).keyHeldBack('w', true).key(27).steps(2);
    held.keyHeldBack('e', true).keyHeldBack('q', false).keyHeldBack(27, true).keyHeldBack(' ', false).steps(1);
    PlayWriter stalled(StartWorld::flat, 0);
    stalled.stall({{QueuedInput::keyboardAway},
                   {QueuedInput::move, 0, 0, 2, -3},
                   {QueuedInput::press, 0, panel("Start")},
                   {QueuedInput::keyboardAway}});
    stalled.stall({{QueuedInput::keyboardBack}, {QueuedInput::press, 0, panel("Start")}}).steps(1);
    stalled.key(27).stall({{QueuedInput::press, 0, panel("Return to Title")},
                           {QueuedInput::keyboardAway},
                           {QueuedInput::keyboardBack},
                           {QueuedInput::press, 0, panel("Start")}});
    stalled.clickOnPanel(0, panel("Start")).key(27);
    stalled.stall({{QueuedInput::keyboardAway},
                   {QueuedInput::press, 2, panel("Save this World")},
                   {QueuedInput::keyboardAway},
                   {QueuedInput::move},
                   {QueuedInput::press, 0, panel("Save this World")}});
    if (!writeFileBytes(folder + "focus_return", returned.bytes()) ||
        !writeFileBytes(folder + "stall", stalled.bytes()) || !writeFileBytes(folder + "key_held_back", held.bytes()))
        std::fprintf(stderr, "cannot write the seeds of returns and stalls\n");
}

// A break in play after "Start" or "Recover", looking down from the spawn.
PlayWriter& breakBelow(PlayWriter& w) { return w.steps(12).move(0, 0).move(0, 250).move(0, 250).clickAtCrosshair(0); }

// Then time for the copy to be written, a save, a place, back to the title
// and "End".
PlayWriter& saveAndEnd(PlayWriter& w) {
    w.steps(20).key(27).clickOnPanel(0, panel("Save this World")).key(27).clickAtCrosshair(2).steps(4);
    return w.key(27).clickOnPanel(0, panel("Return to Title")).clickOnPanel(0, panel("End"));
}

// Other games and other copies in the folder, and writes refused: a copy
// left by a second game that still runs, under the shared name (it was
// first in the folder) and under a second game's (it found the folder
// taken), which the game must not offer; a copy left by a game that held
// its lock and has ended, which it offers; more copies left beside the one
// offered (one that does not load, one of another map), at start and while
// the game plays; a second game starting and ending during play; the file at
// the game's copy made immutable, before and after the game's first write;
// the folder refusing new files when a write is due, then the write again.
void writeFolderSeeds(const std::string& folder) {
    const struct {
        const char* name;
        StartWorld world;
        LeftCopyName copyName;
        LeftFolder left;
        bool recover;
    } starts[] = {
        {"second_game_runs", StartWorld::generated, LeftCopyName::shared, LeftFolder::gameRuns, false},
        {"second_game_runs_named", StartWorld::flat, LeftCopyName::secondGame, LeftFolder::gameRuns, false},
        {"second_game_ended", StartWorld::stone, LeftCopyName::shared, LeftFolder::gameEnded, true},
        {"several_copies", StartWorld::flat, LeftCopyName::setAside, LeftFolder::severalCopies, true},
        {"several_copies_start", StartWorld::generated, LeftCopyName::shared, LeftFolder::severalCopies, false},
    };
    for (const auto& s : starts) {
        PlayWriter w(s.world, 0, LeftCopy::thisMap, s.copyName, copyChange(2, 3), s.left);
        w.clickOnPanel(0, panel(s.recover ? "Recover" : "Start"));
        saveAndEnd(breakBelow(w));
        if (!writeFileBytes(folder + s.name, w.bytes()))
            std::fprintf(stderr, "cannot write %s\n", s.name);
    }
    PlayWriter during(StartWorld::flat, 0);
    breakBelow(during.clickOnPanel(0, panel("Start"))).secondGameStarts(1).steps(20).clickAtCrosshair(2);
    during.copiesLeft(3).key(27).clickOnPanel(0, panel("Save this World")).key(27).secondGameEnds();
    saveAndEnd(during.clickAtCrosshair(0).copiesLeft(6).secondGameStarts(5));
    PlayWriter refused(StartWorld::generated, 2);
    breakBelow(refused.clickOnPanel(0, panel("Start"))).steps(20).copyNotOurs(5).clickAtCrosshair(2).steps(60);
    refused.clickAtCrosshair(0).writesRefused(12).steps(60);
    saveAndEnd(refused.clickAtCrosshair(2));
    PlayWriter notOurs(StartWorld::flat, 0);
    notOurs.clickOnPanel(0, panel("Start")).copyNotOurs(5); // a copy that is not the world
    saveAndEnd(breakBelow(notOurs).steps(3).writesRefused(2));
    if (!writeFileBytes(folder + "second_game_during_play", during.bytes()) ||
        !writeFileBytes(folder + "writes_refused", refused.bytes()) ||
        !writeFileBytes(folder + "copy_not_ours", notOurs.bytes()))
        std::fprintf(stderr, "cannot write the seeds of the folder's others\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }
    FreshGame fresh; // the screens as the fuzzer numbers their panels
    const std::string folder = std::string(argv[1]) + "/";
    const struct {
        StartWorld world;
        const char* name;
    } worlds[] = {{StartWorld::flat, "flat"},
                  {StartWorld::stone, "stone"},
                  {StartWorld::walled, "walled"},
                  {StartWorld::cave, "cave"}};
    // The copy each world's game finds on the title, which "Start" sets aside.
    const struct {
        LeftCopy copy;
        LeftCopyName name;
    } leftBefore[] = {{LeftCopy::thisMap, LeftCopyName::shared},
                      {LeftCopy::anotherMap, LeftCopyName::shared},
                      {LeftCopy::noRecord, LeftCopyName::setAside},
                      {LeftCopy::none, LeftCopyName::shared}};
    for (std::size_t i = 0; i < std::size(worlds); ++i)
        if (!writeFileBytes(folder + worlds[i].name,
                            game(worlds[i].world, 0, leftBefore[i].copy, leftBefore[i].name).bytes()))
            std::fprintf(stderr, "cannot write %s\n", worlds[i].name);
    for (int seed = 0; seed < generatedSeedCount; ++seed)
        if (!writeFileBytes(folder + "generated_" + std::to_string(seed),
                            game(StartWorld::generated, seed, seed == 0 ? LeftCopy::thisMap : LeftCopy::none,
                                 LeftCopyName::secondGame)
                                .bytes()))
            std::fprintf(stderr, "cannot write a generated world's seed\n");
    // The world's edges: a side and the ceiling.
    if (!writeFileBytes(folder + "cave_to_the_side", toTheCavesEnd().bytes()) ||
        !writeFileBytes(folder + "walled_to_the_ceiling", toTheWallsCeiling().bytes()))
        std::fprintf(stderr, "cannot write the edges' seeds\n");
    // A save from the menu, in the flat world.
    PlayWriter save(StartWorld::flat, 0);
    save.clickOnPanel(0, panel("Start")).clickAtCrosshair(2).key(27).clickOnPanel(0, panel("Save this World"));
    save.key(27).steps(2);
    if (!writeFileBytes(folder + "save", save.bytes()))
        std::fprintf(stderr, "cannot write the save seed\n");

    // Each kind of copy recovered: made from this map (saved: the copy goes),
    // from another map (the save keeps map.bmp aside), from no map while
    // map.bmp was missing, one that records nothing (set aside), a second
    // game's.
    const struct {
        const char* name;
        StartWorld world;
        LeftCopy copy;
        LeftCopyName copyName;
        int change;
    } recoveries[] = {
        {"recover", StartWorld::generated, LeftCopy::thisMap, LeftCopyName::shared, copyChange(3, 1)},
        {"recover_another_map", StartWorld::stone, LeftCopy::anotherMap, LeftCopyName::shared, copyChange(2, 0)},
        {"recover_while_missing", StartWorld::cave, LeftCopy::anotherMap, LeftCopyName::shared, copyChange(1, 3, 1)},
        {"recover_set_aside", StartWorld::walled, LeftCopy::noRecord, LeftCopyName::setAside, copyChange(4, 4)},
        {"recover_second_game", StartWorld::flat, LeftCopy::thisMap, LeftCopyName::secondGame, copyChange(2, 5)},
    };
    for (const auto& r : recoveries)
        if (!writeFileBytes(folder + r.name, recoverAndSave(r.world, r.copy, r.copyName, r.change).bytes()))
            std::fprintf(stderr, "cannot write %s\n", r.name);

    // Changes that no copy holds yet when "End" is pressed, and changes
    // that one does; in a game that recovered a copy and changed nothing.
    PlayWriter end(StartWorld::flat, 0);
    end.clickOnPanel(0, panel("Start"))
        .steps(12)
        .move(0, 0)
        .move(0, 250)
        .move(0, 250)
        .clickAtCrosshair(2)
        .steps(1)
        .key(27);
    end.clickOnPanel(0, panel("Return to Title")).clickOnPanel(0, panel("End"));
    PlayWriter endKept(StartWorld::generated, 1);
    endKept.clickOnPanel(0, panel("Start"))
        .steps(12)
        .move(0, 0)
        .move(0, 250)
        .move(0, 250)
        .clickAtCrosshair(0)
        .steps(20)
        .clickAtCrosshair(2);
    endKept.key(27).clickOnPanel(0, panel("Return to Title")).clickOnPanel(0, panel("End"));
    PlayWriter endRecovered(StartWorld::flat, 0, LeftCopy::thisMap, LeftCopyName::setAside, copyChange(1, 2));
    endRecovered.clickOnPanel(0, panel("Recover")).key(27).clickOnPanel(0, panel("Return to Title"));
    endRecovered.clickOnPanel(0, panel("End"));
    if (!writeFileBytes(folder + "end", end.bytes()) || !writeFileBytes(folder + "end_kept", endKept.bytes()) ||
        !writeFileBytes(folder + "end_recovered", endRecovered.bytes()))
        std::fprintf(stderr, "cannot write the seeds that end\n");

    // The click that brings the keyboard back, on each screen's buttons:
    // the title's "Recover" and "Start", the menu's, an inventory block,
    // before and after the game's idle sees the keyboard; and the window
    // hidden and shown in play, then a flick.
    PlayWriter refocus(StartWorld::flat, 0, LeftCopy::thisMap, LeftCopyName::shared, copyChange(1, 1));
    refocus.focusClick(0, panel("Recover"), false, 0).focusClick(0, panel("Start"), true, 60);
    refocus.clickOnPanel(0, panel("Start")).focusClick(0, panel("Return to Title"), true, 10);
    refocus.focusClick(2, panel("Save this World"), false, 63).key(27).key('e');
    refocus.focusClick(0, panel("Esc: back to the game") + 2, false, 30).key('e').steps(1);
    refocus.hideAndShow(false, true).move(2000, 0).move(0, 2000).steps(1).move(2000, 0);
    refocus.hideAndShow(true, true).steps(1).hideAndShow(false, false).steps(1).key(27).steps(1);
    if (!writeFileBytes(folder + "refocus", refocus.bytes()))
        std::fprintf(stderr, "cannot write the refocus seed\n");

    // The keyboard back and away again before the game's idle has seen it
    // back, after a press while it was away: then a click brings it back.
    // Once after a key reached the game meanwhile, once more than a second
    // after that press.
    PlayWriter afterAKey(StartWorld::flat, 0), afterASecond(StartWorld::flat, 0);
    for (PlayWriter* w : {&afterAKey, &afterASecond})
        w->clickOnPanel(0, panel("Start")).steps(1).focusLost().steps(1).clickOnPanel(0, panel("Return to Title"));
    afterAKey.focusBack().key('x').focusClick(0, panel("Return to Title"), false, 16);
    afterASecond.steps(7).focusBack().focusClick(0, panel("Save this World"), false, 16);
    if (!writeFileBytes(folder + "refocus_after_a_key", afterAKey.bytes()) ||
        !writeFileBytes(folder + "refocus_a_second_after_a_press", afterASecond.bytes()))
        std::fprintf(stderr, "cannot write the seeds of the keyboard's return unseen\n");

    // The window made other sizes from outside on every screen, from the
    // smallest a manager may impose to larger than the screen, by a window
    // manager that keeps them and with none; and clicks that break and
    // place between them.
    PlayWriter resized(StartWorld::flat, 0);
    resized.resize(500, 400, true).resize(320, 240, false).clickOnPanel(0, panel("Start")).steps(3);
    resized.clickAtCrosshair(0).clickAtCrosshair(2).key('e').resize(792, 569, true).resize(500, 400, true);
    resized.clickOnPanel(0, panel(">")).resize(1600, 1200, true).key('e').key(27).resize(320, 240, true);
    resized.resize(1, 1, true).key(27).move(0, 300).clickAtCrosshair(0).clickAtCrosshair(2);
    resized.resize(2000, 1600, false).steps(2).resize(500, 400, false);
    if (!writeFileBytes(folder + "resize", resized.bytes()))
        std::fprintf(stderr, "cannot write the resize seed\n");
    // The keyboard away, a click, back and away again before idle looked,
    // then the click that brings it back, on "Start": a fault of the rule
    // that looked at the game's own clock.
    PlayWriter awayAgain(StartWorld::flat, 0);
    awayAgain.focusLost().steps(1).clickOnPanel(0, panel("Start")).focusBack().focusLost();
    awayAgain.focusClick(0, panel("Start"), true, 0);
    if (!writeFileBytes(folder + "refocus_away_again_before_idle", awayAgain.bytes()))
        std::fprintf(stderr, "cannot write the seed of the keyboard away again before idle\n");

    // Others at the folder while the game plays: another game's save over
    // map.bmp and a tool's replacement of it before saves, a copy renamed to
    // the shared name before the game's copy is written and before "End";
    // in a world loaded from map.bmp and in the flat world of a first start.
    const struct {
        const char* name;
        StartWorld world;
    } othersAtTheFolder[] = {{"other_writers", StartWorld::generated}, {"other_writers_flat", StartWorld::flat}};
    for (const auto& o : othersAtTheFolder) {
        PlayWriter w(o.world, 0);
        w.clickOnPanel(0, panel("Start")).steps(12).move(0, 0).move(0, 250).move(0, 250).clickAtCrosshair(0);
        w.steps(20).otherSave(5).key(27).clickOnPanel(0, panel("Save this World")).key(27);
        w.copyRenamed(2).clickAtCrosshair(2).steps(20).mapReplaced(1).key(27).clickOnPanel(0, panel("Save this World"));
        w.key(27).copyRenamed(7).clickAtCrosshair(0).otherSave(9).steps(1).key(27);
        w.clickOnPanel(0, panel("Return to Title")).clickOnPanel(0, panel("End"));
        if (!writeFileBytes(folder + o.name, w.bytes()))
            std::fprintf(stderr, "cannot write %s\n", o.name);
    }
    // The game's copy written, then the player renames another over it and
    // "End" comes with nothing changed since: the game must write it again.
    PlayWriter renamedThenEnd(StartWorld::flat, 0);
    renamedThenEnd.clickOnPanel(0, panel("Start")).steps(12).move(0, 0).move(0, 250).move(0, 250).clickAtCrosshair(0);
    renamedThenEnd.steps(20)
        .copyRenamed(3)
        .key(27)
        .clickOnPanel(0, panel("Return to Title"))
        .clickOnPanel(0, panel("End"));
    if (!writeFileBytes(folder + "copy_renamed_then_end", renamedThenEnd.bytes()))
        std::fprintf(stderr, "cannot write the seed of a copy renamed before \"End\"\n");
    // A copy recovered, written by the game at the shared name, a copy
    // renamed over it, and a save, which must leave the renamed one.
    PlayWriter recoveredThenRenamed(StartWorld::stone, 0, LeftCopy::anotherMap, LeftCopyName::shared, copyChange(2, 0));
    recoveredThenRenamed.clickOnPanel(0, panel("Recover")).steps(12).move(0, 0).move(0, 250).move(0, 250);
    recoveredThenRenamed.clickAtCrosshair(0).steps(20).copyRenamed(4).key(27).clickOnPanel(0, panel("Save this World"));
    recoveredThenRenamed.key(27).steps(1);
    if (!writeFileBytes(folder + "recover_then_renamed", recoveredThenRenamed.bytes()))
        std::fprintf(stderr, "cannot write the seed of a copy renamed over a recovered one\n");
    writeReturnSeeds(folder);
    writeFolderSeeds(folder);
    return 0;
}

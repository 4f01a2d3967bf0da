// Writes the play fuzzer's seeds: a short game in each start world (the
// flat world, each generated seed, stone, walls, a cave) that starts, walks,
// looks, breaks and places, opens the screens and goes back to play; a save;
// and two games that go to the world's edges: out of the cave to a side, and
// up to the walled world's ceiling and through it.
// None of them is a fault: the fuzzer finds those by changing them.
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

// Start, a frame, a look around, a walk, a break and a place, the inventory
// and the menu, and the keyboard lost and back. One frame only: frames cost
// the most by far.
PlayWriter game(StartWorld world, int seedIndex) {
    PlayWriter w(world, seedIndex);
    w.clickOnPanel(0, panel("Start")).steps(1).frame();
    w.move(0, 0).move(40, 0).move(0, 120).steps(1);
    w.keyDown('w').steps(10).keyUp('w');
    w.clickAtCrosshair(0).steps(1).clickAtCrosshair(2);
    w.key(' ').steps(3).key('q').specialDown(GLUT_KEY_SHIFT_L).steps(2).specialUp(GLUT_KEY_SHIFT_L).key('q');
    w.key('e').clickOnPanel(3, 0).clickOnPanel(0, panel(">")).clickOnPanel(0, panel("<")).key('e');
    w.key(27).key(27).focusLost().steps(1).focusBack();
    w.key(27).clickOnPanel(0, panel("Return to Title"));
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
    for (const auto& w : worlds)
        if (!writeFileBytes(folder + w.name, game(w.world, 0).bytes()))
            std::fprintf(stderr, "cannot write %s\n", w.name);
    for (int seed = 0; seed < generatedSeedCount; ++seed)
        if (!writeFileBytes(folder + "generated_" + std::to_string(seed), game(StartWorld::generated, seed).bytes()))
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
    return 0;
}

// Writes the play fuzzer's seeds: a short game in each start world (the
// flat world, each generated seed, stone, walls, a cave) that starts, walks,
// looks, breaks and places, opens the screens and goes back to play.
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
    // A save from the menu, in the flat world.
    PlayWriter save(StartWorld::flat, 0);
    save.clickOnPanel(0, panel("Start")).clickAtCrosshair(2).key(27).clickOnPanel(0, panel("Save this World"));
    save.key(27).steps(2);
    if (!writeFileBytes(folder + "save", save.bytes()))
        std::fprintf(stderr, "cannot write the save seed\n");
    return 0;
}

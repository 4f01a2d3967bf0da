// Building as a player does it, checked in the saved map: breaking, placing
// the block chosen in the inventory, walking, and loading the map again.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using BuildJourney = GameTest;
using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A key held for `seconds` while the picture is watched. The game runs at
// most 12 steps (0.2 s of play) a frame, so where a busy machine keeps a
// frame from showing for longer than that, play falls behind the clock:
// `behind` adds up those shortfalls, as far as the pictures prove them.
struct WatchedHold {
    GameTest::HoldTime held;
    double behind = 0;
    int frames = 0; // pictures seen change
};

WatchedHold holdWatchingFrames(GameTest& t, const std::string& key, double seconds) {
    constexpr double mostPlayAFrame = 12.0 / 60;
    // Looking down while walking forward, the floor runs along the window's
    // middle column, which every step moves: a strip of it tells the frames
    // apart, and its shot takes next to no time.
    const Rect strip{396, 0, 8, windowHeight};
    WatchedHold hold;
    // A frame provably stood from the end of the first shot that saw it to
    // the start of the last one that did; how long the shots themselves
    // took proves nothing about the game.
    Clock::time_point seenFrom, seenUntil;
    const auto shown = [&](Clock::time_point from, Clock::time_point until) {
        hold.behind += std::max(0.0, secondsBetween(from, until) - mostPlayAFrame);
    };
    const auto beforeDown = Clock::now();
    t.xdotool({"keydown", key});
    const auto down = Clock::now();
    Picture last = t.shotOf(strip, "held");
    seenFrom = seenUntil = Clock::now();
    while (Clock::now() < down + std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the game gets the processor
        const auto shotBegan = Clock::now();
        Picture p = t.shotOf(strip, "held");
        if (p.difference(last) == 0) {
            seenUntil = shotBegan;
            continue;
        }
        shown(seenFrom, seenUntil);
        seenFrom = seenUntil = Clock::now();
        last = std::move(p);
        ++hold.frames;
    }
    const auto beforeUp = Clock::now();
    t.xdotool({"keyup", key});
    const auto up = Clock::now();
    shown(seenFrom, seenUntil);
    hold.held = {secondsBetween(down, beforeUp), secondsBetween(beforeDown, up)};
    return hold;
}

TEST_F(BuildJourney, BreakAndPlaceChangeExactlyThoseCellsOfTheSavedMap) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());

    // Straight down, the right button would put the block where the player
    // stands, so it places nothing; the left button breaks the floor block
    // under the feet (a block wrongly placed would have taken that click).
    lookStraightDown();
    clickInPlace(3);
    clickAndSeeChange(1);

    // "Deepslate" (ID 5, the fifth button), then 45 degrees up: the right button
    // puts it on the floor in front of the player.
    ASSERT_NO_FATAL_FAILURE(chooseBlock(4));
    ASSERT_NO_FATAL_FAILURE(look(0, -90, 5));
    waitForStill("looking ahead");
    clickAndSeeChange(3);

    ASSERT_EQ(saveFromMenu(), "World saved successfully!");
    const std::string bytes = readFile(mapPath());
    ASSERT_EQ(bytes.size(), mapFileSize);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(int(bytes[28]), 8) << "bits per pixel";
    EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.bmp"}) << "the save left other files behind";

    const std::vector<Cell> changes = changesFromFlatWorld(decodeMap(bytes));
    ASSERT_EQ(changes.size(), 2u) << "expected one broken and one placed cell";
    const auto broken = std::find_if(changes.begin(), changes.end(), [](const Cell& c) { return c.id == 0; });
    const auto placed = std::find_if(changes.begin(), changes.end(), [](const Cell& c) { return c.id == 5; });
    ASSERT_NE(broken, changes.end()) << "no cell became air";
    ASSERT_NE(placed, changes.end()) << "no cell holds the chosen block";
    // The player stands at (64, 1, 64) facing -z.
    EXPECT_EQ(broken->y, 0);
    EXPECT_EQ(broken->x, 64);
    EXPECT_TRUE(broken->z == 63 || broken->z == 64) << "broke z = " << broken->z;
    EXPECT_EQ(placed->y, 1) << "not on the floor";
    EXPECT_EQ(placed->x, 64);
    EXPECT_TRUE(placed->z >= 60 && placed->z <= 62) << "placed at z = " << placed->z << ", not in front";
}

TEST_F(BuildJourney, HoldingWForTwoSecondsWalksAboutNineBlocks) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();

    // 60 steps a second of 0.075 each: 2 s take the player 9 blocks along -z
    // from z = 64, whatever the frame rate down to 5 frames a second.
    const WatchedHold walk = holdWatchingFrames(*this, "w", 2.0);
    const HoldTime& held = walk.held;
    std::printf("W held %.3f to %.3f s; %d frames seen; slow frames held play back by %.3f s\n", held.shortest,
                held.longest, walk.frames, walk.behind);
    waitForStill("stopped");
    clickAndSeeChange(1); // the floor block under the feet

    ASSERT_EQ(saveFromMenu(), "World saved successfully!");
    const std::vector<Cell> changes = changesFromFlatWorld(decodeMap(readFile(mapPath())));
    ASSERT_EQ(changes.size(), 1u);
    const Cell broken = changes.front();
    EXPECT_EQ(broken.id, 0);
    EXPECT_EQ(broken.y, 0);
    EXPECT_EQ(broken.x, 64) << "walked sideways";
    // 4.5 blocks a second for as long as W was held, give or take half a
    // block for the frame the game may be drawing when each key event comes,
    // less what frames slower than 5 a second held play back (none on an
    // idle machine). Straight down from z = 55 the crosshair meets cell 54 or 55.
    const double least = 4.5 * (held.shortest - walk.behind) - 0.5, most = 4.5 * held.longest + 0.5;
    const int nearest = int(std::floor(64 - least)), farthest = int(std::floor(64 - most)) - 1;
    EXPECT_TRUE(broken.z >= farthest && broken.z <= nearest)
        << "walked about " << 64 - broken.z << " blocks, held for " << held.shortest << " to " << held.longest
        << " s, slow frames held play back by " << walk.behind << " s";
}

TEST_F(BuildJourney, RestartLoadsTheSavedWorldAndShowsItAgain) {
    ASSERT_NO_FATAL_FAILURE(launch());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    ASSERT_NO_FATAL_FAILURE(look(0, 100, 3)); // 30 degrees down
    const Picture bare = waitForStill("bare floor");

    // Three blocks of three types on the floor ahead: straight on, 40 degrees
    // to the left and 40 degrees to the right.
    ASSERT_NO_FATAL_FAILURE(chooseBlock(1)); // Grass
    clickAndSeeChange(3);
    ASSERT_NO_FATAL_FAILURE(chooseBlock(3)); // Cobblestone
    ASSERT_NO_FATAL_FAILURE(look(-200, 0, 2));
    waitForStill("turned left");
    clickAndSeeChange(3);
    ASSERT_NO_FATAL_FAILURE(chooseBlock(7)); // Diorite
    ASSERT_NO_FATAL_FAILURE(look(200, 0, 4));
    waitForStill("turned right");
    clickAndSeeChange(3);
    ASSERT_NO_FATAL_FAILURE(look(-200, 0, 2));
    const Picture built = waitForStill("built");
    EXPECT_GT(built.difference(bare), 1.0) << "the new blocks are not to be seen";

    ASSERT_EQ(saveFromMenu(), "World saved successfully!");
    const std::vector<Cell> changes = changesFromFlatWorld(decodeMap(readFile(mapPath())));
    std::vector<int> ids;
    for (const Cell& c : changes) {
        EXPECT_EQ(c.y, 1) << "a block not on the floor";
        ids.push_back(c.id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{2, 4, 8}));

    // Quit, start again in the same folder: the map is loaded, and the same
    // view shows the same blocks. A clean exit status also means that the
    // sanitizer build found no leak in the whole session.
    EXPECT_EQ(closeWindow(), std::optional<int>(0));
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value());
    EXPECT_FALSE(game->waitForLine("Load failed... Generating new world.", 0).has_value());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    ASSERT_NO_FATAL_FAILURE(look(0, 100, 3));
    const Picture again = waitForStill("after restart");
    EXPECT_LT(again.difference(built), 0.5) << "the loaded world looks different";
    keepForReadme(again, "playing.ppm");
}

} // namespace
} // namespace e2e

// A long session in one process with a real GL context: random walking and
// flying, random block edits drawn frame after frame, and repeated saves and
// reloads, checked against a plain copy of the world. Memory and the
// chunks' display lists must stay flat once everything has been built.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include <unistd.h>

#include "game/frame.h"
#include "game/game.h"
#include "support/temp_dir.h"

// The memory bound measures what the process keeps. AddressSanitizer holds
// freed blocks back in a quarantine of up to 256 MB before reusing them, so
// resident memory grows under it whether or not anything leaks; this test
// turns the quarantine off (leaks are still reported at exit).
#ifdef CUBESHORE_SANITIZE
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=0"; }
#endif

namespace {

constexpr int playerSteps = 100000, blockEdits = 10000, saveCycles = 50;

long residentKilobytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::set<unsigned> displayListNames() {
    std::set<unsigned> names;
    for (const auto& plane : world->chunks)
        for (const auto& row : plane)
            for (const auto& chunk : row)
                if (chunk->displayList != 0)
                    names.insert(chunk->displayList);
    return names;
}

std::size_t cellIndexOf(int x, int y, int z) { return (std::size_t(x) * worldSize + y) * worldSize + z; }

TEST(Soak, LongSessionLosesNothingAndGrowsNothing) {
    TempDir folder;
    std::filesystem::create_directory_symlink(std::string(CUBESHORE_SOURCE_DIR) + "/img", folder.file("img"));
    const std::string previous = std::filesystem::current_path();
    ASSERT_EQ(chdir(folder.path().c_str()), 0);

    testing::internal::CaptureStdout(); // the atlas lines
    World soakWorld(nowSlotNumber, terrainAtlasID);
    testing::internal::GetCapturedStdout();
    world = &soakWorld;
    world->generateFlatWorld();
    titleUI.visible = titleUI.clickable = false;
    player = Player();

    std::vector<int> copy(std::size_t(worldSize) * worldSize * worldSize, 0);
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            copy[cellIndexOf(x, 0, z)] = 1;

    std::mt19937 random(20261214);
    const unsigned movementKeys[] = {keycode::forward, keycode::back, keycode::left,
                                     keycode::right,   keycode::jump, keycode::leftShift};
    long memoryAfterWarmUp = 0;
    std::set<unsigned> listsAfterWarmUp;
    int edits = 0, saves = 0;

    for (int step = 1; step <= playerSteps; ++step) {
        if (step % 500 == 0) { // new keys held, now and then a new view or fly mode
            for (unsigned code : movementKeys)
                random() % 3 == 0 ? keyboard.keyPressed(code) : keyboard.keyReleased(code);
            player.angle = Angle(float(random() % 300) / 100 - 1.5f, float(random() % 628) / 100);
            if (random() % 4 == 0)
                player.flying = !player.flying;
        }
        player.walk(keyboard);
        player.update(*world);

        if (step % (playerSteps / blockEdits) == 0) {
            // Edits stay in one block of cells around the spawn, so that the
            // world's number of faces settles during the warm-up.
            const int x = 56 + int(random() % 16), y = 1 + int(random() % 8), z = 56 + int(random() % 16);
            const int id = int(random() % 256);
            world->setBlock(x, y, z, id);
            copy[cellIndexOf(x, y, z)] = id;
            ++edits;
        }
        if (step % 100 == 0)
            display();
        if (step % (playerSteps / saveCycles) == 0) {
            ASSERT_TRUE(world->saveToBMP(mapFileName));
            ASSERT_TRUE(world->loadFromBMP(mapFileName));
            ++saves;
            for (int x = 0; x < worldSize; ++x)
                for (int y = 0; y < worldSize; ++y)
                    for (int z = 0; z < worldSize; ++z)
                        ASSERT_EQ(world->getBlock(x, y, z), copy[cellIndexOf(x, y, z)])
                            << "cell " << x << "," << y << "," << z << " after reload " << saves;
        }
        if (step == playerSteps / 10) {
            memoryAfterWarmUp = residentKilobytes();
            listsAfterWarmUp = displayListNames();
        }
    }
    display();

    EXPECT_EQ(edits, blockEdits);
    EXPECT_EQ(saves, saveCycles);
    EXPECT_EQ(displayListNames(), listsAfterWarmUp); // rebuilt in place, never new lists
    EXPECT_EQ(listsAfterWarmUp.size(), 512u);
    EXPECT_LT(residentKilobytes() - memoryAfterWarmUp, 8 * 1024) << "kilobytes grown after warm-up";

    world = nullptr;
    ASSERT_EQ(chdir(previous.c_str()), 0);
}

} // namespace

// A world made by cubeshore-map, played in the real game: it loads, the player
// lands at the spawn point, and a save gives back the same world with only
// the player's change.
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace e2e {
namespace {

using GeneratedWorldJourney = GameTest;

// The seed of the world the README shows.
constexpr const char* readmeSeed = "20261214";

TEST_F(GeneratedWorldJourney, LoadsWalksAndSavesBackTheSameWorldButForTheBrokenBlock) {
    ASSERT_EQ(runProgram({CUBESHORE_MAP_BINARY, "generate", "--seed", readmeSeed, mapPath()}, ""), 0);
    const std::string generated = readFile(mapPath());
    ASSERT_EQ(generated.size(), mapFileSize);
    const MapCells before = decodeMap(generated);
    ASSERT_TRUE(before.valid());
    // The clearing at the spawn point: grass at y = 13 with air above.
    ASSERT_EQ(before.at(64, 13, 64), 2);
    ASSERT_EQ(before.at(64, 14, 64), 0);

    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value());
    pressStart();
    const Picture landed = waitUntilLanded();
    // Not the flat world: the view ahead holds more than sky and one floor colour.
    EXPECT_GT(landed.count(landed.whole(), isSky), 1000) << "no sky above the landscape";
    keepForReadme(landed, "generated.ppm");

    // A few blocks north over the level clearing (how far depends on the
    // frame rate of a busy machine), then break the block under the feet.
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();
    holdKey("w", 1.0);
    waitForStill("stopped");
    clickAndSeeChange(1);

    ASSERT_EQ(saveFromMenu(), "World saved successfully!");
    const std::string saved = readFile(mapPath());
    ASSERT_EQ(saved.size(), mapFileSize);
    // Header and colour table as generated; one pixel changed.
    EXPECT_EQ(saved.substr(0, 1078), generated.substr(0, 1078));
    const MapCells after = decodeMap(saved);
    std::vector<Cell> changed;
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                if (after.at(x, y, z) != before.at(x, y, z))
                    changed.push_back({x, y, z, after.at(x, y, z)});
    ASSERT_EQ(changed.size(), 1u) << "expected exactly the broken block to differ";
    const Cell broken = changed.front();
    EXPECT_EQ(broken.id, 0);
    EXPECT_NE(before.at(broken.x, broken.y, broken.z), 0) << "the broken cell held nothing";
    // The block the player stood on: the top of its column, north of the start.
    for (int y = broken.y + 1; y < worldSize; ++y)
        EXPECT_EQ(before.at(broken.x, y, broken.z), 0) << "not the top of its column at y = " << y;
    EXPECT_EQ(broken.x, 64) << "walked sideways";
    EXPECT_TRUE(broken.z >= 50 && broken.z <= 64) << "broke z = " << broken.z << ", not north of the start";
}

} // namespace
} // namespace e2e

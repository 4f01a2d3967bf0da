// A world made by cubeshore-map, played in the real game: it loads, the player
// lands at the spawn point, and a save gives back the same world with only
// the player's change; a player who walks into a pool sees its floor.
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

// The map file's byte for cell (x, y, z): pixel (x + 128 (y % 16), z + 128 (y / 16)).
std::size_t cellByte(int x, int y, int z) {
    return 1078 + std::size_t(y / 16 * worldSize + z) * 2048 + std::size_t(y % 16 * worldSize + x);
}

TEST_F(GeneratedWorldJourney, WalkingIntoAPoolShowsItsFloorWhenLookingDown) {
    ASSERT_EQ(runProgram({CUBESHORE_MAP_BINARY, "generate", "--seed", readmeSeed, mapPath()}, ""), 0);
    std::string map = readFile(mapPath());
    ASSERT_EQ(map.size(), mapFileSize);
    // North of the spawn point, past the clearing's edge: a pool of water
    // four deep, level with the ground (y = 13), over a floor of magenta
    // concrete, with stone walls and nothing above.
    constexpr int air = 0, stone = 3, water = 23, magentaConcrete = 62, floorY = 9, ground = 13;
    for (int x = 61; x <= 67; ++x)
        for (int z = 56; z <= 62; ++z) {
            const bool wall = x == 61 || x == 67 || z == 56 || z == 62;
            map[cellByte(x, floorY, z)] = char(magentaConcrete);
            for (int y = floorY + 1; y <= ground; ++y)
                map[cellByte(x, y, z)] = char(wall ? stone : water);
            for (int y = ground + 1; y < ground + 12; ++y)
                map[cellByte(x, y, z)] = char(air);
        }
    ASSERT_TRUE(writeFile(mapPath(), map));

    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(game->waitForLine("Load successful!!", 60).has_value());
    pressStart();
    waitUntilLanded();
    ASSERT_NO_FATAL_FAILURE(primeLook());
    lookStraightDown();
    // The middle of the view, 1.5 blocks above the floor: the floor's colour.
    const Rect middle{250, 200, 300, 200};
    const auto magenta = [](const Rgb& c) { return c.r > 120 && c.b > 110 && c.g < 80; };
    const auto floorShows = [&](const Picture& p) {
        return p.count(middle, magenta) > middle.width * middle.height / 2;
    };
    // Walk north until in the pool (the far wall stops the walk): how far
    // each hold goes depends on the frame rate of a busy machine.
    Picture seen;
    for (int hold = 0; hold < 8; ++hold) {
        holdKey("w", 0.8);
        seen = waitForStill("in the pool");
        if (floorShows(seen))
            break;
    }
    EXPECT_TRUE(floorShows(seen)) << seen.count(middle, magenta) << " pixels of the floor's colour in the middle";
    keepForReadme(seen, "pool_floor.ppm");
}

} // namespace
} // namespace e2e

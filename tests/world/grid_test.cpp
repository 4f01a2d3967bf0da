// The world grid: cell storage in chunks, reads and writes at and past the
// world's edges, and which chunks a write marks for rebuilding.
#include <climits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "support/world_helpers.h"

namespace {

TEST(WorldGrid, NewWorldIsAllAirWithEveryChunkDirty) {
    World world{catalogueRegistry()};
    EXPECT_FALSE(world.hasPalette);
    EXPECT_EQ(dirtyChunks(world).size(), 512u);
    long nonAir = 0;
    forEachCell([&](int x, int y, int z) { nonAir += world.getBlock(x, y, z) != 0; });
    EXPECT_EQ(nonAir, 0);
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz) {
                const Chunk& chunk = world.chunkAt(cx, cy, cz);
                ASSERT_EQ((ChunkPos{chunk.chunkX, chunk.chunkY, chunk.chunkZ}), (ChunkPos{cx, cy, cz}));
                ASSERT_EQ(chunk.displayList, 0u);
            }
}

TEST(WorldGrid, FlatWorldIsOneLayerOfSoilUnderAir) {
    World world{catalogueRegistry()};
    // Leftovers everywhere: the flat world must overwrite every cell.
    forEachCell([&](int x, int y, int z) { world.setBlock(x, y, z, 9); });
    clearDirtyFlags(world);

    world.generateFlatWorld();

    long wrong = 0;
    forEachCell([&](int x, int y, int z) { wrong += world.getBlock(x, y, z) != (y == 0 ? 1 : 0); });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(dirtyChunks(world).size(), 512u);
    EXPECT_EQ(world.registry.get(1).name, "Soil");
}

struct DirtyCase {
    int x, y, z;
    std::set<ChunkPos> marked;
};

TEST(WorldGrid, SetBlockMarksTheCellsChunkAndTheChunksAcrossItsFaces) {
    const std::vector<DirtyCase> cases = {
        {20, 5, 5, {{1, 0, 0}}},            // inside a chunk
        {16, 5, 5, {{1, 0, 0}, {0, 0, 0}}}, // on a chunk face, each of the six
        {31, 5, 5, {{1, 0, 0}, {2, 0, 0}}},
        {5, 16, 5, {{0, 1, 0}, {0, 0, 0}}},
        {5, 31, 5, {{0, 1, 0}, {0, 2, 0}}},
        {5, 5, 16, {{0, 0, 1}, {0, 0, 0}}},
        {5, 5, 31, {{0, 0, 1}, {0, 0, 2}}},
        {15, 15, 15, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, // on a chunk corner
        {32, 47, 0, {{2, 2, 0}, {1, 2, 0}, {2, 3, 0}}},             // on an edge that meets the world's side
        {16, 16, 16, {{1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}}},
        {0, 0, 0, {{0, 0, 0}}}, // world corner: no chunk beyond
        {127, 127, 127, {{7, 7, 7}}},
        {112, 64, 127, {{7, 4, 7}, {6, 4, 7}, {7, 3, 7}}},
    };
    for (const DirtyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "setBlock(" << c.x << ", " << c.y << ", " << c.z << ")");
        World world{catalogueRegistry()};
        clearDirtyFlags(world);
        world.setBlock(c.x, c.y, c.z, 7);
        EXPECT_EQ(dirtyChunks(world), c.marked);
        EXPECT_EQ(world.getBlock(c.x, c.y, c.z), 7);

        // Writing the value the cell already holds marks the same chunks again.
        clearDirtyFlags(world);
        world.setBlock(c.x, c.y, c.z, 7);
        EXPECT_EQ(dirtyChunks(world), c.marked);
    }
}

TEST(WorldGrid, CellLivesAtItsIndexInItsChunk) {
    World world{catalogueRegistry()};
    world.setBlock(20, 5, 5, 7);
    const Chunk& chunk = world.chunkAt(1, 0, 0);
    EXPECT_EQ(chunk.blocks[1109], 7); // 4 * 256 + 5 * 16 + 5
    int elsewhere = 0;
    for (int i = 0; i < cellsPerChunk; ++i)
        elsewhere += i != 1109 && chunk.blocks[i] != 0;
    EXPECT_EQ(elsewhere, 0);
    // The x slowest, z fastest layout, checked at the far corner of another chunk.
    world.setBlock(127, 126, 125, 4);
    EXPECT_EQ(world.chunkAt(7, 7, 7).blocks[15 * 256 + 14 * 16 + 13], 4);
}

TEST(WorldGrid, OutsideTheWorldReadsAreAirAndWritesAreIgnored) {
    World world{catalogueRegistry()};
    forEachCell([&](int x, int y, int z) { world.setBlock(x, y, z, 3); });
    const int outside[][3] = {{-1, 0, 0}, {128, 5, 5},     {5, 5, 128},     {0, -1, 0},      {0, 128, 0},
                              {5, 5, -1}, {-16, -16, -16}, {127, 127, 128}, {INT_MIN, 0, 0}, {0, INT_MAX, 0}};
    for (const auto& p : outside)
        EXPECT_EQ(world.getBlock(p[0], p[1], p[2]), 0) << p[0] << ", " << p[1] << ", " << p[2];

    // Writes outside change no cell and mark no chunk.
    World empty{catalogueRegistry()};
    clearDirtyFlags(empty);
    for (const auto& p : outside)
        empty.setBlock(p[0], p[1], p[2], 3);
    empty.setBlock(0, 0, 128, 3);
    EXPECT_TRUE(dirtyChunks(empty).empty());
    long changed = 0;
    forEachCell([&](int x, int y, int z) { changed += empty.getBlock(x, y, z) != 0; });
    EXPECT_EQ(changed, 0);
}

TEST(WorldGrid, StoresIdsTheRegistryDoesNotKnow) {
    World world{catalogueRegistry()};
    world.setBlock(3, 3, 3, 300);
    world.setBlock(4, 3, 3, -5);
    EXPECT_EQ(world.getBlock(3, 3, 3), 300);
    EXPECT_EQ(world.getBlock(4, 3, 3), -5);
    // Looked up, both are air.
    EXPECT_EQ(world.registry.get(300).name, "Air");
    EXPECT_EQ(world.registry.get(-5).name, "Air");
}

} // namespace

// The landscapes the map tool generates, checked cell by cell for several seeds.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/catalogue.h"
#include "landscape.h"

namespace {

using landscape::Cells;

// Searches the catalogue by name, so the tests depend on block names and not on fixed IDs. An
// unknown name fails the test without stopping it, and the caller goes on with -1, which matches
// no cell.
int idOf(const std::string& name) {
    for (const CatalogueEntry& e : blockCatalogue())
        if (e.name == name)
            return e.id;
    ADD_FAILURE() << "no block named " << name;
    return -1;
}

// The highest non-air cell of a column, -1 for none.
int topOf(const Cells& cells, int x, int z) {
    // Scans from the top layer down, so the first cell with a non-zero ID is the answer. Water and
    // leaves count as well as ground.
    for (int y = worldSize - 1; y >= 0; --y)
        if (cells.at(x, y, z) != 0)
            return y;
    return -1;
}

TEST(Landscape, TheSameSeedGivesTheSameCellsAndAnotherSeedAnotherWorld) {
    const Cells a = landscape::generate(7), b = landscape::generate(7), c = landscape::generate(8);
    EXPECT_TRUE(a.ids == b.ids);
    std::size_t differ = 0;
    // Counts cell positions whose IDs differ. With 128 x 128 x 128 = 2097152 cells, the limit
    // below is 20971, so seeds 7 and 8 must disagree in more than one cell in a hundred.
    for (std::size_t i = 0; i < a.ids.size(); ++i)
        differ += a.ids[i] != c.ids[i];
    // Not a detail here and there: the land itself is another.
    EXPECT_GT(differ, a.ids.size() / 100) << "seeds 7 and 8 give nearly the same world";
}

// Holds one generated world for the seed under test. GoogleTest builds a new fixture for each test
// and seed, so the landscape is generated anew each time and no test sees another's cells.
class EverySeed : public testing::TestWithParam<std::uint64_t> {
protected:
    void SetUp() override { cells = landscape::generate(GetParam()); }
    Cells cells;
};

TEST_P(EverySeed, WritesOnlyVisibleCatalogueTypes) {
    std::map<int, long> counts;
    for (std::uint8_t id : cells.ids)
        ++counts[id];
    // Works on totals per ID and not on single cells, so a wrong type is reported once with its
    // cell count instead of once per cell.
    for (const auto& [id, count] : counts)
        if (id != 0) {
            EXPECT_TRUE(blockCatalogue()[std::size_t(id)].visible)
                << blockCatalogue()[std::size_t(id)].name << " (" << count << " cells) is not a visible type";
        }
}

TEST_P(EverySeed, WaterLiesOnlyAtOrBelowSeaLevel) {
    const int water = idOf("Water");
    long below = 0;
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                if (cells.at(x, y, z) == water) {
                    // Stops at the first stray cell, since a misplaced sea could otherwise print
                    // thousands of failures.
                    ASSERT_LE(y, landscape::seaLevel) << "water at " << x << ", " << y << ", " << z;
                    ++below;
                }
    // Without this check a world with no water at all would pass the loop above.
    EXPECT_GT(below, 0) << "no sea at all";
}

TEST_P(EverySeed, TheSpawnColumnIsClearAboveSolidGround) {
    // The player's box at (64, 64) reaches into columns 63 and 64 along both axes;
    // the clearing around them is level grass.
    const int grass = idOf("Grass");
    // Covers a square of 2 * spawnClearing + 1 columns a side, with the spawn column in the
    // middle.
    for (int x = landscape::spawnX - landscape::spawnClearing; x <= landscape::spawnX + landscape::spawnClearing; ++x)
        for (int z = landscape::spawnZ - landscape::spawnClearing; z <= landscape::spawnZ + landscape::spawnClearing;
             ++z) {
            // The highest non-air cell being the ground itself also proves that no trunk, leaf or
            // water stands over the column.
            EXPECT_EQ(topOf(cells, x, z), landscape::spawnGround) << "column " << x << ", " << z;
            EXPECT_EQ(cells.at(x, landscape::spawnGround, z), grass) << "column " << x << ", " << z;
            EXPECT_TRUE(blockCatalogue()[cells.at(x, landscape::spawnGround - 1, z)].solid)
                << "no solid ground under the grass at " << x << ", " << z;
        }
    // The player starts at y = 16, above the ground, and falls onto it.
    EXPECT_LT(landscape::spawnGround, 16);
}

TEST_P(EverySeed, HasHillsValleysSeaShoresCavesOresAndTrees) {
    std::map<int, long> counts;
    for (std::uint8_t id : cells.ids)
        ++counts[id];
    // Reading a missing key of the map inserts 0, so a block type that never occurs fails the
    // comparison like any other.
    for (const char* name : {"Grass", "Soil", "Stone", "Sand", "Water", "Oak Log", "Leaf", "Deepslate", "Obsidian"})
        EXPECT_GT(counts[idOf(name)], 0) << "no " << name;

    int lowest = worldSize, highest = 0;
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z) {
            lowest = std::min(lowest, topOf(cells, x, z));
            highest = std::max(highest, topOf(cells, x, z));
        }
    EXPECT_LT(lowest, landscape::seaLevel) << "no sea floor below the sea";
    EXPECT_GT(highest, landscape::seaLevel + 20) << "no hills";

    // Caves: air with rock above it, under the ground.
    const int stone = idOf("Stone");
    long cave = 0;
    // Counts cave roofs, not cave volume: an air cell scores only if the cell directly above it is
    // stone, so a shaft five cells high adds 1. The loop ends at worldSize - 2 to keep y + 1
    // inside the world.
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            for (int y = 1; y + 1 < worldSize; ++y)
                cave += cells.at(x, y, z) == 0 && cells.at(x, y + 1, z) == stone;
    EXPECT_GT(cave, 100) << "hardly any cave";

    int oreKinds = 0;
    for (const char* name : {"Copper", "Tin", "Iron", "Gold", "Platinum", "Uranium"})
        oreKinds += counts[idOf(name)] > 0;
    // One of the six ores may be absent from a seed's world without failing the test.
    EXPECT_GE(oreKinds, 5);
}

TEST_P(EverySeed, GrassLiesOnSoilOnStoneAndTreesStandOnGrass) {
    const int grass = idOf("Grass"), soil = idOf("Soil"), log = idOf("Oak Log"), leaf = idOf("Leaf");
    // Starts at y = 1 because each cell is judged by the one below it, and layer 0 has none.
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            for (int y = 1; y < worldSize; ++y) {
                const int id = cells.at(x, y, z), below = cells.at(x, y - 1, z);
                if (id == grass) {
                    // Soil, or a cave or ore that reached up to it.
                    EXPECT_NE(below, grass) << x << ", " << y << ", " << z;
                }
                if (id == soil) {
                    // Open above only where a cave mouth took the grass (a leaf may hang there).
                    const int above = cells.at(x, y + 1, z);
                    EXPECT_TRUE(above == soil || above == grass || above == 0 || above == leaf)
                        << "soil under " << blockCatalogue()[std::size_t(cells.at(x, y + 1, z))].name << " at " << x
                        << ", " << y << ", " << z;
                }
                if (id == log) {
                    EXPECT_TRUE(below == log || below == grass) << "a floating log at " << x << ", " << y << ", " << z;
                }
                if (id == leaf) {
                    // Leaves hang within two cells of a trunk.
                    bool nearTrunk = false;
                    // Searches 5 x 5 columns around the leaf, corners included, in its own layer
                    // and the three below. A leaf at y = 20 thus needs a log somewhere from y = 17
                    // to 20. The flag in all three conditions ends the search at the first log.
                    for (int dx = -2; dx <= 2 && !nearTrunk; ++dx)
                        for (int dz = -2; dz <= 2 && !nearTrunk; ++dz)
                            for (int dy = -3; dy <= 0 && !nearTrunk; ++dy)
                                nearTrunk = cells.at(x + dx, y + dy, z + dz) == log;
                    EXPECT_TRUE(nearTrunk) << "a leaf far from any trunk at " << x << ", " << y << ", " << z;
                }
            }
}

TEST_P(EverySeed, RarerOresLieDeeper) {
    // Sums up one ore: how many cells it has and the total of their y values. Two cells at y = 4
    // and y = 10 give a mean layer of 7; an ore with no cells gives 0 instead of a division by
    // zero.
    struct Seen {
        long cells = 0;
        double layers = 0;
        double mean() const { return cells ? layers / double(cells) : 0; }
    };
    const std::vector<std::string> commonToRare{"Copper", "Gold", "Uranium"};
    std::vector<Seen> seen(commonToRare.size());
    for (std::size_t k = 0; k < commonToRare.size(); ++k) {
        const int id = idOf(commonToRare[k]);
        for (int x = 0; x < worldSize; ++x)
            for (int y = 0; y < worldSize; ++y)
                for (int z = 0; z < worldSize; ++z)
                    if (cells.at(x, y, z) == id) {
                        ++seen[k].cells;
                        seen[k].layers += y;
                    }
    }
    // Compares neighbours in the list, Gold with Copper and then Uranium with Gold, which orders
    // all three. A lower mean y means deeper. Copper needs no presence check of its own, because
    // no count can be less than 0.
    for (std::size_t k = 1; k < seen.size(); ++k) {
        ASSERT_GT(seen[k].cells, 0) << "no " << commonToRare[k];
        EXPECT_LT(seen[k].cells, seen[k - 1].cells) << commonToRare[k] << " is not rarer than " << commonToRare[k - 1];
        EXPECT_LT(seen[k].mean(), seen[k - 1].mean())
            << commonToRare[k] << " lies no deeper than " << commonToRare[k - 1];
    }
}

// What a generated world must not show: a tree on grass with no solid cell
// under it (from afar, a tree floating over the sky), and solid cells that
// caves cut off from the ground, held up by nothing.
struct Unsupported {
    int floatingTrees = 0;
    long hangingCells = 0; // solid cells joined to the bottom layer through no chain of solid cells
    long alone = 0;        // of those, cells with no solid neighbour at all
    // Trunks counted by their lowest log; the caller uses the total to make sure that there were
    // trees to check.
    int trees = 0;
};

// Gathers both kinds of fault in one generated world and returns totals without failing anything
// itself, so the caller can report many seeds together.
Unsupported unsupportedIn(const Cells& cells) {
    const int log = idOf("Oak Log"), grass = idOf("Grass");
    // Cells outside the world count as not solid. The inWorld test has to come first, as it keeps
    // at() from being called with coordinates such as -1.
    const auto solid = [&](int x, int y, int z) {
        return inWorld(x, y, z) && blockCatalogue()[std::size_t(cells.at(x, y, z))].solid;
    };
    Unsupported found;
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            for (int y = 1; y < worldSize; ++y)
                if (cells.at(x, y, z) == log && cells.at(x, y - 1, z) != log) {
                    ++found.trees;
                    // Needs grass under the trunk and a solid cell under that grass. For a log at
                    // y = 1 the second lookup falls at y = -1, outside the world, and the tree
                    // counts as floating.
                    found.floatingTrees += !(cells.at(x, y - 1, z) == grass && solid(x, y - 2, z));
                }
    // One flag per cell, in the order given by Cells::index, so it must be read through that same
    // function.
    const std::vector<bool> held =
        landscape::heldUp(cells, [](int id) { return blockCatalogue()[std::size_t(id)].solid; });
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                if (solid(x, y, z) && !held[Cells::index(x, y, z)]) {
                    ++found.hangingCells;
                    // Neighbours beyond the world's edge count as empty here, so a hanging cell on
                    // the border can be alone too.
                    found.alone += !solid(x - 1, y, z) && !solid(x + 1, y, z) && !solid(x, y - 1, z) &&
                                   !solid(x, y + 1, z) && !solid(x, y, z - 1) && !solid(x, y, z + 1);
                }
    return found;
}

TEST(Landscape, TreesStandOnSolidGroundAndNoCellHangsInTheAirForManySeeds) {
    // Five chosen seeds, among them 0 and the largest 64-bit value, and 35 multiples of 7919 make
    // 40 worlds.
    std::vector<std::uint64_t> seeds{0, 1, 42, 20261214, 18446744073709551615u};
    for (std::uint64_t n = 1; n <= 35; ++n)
        seeds.push_back(n * 7919);
    std::string seen;
    int trees = 0;
    for (const std::uint64_t seed : seeds) {
        const Unsupported u = unsupportedIn(landscape::generate(seed));
        trees += u.trees;
        // Collects a line for each bad seed instead of stopping, so that one failure message shows
        // how widespread the fault is.
        if (u.floatingTrees || u.hangingCells)
            seen += "\n  seed " + std::to_string(seed) + ": " + std::to_string(u.floatingTrees) + " of " +
                    std::to_string(u.trees) + " trees floating, " + std::to_string(u.hangingCells) +
                    " cells hanging (" + std::to_string(u.alone) + " of them alone)";
    }
    EXPECT_TRUE(seen.empty()) << "worlds with something held up by nothing:" << seen;
    // With 40 seeds the total must exceed 800. This is an average of more than 20 trees a world; a
    // single world may have fewer.
    EXPECT_GT(trees, int(seeds.size()) * 20) << "hardly any tree planted";
}

// Runs each EverySeed test on five worlds, including those of the smallest and largest 64-bit
// seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, EverySeed, testing::Values(0u, 1u, 42u, 20261214u, 18446744073709551615u));

} // namespace

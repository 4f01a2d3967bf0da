// Nobody drowns in a generated lake: from every water cell, a player who only
// walks and jumps reaches dry land. The walking and jumping are the game's own
// Player stepped against the game's own World, so "climbable" is whatever the
// game's physics make it.
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/catalogue.h"
#include "landscape.h"
#include "player/player.h"
#include "world/world.h"

namespace {

const int water = [] {
    for (const CatalogueEntry& e : blockCatalogue())
        if (e.name == "Water")
            return e.id;
    return -1;
}();

// Where a player stands: the cell holding its feet.
struct Spot {
    int x, y, z;
    bool operator==(const Spot& o) const { return x == o.x && y == o.y && z == o.z; }
};

std::size_t indexOf(const Spot& s) { return (std::size_t(s.x) * worldSize + s.y) * worldSize + s.z; }

// The four ways a player can face, with the yaw that faces them.
struct Heading {
    int dx, dz;
    float yaw;
};
const Heading headings[] = {{0, -1, 0}, {1, 0, kHalfPi}, {0, 1, kPi}, {-1, 0, -kHalfPi}};

class Walker {
public:
    explicit Walker(const World& w) : world(w) {}

    // Where a player let go at the middle of cell (x, y, z) comes to rest.
    Spot dropAt(int x, int y, int z) const {
        Player player;
        player.position = {float(x) + 0.5f, float(y), float(z) + 0.5f};
        return settle(player);
    }

    // Where a player standing at `from` ends up walking toward the next
    // column along `heading`, holding the jump key or not, and stopping in
    // the middle of that column; nothing when it never gets there.
    std::optional<Spot> walk(const Spot& from, const Heading& heading, bool jumping) const {
        Player player;
        player.position = {float(from.x) + 0.5f, float(from.y), float(from.z) + 0.5f};
        player.angle.yaw = heading.yaw;
        const float targetX = float(from.x + heading.dx) + 0.5f, targetZ = float(from.z + heading.dz) + 0.5f;
        Keyboard keys;
        keys.keyPressed(keycode::forward);
        if (jumping)
            keys.keyPressed(keycode::jump);
        // A column away is 14 steps on level ground; a jump is over in 60.
        for (int step = 0; step < 90; ++step) {
            player.walk(keys);
            player.update(world);
            const float past = (player.position.x - targetX) * float(heading.dx) +
                               (player.position.z - targetZ) * float(heading.dz);
            if (past >= 0) {
                const Spot arrived = settle(player);
                if (arrived.x == from.x + heading.dx && arrived.z == from.z + heading.dz)
                    return arrived;
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    Spot settle(Player& player) const {
        Keyboard none;
        for (int step = 0; step < 600 && !(player.onGround && player.gravityVelocity.y == 0); ++step) {
            player.walk(none);
            player.update(world);
        }
        // A player at rest hovers within a step's fall above its floor.
        return {int(std::floor(player.position.x)), int(std::floor(player.position.y + 0.01f)),
                int(std::floor(player.position.z))};
    }

    const World& world;
};

// Searches every way out of the water on foot, from every water cell.
// Returns the water cells with none, in the order found.
std::vector<Spot> cellsWithNoWayOut(const World& world) {
    const Walker walker(world);
    enum : std::uint8_t { unknown, escapes, trapped };
    std::vector<std::uint8_t> known(std::size_t(worldSize) * worldSize * worldSize, unknown);
    auto inWater = [&](const Spot& s) { return world.getBlock(s.x, s.y, s.z) == water; };
    std::vector<Spot> noWayOut;

    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            for (int y = 0; y < worldSize; ++y) {
                if (world.getBlock(x, y, z) != water)
                    continue;
                const Spot start = walker.dropAt(x, y, z);
                if (!inWater(start) || known[indexOf(start)] == escapes)
                    continue;
                if (known[indexOf(start)] == trapped) {
                    noWayOut.push_back({x, y, z});
                    continue;
                }
                // Breadth first through the water; each spot remembers where it was reached from.
                std::vector<Spot> reached{start};
                std::vector<std::size_t> cameFrom{0};
                known[indexOf(start)] = trapped; // until a way out is found
                std::optional<std::size_t> out;
                for (std::size_t next = 0; next < reached.size() && !out; ++next)
                    for (const Heading& heading : headings) {
                        const Spot from = reached[next];
                        std::optional<Spot> to = walker.walk(from, heading, false);
                        if (!to)
                            to = walker.walk(from, heading, true);
                        if (!to || !inWorld(to->x, to->y, to->z))
                            continue;
                        if (!inWater(*to) || known[indexOf(*to)] == escapes) {
                            out = next;
                            break;
                        }
                        if (known[indexOf(*to)] == trapped)
                            continue; // searched already: from this start, or from an earlier one with no way out
                        known[indexOf(*to)] = trapped;
                        reached.push_back(*to);
                        cameFrom.push_back(next);
                    }
                if (!out) {
                    noWayOut.push_back({x, y, z});
                    continue;
                }
                for (std::size_t i = *out;; i = cameFrom[i]) {
                    known[indexOf(reached[i])] = escapes;
                    if (i == 0)
                        break;
                }
                // The rest of this search is unknown again: it may or may not lead out.
                for (const Spot& s : reached)
                    if (known[indexOf(s)] == trapped)
                        known[indexOf(s)] = unknown;
            }
    return noWayOut;
}

std::string listed(const std::vector<Spot>& spots) {
    std::ostringstream text;
    for (std::size_t i = 0; i < spots.size() && i < 12; ++i)
        text << " (" << spots[i].x << ", " << spots[i].y << ", " << spots[i].z << ")";
    return text.str();
}

std::unique_ptr<World> emptyWorld() { return std::make_unique<World>(BlockRegistry(sequentialSlots())); }

// A stone floor at y = 0 with a pool dug into a raised bank of stone: the bank's
// top at y = bank, the pool's floor at y = bank - depth, filled with water up
// to the bank's top; `steps` cuts a stair of one-block steps into one side.
std::unique_ptr<World> pool(int bank, int depth, bool steps) {
    auto world = emptyWorld();
    for (int x = 40; x < 60; ++x)
        for (int z = 40; z < 60; ++z)
            for (int y = 0; y <= bank; ++y)
                world->setBlock(x, y, z, 3); // stone
    for (int x = 45; x < 55; ++x)
        for (int z = 45; z < 55; ++z)
            for (int y = bank - depth + 1; y <= bank; ++y)
                world->setBlock(x, y, z, water);
    // Step i stands i blocks above the pool's floor, the highest against the bank at x = 44.
    if (steps)
        for (int i = 1; i < depth; ++i)
            for (int y = bank - depth + 1; y <= bank - depth + i; ++y)
                world->setBlock(45 + depth - 1 - i, y, 50, 3);
    return world;
}

struct Pool {
    const char* what;
    int depth;
    bool steps;
    bool trapped;
};

// The search itself, on pools whose answer is plain.
TEST(Shores, TheSearchClimbsWhatThePlayerCanClimbAndNoMore) {
    const Pool cases[] = {
        {"one deep: one jump out", 1, false, false}, {"two deep: a jump reaches the bank", 2, false, false},
        {"three deep, sheer banks", 3, false, true}, {"five deep, sheer banks", 5, false, true},
        {"five deep with a stair", 5, true, false},
    };
    for (const Pool& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Spot> found = cellsWithNoWayOut(*pool(20, c.depth, c.steps));
        if (c.trapped)
            EXPECT_EQ(found.size(), std::size_t(10 * 10 * c.depth)) << "not every water cell of the pool";
        else
            EXPECT_EQ(found.size(), 0u) << listed(found);
    }
}

class GeneratedShores : public testing::TestWithParam<std::uint64_t> {};

TEST_P(GeneratedShores, FromEveryWaterCellAWalkingJumpingPlayerReachesDryLand) {
    const landscape::Cells cells = landscape::generate(GetParam());
    auto world = emptyWorld();
    long waterCells = 0;
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z) {
                world->setBlock(x, y, z, cells.at(x, y, z));
                waterCells += cells.at(x, y, z) == water;
            }
    ASSERT_GT(waterCells, 100) << "no lake to try";
    const std::vector<Spot> found = cellsWithNoWayOut(*world);
    EXPECT_EQ(found.size(), 0u) << "water cells with no way out on foot, the first:" << listed(found);
}

// 94, 212 and 372 once had lakes with no way out on foot.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedShores,
                         testing::Values(0u, 1u, 42u, 94u, 212u, 372u, 20261214u, 18446744073709551615u));

} // namespace

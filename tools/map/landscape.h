// Landscapes for the map tool: hills and valleys, a sea with sand shores,
// grass over soil over stone, caves, ores and trees, all from one seed.
// Pure: cells in memory, no files.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "world/grid.h"

namespace landscape {

// Water fills every open cell from the ground up to this layer, never above.
constexpr int seaLevel = 10;
// The player starts above (64, 64) at y = 16, facing -z: that spot is a
// grassy clearing whose top block lies at spawnGround, with nothing above it.
constexpr int spawnX = 64, spawnZ = 64;
constexpr int spawnGround = 13;
// The clearing reaches this far (in columns) from the spawn point along x and z.
constexpr int spawnClearing = 3;

// Block IDs, indexed [x][y][z].
struct Cells {
    std::vector<std::uint8_t> ids = std::vector<std::uint8_t>(std::size_t(worldSize) * worldSize * worldSize, 0);

    static std::size_t index(int x, int y, int z) { return (std::size_t(x) * worldSize + y) * worldSize + z; }
    int at(int x, int y, int z) const { return inWorld(x, y, z) ? ids[index(x, y, z)] : 0; }
    void set(int x, int y, int z, int id) {
        if (inWorld(x, y, z))
            ids[index(x, y, z)] = std::uint8_t(id);
    }
};

// The cells the bottom layer holds up: those it reaches through the faces of
// cells whose ID `holds` accepts, each cell standing on or beside the next.
std::vector<bool> heldUp(const Cells& cells, const std::function<bool(int id)>& holds);

// The same seed always gives the same cells.
Cells generate(std::uint64_t seed);

} // namespace landscape

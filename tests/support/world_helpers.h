// Small helpers shared by the tests of the world, culling and the player.
#pragma once

#include <array>
#include <set>

#include "block/block.h"
#include "world/world.h"

// The real catalogue, every picture in its own atlas slot, without GL.
inline BlockRegistry catalogueRegistry() { return BlockRegistry(sequentialSlots()); }

using ChunkPos = std::array<int, 3>;

inline void clearDirtyFlags(World& world) {
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz)
                world.chunkAt(cx, cy, cz).dirty = false;
}

inline std::set<ChunkPos> dirtyChunks(const World& world) {
    std::set<ChunkPos> dirty;
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz)
                if (world.chunkAt(cx, cy, cz).dirty)
                    dirty.insert({cx, cy, cz});
    return dirty;
}

// Calls f(x, y, z) for every cell of the world.
template <typename F>
void forEachCell(F f) {
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                f(x, y, z);
}

// The world's extents and the cell layout inside a chunk, written down once.
#pragma once

constexpr int worldSize = 128;                       // cells along x, y and z
constexpr int chunkSize = 16;                        // cells along each edge of a chunk
constexpr int chunksPerAxis = worldSize / chunkSize; // 8
constexpr int cellsPerChunk = chunkSize * chunkSize * chunkSize;

// Cells inside a chunk are stored x slowest, z fastest.
constexpr int cellIndex(int lx, int ly, int lz) { return lx * chunkSize * chunkSize + ly * chunkSize + lz; }

constexpr bool inWorld(int x, int y, int z) {
    return x >= 0 && x < worldSize && y >= 0 && y < worldSize && z >= 0 && z < worldSize;
}

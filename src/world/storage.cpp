// Storing the world's cells: the chunk grid, cell access, the chunks a change
// marks, the flat world. No GL here, so tools can hold and save a world.
#include "world/world.h"

World::World(BlockRegistry registry_) : registry(std::move(registry_)) {
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz) {
                chunks[cx][cy][cz] = std::make_unique<Chunk>();
                chunks[cx][cy][cz]->init(cx, cy, cz);
            }
}

int World::getBlock(int x, int y, int z) const {
    if (!inWorld(x, y, z))
        return 0;
    return chunkAt(x / chunkSize, y / chunkSize, z / chunkSize)
        .blocks[cellIndex(x % chunkSize, y % chunkSize, z % chunkSize)];
}

void World::setBlock(int x, int y, int z, int id) {
    if (!inWorld(x, y, z))
        return;
    const int cx = x / chunkSize, cy = y / chunkSize, cz = z / chunkSize;
    const int lx = x % chunkSize, ly = y % chunkSize, lz = z % chunkSize;
    Chunk& chunk = chunkAt(cx, cy, cz);
    chunk.blocks[cellIndex(lx, ly, lz)] = id;
    chunk.dirty = true;

    // A chunk's faces depend only on the cells that share a face with its own.
    const int last = chunkSize - 1, lastChunk = chunksPerAxis - 1;
    if (lx == 0 && cx > 0)
        chunkAt(cx - 1, cy, cz).dirty = true;
    if (lx == last && cx < lastChunk)
        chunkAt(cx + 1, cy, cz).dirty = true;
    if (ly == 0 && cy > 0)
        chunkAt(cx, cy - 1, cz).dirty = true;
    if (ly == last && cy < lastChunk)
        chunkAt(cx, cy + 1, cz).dirty = true;
    if (lz == 0 && cz > 0)
        chunkAt(cx, cy, cz - 1).dirty = true;
    if (lz == last && cz < lastChunk)
        chunkAt(cx, cy, cz + 1).dirty = true;

    // How the faces of a chunk join (culling/occlusion.h) also depends on the
    // cells diagonally across the chunk's edges: those chunks redo just that.
    const int step[3] = {lx == 0 && cx > 0              ? -1
                         : lx == last && cx < lastChunk ? 1
                                                        : 0,
                         ly == 0 && cy > 0              ? -1
                         : ly == last && cy < lastChunk ? 1
                                                        : 0,
                         lz == 0 && cz > 0              ? -1
                         : lz == last && cz < lastChunk ? 1
                                                        : 0};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (step[a] != 0 && step[b] != 0) {
                int c[3] = {cx, cy, cz};
                c[a] += step[a], c[b] += step[b];
                chunkAt(c[0], c[1], c[2]).occludersStale = true;
            }
}

void World::generateFlatWorld() {
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z) {
            setBlock(x, 0, z, 1);
            for (int y = 1; y < worldSize; ++y)
                setBlock(x, y, z, 0);
        }
}

bool World::hasDirtyChunks() const {
    for (const auto& plane : chunks)
        for (const auto& row : plane)
            for (const auto& chunk : row)
                if (chunk->dirty)
                    return true;
    return false;
}

Chunk::~Chunk() {
    if (displayList != 0 && releaseDisplayList)
        releaseDisplayList(displayList);
}

void Chunk::init(int x, int y, int z) {
    chunkX = x;
    chunkY = y;
    chunkZ = z;
}

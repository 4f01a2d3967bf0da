// One 16 x 16 x 16 piece of the world and the display list that draws its visible faces.
#pragma once

#include <vector>

#include "world/grid.h"

struct World;

struct QuadVertex {
    float u, v;    // atlas texture coordinates
    float x, y, z; // world position
};

struct Quad {
    QuadVertex corners[4];
};

struct Chunk {
    int blocks[cellsPerChunk] = {}; // block IDs, see cellIndex
    unsigned displayList = 0;       // 0 until the first rebuild
    // Set with the list by the drawing code, so that a world that is never
    // drawn (a tool's) needs no GL at all.
    void (*releaseDisplayList)(unsigned) = nullptr;
    bool dirty = true;              // the list must be rebuilt before the next draw
    int quadCount = 0;              // quads in the list as last built
    int chunkX = 0, chunkY = 0, chunkZ = 0;

    Chunk() = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk();

    void init(int x, int y, int z);

    // Whether a face looking into world cell (x, y, z) is drawn: true unless
    // that cell holds an opaque block.
    static bool shouldRenderFace(const World& world, int x, int y, int z);

    // The textured quads of the chunk's visible faces, in drawing order:
    // cells by y, x, z (z fastest), each cell's faces +y, -y, +z, -z, +x, -x.
    // Pure: no GL. Appends to `quads`.
    void buildQuads(const World& world, std::vector<Quad>& quads) const;

    // Recompiles the display list from the world's current contents and
    // clears `dirty`. Needs a current GL context.
    void updateDisplayList(const World& world, unsigned atlas);
    void display() const;
};

// One 16 x 16 x 16 piece of the world and the display list that draws its visible faces.
#pragma once

#include <vector>

#include "math/box.h"
#include "world/grid.h"
#include "world/visibility.h"

struct World;

struct QuadVertex {
    float u, v;    // atlas texture coordinates
    float x, y, z; // world position
};

struct Quad {
    QuadVertex corners[4];
    Side facing; // the direction the face looks in
};

struct Chunk {
    int blocks[cellsPerChunk] = {}; // block IDs, see cellIndex
    // 0 until the first rebuild; then the first of sideCount consecutive
    // lists, list displayList + s holding the faces that look toward side s.
    unsigned displayList = 0;
    // Set with the lists by the drawing code, so that a world that is never
    // drawn (a tool's) needs no GL at all.
    void (*releaseDisplayList)(unsigned) = nullptr;
    bool dirty = true;             // the lists must be rebuilt before the next draw
    int quadCount = 0;             // quads in the lists as last built
    int sideQuads[sideCount] = {}; // of which looking toward each side
    SideLinks links;               // the sides that open onto one another, as last built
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

    // The chunk's cells that block sight: those of opaque types.
    SightBlockers sightBlockers(const World& world) const;

    // Recompiles the lists and the side links from the world's current
    // contents and clears `dirty`. Needs a current GL context.
    void updateDisplayList(const World& world, unsigned atlas);
    // Calls every side's list.
    void display() const;
    // Calls the lists of the sides in `sides` (bit s for side s) that hold faces.
    void displaySides(unsigned sides) const;

    // The chunk's cube in world units.
    Box bounds() const { return Box::cell(chunkX, chunkY, chunkZ).scaled(float(chunkSize)); }
};

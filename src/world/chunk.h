// One 16 x 16 x 16 piece of the world and the display list that draws its visible faces.
#pragma once

#include <array>
#include <bitset>
#include <vector>

#include "culling/occluders.h"
#include "culling/visibility.h"
#include "math/box.h"
#include "world/grid.h"

struct World;

struct QuadVertex {
    float u, v;    // atlas texture coordinates
    float x, y, z; // world position
};

struct Quad {
    QuadVertex corners[4];
    Side facing;             // the direction the face looks in
    bool fromInside = false; // see FaceShown::FromInside
};

// The world cell whose face a quad is: its lowest corner, one back along a
// positive facing.
std::array<int, 3> cellOf(const Quad& quad);

// A chunk draws its faces in groups: those of one eighth of the chunk (a
// part of 8 x 8 x 8 cells) that look one way and lie in one of the part's
// four layers of two planes, so that faces turned away from the eye, or
// hidden behind faces drawn before them (the bed of a lake behind its
// surface, say), are left out a group at a time: a hilly landscape's
// rasteriser makes 6 % fewer fragments than with two layers of four planes.
// Thinner layers leave out a little more but cost a display list each and
// a test a frame.
constexpr int partSize = chunkSize / 2;
constexpr int partsPerChunk = 8; // part p holds local cells with x / 8, y / 8, z / 8 = p >> 2, p >> 1 & 1, p & 1
constexpr int layersPerPart = 4;
constexpr int planesPerLayer = partSize / layersPerPart;
constexpr int sortedGroupCount = partsPerChunk * sideCount * layersPerPart;
// `layer`: which of the part's layers along the facing's axis holds the faces.
constexpr int groupOf(int part, int side, int layer) { return (part * sideCount + side) * layersPerPart + layer; }
// The way the faces of sorted group g look.
constexpr Side facingOfGroup(int g) { return Side(g / layersPerPart % sideCount); }
// After the sorted groups, one for the faces between two different
// see-through blocks (water against lava): only an eye among such blocks can
// see them, so they are drawn only then, whichever way they look.
constexpr int insideGroup = sortedGroupCount;
constexpr int groupCount = sortedGroupCount + 1;
// After the groups' lists, one for each part and way of looking with the
// faces of all its layers, in the order the layers come: where the culling
// keeps every layer, one list call draws them all.
constexpr int facingListCount = partsPerChunk * sideCount;
constexpr int listCount = groupCount + facingListCount;

struct FaceGroup {
    int quads = 0;
    Box bounds;                      // around its faces
    std::vector<Occluder> occluders; // its faces merged into rectangles
};

struct Chunk {
    int blocks[cellsPerChunk] = {}; // block IDs, see cellIndex
    // 0 until the first rebuild; then the first of listCount consecutive
    // lists, list displayList + g holding the faces of group g, list
    // displayList + groupCount + part * sideCount + side those of a part's
    // layers looking toward side.
    unsigned displayList = 0;
    // Set with the lists by the drawing code, so that a world that is never
    // drawn (a tool's) needs no GL at all.
    void (*releaseDisplayList)(unsigned) = nullptr;
    bool dirty = true;                 // the lists must be rebuilt before the next draw
    bool occludersStale = false;       // a cell diagonally across an edge changed: redo the occluders
    int quadCount = 0;                 // quads in the lists as last built
    FaceGroup groups[groupCount];      // the lists' groups as last built
    FaceGroup parts[partsPerChunk];    // each part's faces together: counts and bounds, no occluders
    std::bitset<listCount> listFilled; // which lists hold faces
    SideLinks links;                   // the sides that open onto one another, as last built
    int chunkX = 0, chunkY = 0, chunkZ = 0;

    Chunk() = default;
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    ~Chunk();

    void init(int x, int y, int z);

    // What the mesh makes of world cell (x, y, z).
    static CellLook lookOf(const World& world, int x, int y, int z);

    // The textured quads of the chunk's visible faces (those faceShown
    // keeps), in drawing order: cells by y, x, z (z fastest), each cell's
    // faces +y, -y, +z, -z, +x, -x. Pure: no GL. Appends to `quads`.
    void buildQuads(const World& world, std::vector<Quad>& quads) const;

    // Sorts the world's quads of this chunk (as buildQuads gives them) into
    // `groups`: their counts, bounds and occluders. Pure: no GL.
    void groupQuads(const World& world, const std::vector<Quad>& quads);
    // The group a quad belongs to: its cell's part and layer and the way it looks.
    int groupOfQuad(const Quad& quad) const;
    int groupOfCell(Side facing, const std::array<int, 3>& cell) const;

    // The chunk's cells that block sight: those of opaque types.
    SightBlockers sightBlockers(const World& world) const;

    // Recompiles the lists and the side links from the world's current
    // contents and clears `dirty`. Needs a current GL context.
    void updateDisplayList(const World& world, unsigned atlas);
    // Works out the groups' occluders again from the world's current
    // contents, the lists as they are. No GL.
    void refreshOccluders(const World& world);
    // Calls every group's list.
    void display() const;
    // Calls group g's list, if it holds faces.
    void displayGroup(int g) const;
    // Calls the list of all the layers of `part` looking toward `side`, if it holds faces.
    void displayFacing(int part, int side) const;

    // The chunk's cube in world units.
    Box bounds() const { return Box::cell(chunkX, chunkY, chunkZ).scaled(float(chunkSize)); }
    // The cube of one part, in world units.
    Box partBounds(int part) const {
        return Box::cell(chunkX * 2 + (part >> 2), chunkY * 2 + (part >> 1 & 1), chunkZ * 2 + (part & 1))
            .scaled(float(partSize));
    }
};

#include "world/chunk.h"

#include <GL/gl.h>

#include "world/world.h"

namespace {

enum class FaceRect { Top, Side, Bottom };
enum Corner { MinMin, MinMax, MaxMax, MaxMin }; // (u, v) taken from the rect's min/max

struct FaceVertex {
    int dx, dy, dz;
    Corner uv;
};

struct Face {
    Side side;
    int nx, ny, nz; // the neighbour whose cell must not hide this face
    FaceRect rect;
    FaceVertex vertices[4];
};

// The six faces of a block in the order they are tested and emitted. Seen
// from outside, +y, -y, +z and -z run clockwise, +x and -x counter-clockwise;
// culling is never enabled, so the winding does not matter for drawing.
const Face faces[6] = {
    {PosY, 0, 1, 0, FaceRect::Top, {{0, 1, 1, MinMin}, {0, 1, 0, MinMax}, {1, 1, 0, MaxMax}, {1, 1, 1, MaxMin}}},
    {NegY, 0, -1, 0, FaceRect::Bottom, {{0, 0, 0, MinMin}, {0, 0, 1, MinMax}, {1, 0, 1, MaxMax}, {1, 0, 0, MaxMin}}},
    {PosZ, 0, 0, 1, FaceRect::Side, {{0, 0, 1, MinMin}, {0, 1, 1, MinMax}, {1, 1, 1, MaxMax}, {1, 0, 1, MaxMin}}},
    {NegZ, 0, 0, -1, FaceRect::Side, {{1, 0, 0, MinMin}, {1, 1, 0, MinMax}, {0, 1, 0, MaxMax}, {0, 0, 0, MaxMin}}},
    {PosX, 1, 0, 0, FaceRect::Side, {{1, 0, 1, MinMin}, {1, 0, 0, MaxMin}, {1, 1, 0, MaxMax}, {1, 1, 1, MinMax}}},
    {NegX, -1, 0, 0, FaceRect::Side, {{0, 0, 0, MinMin}, {0, 0, 1, MaxMin}, {0, 1, 1, MaxMax}, {0, 1, 0, MinMax}}},
};

const UVRect& rectOf(const Skin& skin, FaceRect rect) {
    switch (rect) {
    case FaceRect::Top: return skin.top;
    case FaceRect::Bottom: return skin.bottom;
    default: return skin.side;
    }
}

} // namespace

bool Chunk::shouldRenderFace(const World& world, int x, int y, int z) {
    return !world.registry.get(world.getBlock(x, y, z)).opaque;
}

void Chunk::buildQuads(const World& world, std::vector<Quad>& quads) const {
    for (int ly = 0; ly < chunkSize; ++ly)
        for (int lx = 0; lx < chunkSize; ++lx)
            for (int lz = 0; lz < chunkSize; ++lz) {
                const Block& block = world.registry.get(blocks[cellIndex(lx, ly, lz)]);
                if (!block.visible)
                    continue;
                const int x = chunkX * chunkSize + lx, y = chunkY * chunkSize + ly, z = chunkZ * chunkSize + lz;
                for (const Face& face : faces) {
                    if (!shouldRenderFace(world, x + face.nx, y + face.ny, z + face.nz))
                        continue;
                    const UVRect& r = rectOf(block.skin, face.rect);
                    Quad quad;
                    quad.facing = face.side;
                    for (int i = 0; i < 4; ++i) {
                        const FaceVertex& fv = face.vertices[i];
                        const bool uMax = fv.uv == MaxMax || fv.uv == MaxMin;
                        const bool vMax = fv.uv == MaxMax || fv.uv == MinMax;
                        quad.corners[i] = {uMax ? r.uMax : r.uMin, vMax ? r.vMax : r.vMin, float(x + fv.dx),
                                           float(y + fv.dy), float(z + fv.dz)};
                    }
                    quads.push_back(quad);
                }
            }
}

SightBlockers Chunk::sightBlockers(const World& world) const {
    SightBlockers blockers;
    for (int i = 0; i < cellsPerChunk; ++i)
        blockers[i] = world.registry.get(blocks[i]).opaque;
    return blockers;
}

void Chunk::updateDisplayList(const World& world, unsigned atlas) {
    static std::vector<Quad> quads; // reused: rebuilds happen one at a time on the GL thread
    quads.clear();
    buildQuads(world, quads);

    if (displayList == 0) {
        displayList = glGenLists(sideCount);
        releaseDisplayList = [](unsigned first) { glDeleteLists(first, sideCount); };
    }
    // Each side's list keeps its faces in the order they were built.
    for (int side = 0; side < sideCount; ++side) {
        glNewList(displayList + unsigned(side), GL_COMPILE);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        int count = 0;
        for (const Quad& quad : quads) {
            if (quad.facing != side)
                continue;
            ++count;
            for (const QuadVertex& v : quad.corners) {
                glTexCoord2f(v.u, v.v);
                glVertex3f(v.x, v.y, v.z);
            }
        }
        glEnd();
        glEndList();
        sideQuads[side] = count;
    }
    quadCount = int(quads.size());
    links = linkSides(sightBlockers(world));
    dirty = false;
}

void Chunk::display() const { displaySides((1u << sideCount) - 1); }

void Chunk::displaySides(unsigned sides) const {
    if (displayList == 0)
        return;
    for (int side = 0; side < sideCount; ++side)
        if ((sides >> side & 1u) && sideQuads[side] > 0)
            glCallList(displayList + unsigned(side));
}

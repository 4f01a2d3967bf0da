#include "world/chunk.h"

#include <algorithm>
#include <array>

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
    case FaceRect::Top:
        return skin.top;
    case FaceRect::Bottom:
        return skin.bottom;
    default:
        return skin.side;
    }
}

} // namespace

// Asks the world rather than `blocks`, because the neighbour of a cell on the chunk's edge lies in
// another chunk.
CellLook Chunk::lookOf(const World& world, int x, int y, int z) {
    const int id = world.getBlock(x, y, z);
    const Block& block = world.registry.get(id);
    return {block.visible, block.opaque, id};
}

void Chunk::buildQuads(const World& world, std::vector<Quad>& quads) const {
    for (int ly = 0; ly < chunkSize; ++ly)
        for (int lx = 0; lx < chunkSize; ++lx)
            for (int lz = 0; lz < chunkSize; ++lz) {
                const int id = blocks[cellIndex(lx, ly, lz)];
                const Block& block = world.registry.get(id);
                if (!block.visible)
                    continue;
                const CellLook cell{block.visible, block.opaque, id};
                const int x = chunkX * chunkSize + lx, y = chunkY * chunkSize + ly, z = chunkZ * chunkSize + lz;
                for (const Face& face : faces) {
                    const FaceShown shown = faceShown(cell, lookOf(world, x + face.nx, y + face.ny, z + face.nz));
                    if (shown == FaceShown::Never)
                        continue;
                    const UVRect& r = rectOf(block.skin, face.rect);
                    Quad quad;
                    quad.facing = face.side;
                    quad.fromInside = shown == FaceShown::FromInside;
                    for (int i = 0; i < 4; ++i) {
                        const FaceVertex& fv = face.vertices[i];
                        // The first half of a corner's name is u, the second v: `MinMax` takes
                        // `uMin` and `vMax`.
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

std::array<int, 3> cellOf(const Quad& quad) {
    float low[3] = {quad.corners[0].x, quad.corners[0].y, quad.corners[0].z};
    for (const QuadVertex& v : quad.corners)
        low[0] = std::min(low[0], v.x), low[1] = std::min(low[1], v.y), low[2] = std::min(low[2], v.z);
    std::array<int, 3> cell = {int(low[0]), int(low[1]), int(low[2])};
    if (towardPlus(quad.facing))
        cell[std::size_t(axisOf(quad.facing))] -= 1;
    return cell;
}

int Chunk::groupOfQuad(const Quad& quad) const {
    return quad.fromInside ? insideGroup : groupOfCell(quad.facing, cellOf(quad));
}

int Chunk::groupOfCell(Side facing, const std::array<int, 3>& cell) const {
    const int origin[3] = {chunkX * chunkSize, chunkY * chunkSize, chunkZ * chunkSize};
    int part = 0;
    for (int a = 0; a < 3; ++a)
        part = part * 2 + (cell[a] - origin[a] >= partSize ? 1 : 0);
    const int axis = axisOf(facing);
    return groupOf(part, facing, (cell[axis] - origin[axis]) % partSize / planesPerLayer);
}

void Chunk::groupQuads(const World& world, const std::vector<Quad>& quads) {
    // The faces' cells by group, and the cells each group's faces span.
    std::vector<std::array<int, 3>> faceCells[groupCount];
    std::array<int, 3> low[groupCount], high[groupCount];
    for (FaceGroup& g : groups)
        g = FaceGroup();
    for (const Quad& quad : quads) {
        const std::array<int, 3> cell = cellOf(quad);
        const int g = groupOfQuad(quad);
        if (groups[g].quads++ == 0)
            low[g] = high[g] = cell;
        for (int a = 0; a < 3; ++a)
            low[g][a] = std::min(low[g][a], cell[a]), high[g][a] = std::max(high[g][a], cell[a]);
        faceCells[g].push_back(cell);
    }
    // What the cells in and around the chunk look like, looked up once.
    constexpr int span = chunkSize + 2;
    static std::array<CellLook, span * span * span> looks; // reused: rebuilds happen one at a time
    const int origin[3] = {chunkX * chunkSize - 1, chunkY * chunkSize - 1, chunkZ * chunkSize - 1};
    for (int i = 0; i < span; ++i)
        for (int j = 0; j < span; ++j)
            for (int k = 0; k < span; ++k) {
                looks[std::size_t((i * span + j) * span + k)] =
                    lookOf(world, origin[0] + i, origin[1] + j, origin[2] + k);
            }
    auto look = [&](int x, int y, int z) {
        return looks[std::size_t(((x - origin[0]) * span + (y - origin[1])) * span + (z - origin[2]))];
    };
    for (FaceGroup& p : parts)
        p = FaceGroup();
    // Drawn only when nothing is hidden: bounds for the count's sake, no occluders.
    if (groups[insideGroup].quads > 0) {
        const auto& lo = low[insideGroup];
        const auto& hi = high[insideGroup];
        groups[insideGroup].bounds = Box(Box::cell(lo[0], lo[1], lo[2]).min, Box::cell(hi[0], hi[1], hi[2]).max);
    }
    for (int g = 0; g < sortedGroupCount; ++g) {
        FaceGroup& group = groups[g];
        if (group.quads == 0)
            continue;
        // The cells' faces, on the side they look toward.
        const Side facing = facingOfGroup(g);
        const int axis = axisOf(facing);
        const bool plus = towardPlus(facing);
        float lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = float(low[g][a]);
            hi[a] = float(high[g][a] + 1);
        }
        lo[axis] = float(low[g][axis] + (plus ? 1 : 0));
        hi[axis] = float(high[g][axis] + (plus ? 1 : 0));
        group.bounds = Box(Vector(lo[0], lo[1], lo[2]), Vector(hi[0], hi[1], hi[2]));
        group.occluders = mergeFaces(facing, std::move(faceCells[g]), look);
        FaceGroup& part = parts[g / (sideCount * layersPerPart)];
        if (part.quads == 0)
            part.bounds = group.bounds;
        part.bounds = Box(Vector(std::min(part.bounds.min.x, lo[0]), std::min(part.bounds.min.y, lo[1]),
                                 std::min(part.bounds.min.z, lo[2])),
                          Vector(std::max(part.bounds.max.x, hi[0]), std::max(part.bounds.max.y, hi[1]),
                                 std::max(part.bounds.max.z, hi[2])));
        part.quads += group.quads;
    }
}

void Chunk::updateDisplayList(const World& world, unsigned atlas) {
    static std::vector<Quad> quads; // reused: rebuilds happen one at a time on the GL thread
    quads.clear();
    buildQuads(world, quads);
    groupQuads(world, quads);

    if (displayList == 0) {
        displayList = glGenLists(listCount);
        releaseDisplayList = [](unsigned first) { glDeleteLists(first, listCount); };
    }
    // Each group's list holds its faces plane by plane, the plane nearest to
    // any eye that sees their fronts first (of faces looking toward +z, the
    // greatest z): a face drawn later lies behind the ones it overlaps, and
    // the depth test turns its pixels away before they are textured. Faces of
    // one facing never meet at one depth, so the order changes no pixel.
    // Within a plane they keep the order they were built in.
    static std::vector<const Quad*> byList[listCount];
    for (auto& list : byList)
        list.clear();
    for (const Quad& quad : quads)
        byList[groupOfQuad(quad)].push_back(&quad);
    for (int g = 0; g < sortedGroupCount; ++g) {
        const Side facing = facingOfGroup(g);
        const int axis = axisOf(facing);
        const float toward = towardPlus(facing) ? -1.0f : 1.0f;
        const auto plane = [axis](const Quad* q) {
            return along(Vector(q->corners[0].x, q->corners[0].y, q->corners[0].z), axis);
        };
        std::stable_sort(byList[g].begin(), byList[g].end(),
                         [&](const Quad* a, const Quad* b) { return toward * plane(a) < toward * plane(b); });
    }
    // A part's layers looking one way, nearest to the eyes that see them first.
    for (int part = 0; part < partsPerChunk; ++part)
        for (int side = 0; side < sideCount; ++side)
            for (int step = 0; step < layersPerPart; ++step) {
                const auto& layer =
                    byList[groupOf(part, side, towardPlus(Side(side)) ? layersPerPart - 1 - step : step)];
                auto& whole = byList[groupCount + part * sideCount + side];
                whole.insert(whole.end(), layer.begin(), layer.end());
            }
    // Only lists with faces are compiled; one emptied since it was last
    // filled is emptied too, so that it lets go of what it held.
    for (int l = 0; l < listCount; ++l) {
        if (byList[l].empty() && !listFilled[l])
            continue;
        glNewList(displayList + unsigned(l), GL_COMPILE);
        listFilled[l] = !byList[l].empty();
        if (listFilled[l]) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, atlas);
            glColor3f(1, 1, 1);
            glBegin(GL_QUADS);
            for (const Quad* quad : byList[l])
                for (const QuadVertex& v : quad->corners) {
                    glTexCoord2f(v.u, v.v);
                    glVertex3f(v.x, v.y, v.z);
                }
            glEnd();
        }
        glEndList();
    }
    quadCount = int(quads.size());
    links = linkSides(sightBlockers(world));
    dirty = false;
    occludersStale = false;
}

// Also rewrites the counts that `displayGroup` goes by, so these match the compiled lists only
// while the chunk's faces are the ones last compiled. `dirty` is left as it was, and a pending
// rebuild stays pending.
void Chunk::refreshOccluders(const World& world) {
    std::vector<Quad> quads;
    buildQuads(world, quads);
    groupQuads(world, quads);
    occludersStale = false;
}

void Chunk::display() const {
    for (int g = 0; g < groupCount; ++g)
        displayGroup(g);
}

void Chunk::displayGroup(int g) const {
    // Before the first compile there are no list names to call, even if `refreshOccluders` has
    // already filled in the counts.
    if (displayList != 0 && groups[g].quads > 0)
        glCallList(displayList + unsigned(g));
}

void Chunk::displayFacing(int part, int side) const {
    if (displayList != 0 && listFilled[std::size_t(groupCount + part * sideCount + side)])
        glCallList(displayList + unsigned(groupCount + part * sideCount + side));
}

// Drawing the world; storing its cells needs no GL and lives in storage.cpp.
#include "world/world.h"

#include <bitset>
#include <cmath>

#include "world/frustum.h"
#include "world/visibility.h"

World::World(int& slot, unsigned int& atlas) : World(BlockRegistry(slot, atlas)) {}

void World::display(unsigned atlas) {
    for (auto& plane : chunks)
        for (auto& row : plane)
            for (auto& chunk : row)
                if (chunk->dirty)
                    chunk->updateDisplayList(*this, atlas);
    drawn.chunks.clear();
    drawn.faces = 0;
    const Frustum view = currentFrustum();
    Vector eye;
    const bool perspective = view.apex(eye);
    // Inside or against a block, lines of sight start among blocks and can
    // pass through them to the backs of faces: then everything in view is drawn.
    const bool open = perspective && !blocksNear(eye, nearReach);
    const bool backFaces = !(open && cullBackFaces);
    if (open && cullUnseenChunks) {
        ChunkLinks links;
        for (const auto& plane : chunks)
            for (const auto& row : plane)
                for (const auto& chunk : row)
                    links[chunkNumber(chunk->chunkX, chunk->chunkY, chunk->chunkZ)] = chunk->links;
        searchVisibleChunks(eye, view, links, seen);
    } else {
        seen.clear();
        for (const auto& plane : chunks)
            for (const auto& row : plane)
                for (const auto& chunk : row)
                    if (view.mayContain(chunk->bounds()))
                        seen.push_back({chunk->chunkX, chunk->chunkY, chunk->chunkZ});
    }
    // Culled or not, the chunks come nearest first and the faces turned
    // toward the eye before all the others, so a culled frame draws a part
    // of the very sequence that the whole frame draws: where two faces meet
    // at one depth the one drawn first stays, the same one both ways.
    if (perspective)
        sortNearestFirst(eye, seen);
    constexpr unsigned everySide = (1u << sideCount) - 1;
    std::bitset<chunkCount> counted;
    for (int pass = 0; pass < (backFaces ? 2 : 1); ++pass)
        for (const ChunkCoords& c : seen) {
            const Chunk& chunk = chunkAt(c);
            const unsigned facing = perspective ? sidesFacing(chunk.bounds(), eye) : everySide;
            const unsigned sides = pass == 0 ? facing : everySide & ~facing;
            int faces = 0;
            for (int s = 0; s < sideCount; ++s)
                faces += (sides >> s & 1u) ? chunk.sideQuads[s] : 0;
            if (faces == 0)
                continue;
            chunk.displaySides(sides);
            if (!counted[chunkNumber(c.x, c.y, c.z)]) {
                counted.set(chunkNumber(c.x, c.y, c.z));
                drawn.chunks.push_back(c);
            }
            drawn.faces += faces;
        }
}

bool World::blocksNear(const Vector& p, float reach) const {
    // Cells outside the world are air, so far-off points need no loop.
    auto cellAlong = [](float v) { return int(std::floor(std::fmax(-1.0f, std::fmin(float(worldSize), v)))); };
    const Box around = Box(p, p).grown(reach);
    const int x0 = cellAlong(around.min.x), x1 = cellAlong(around.max.x);
    const int y0 = cellAlong(around.min.y), y1 = cellAlong(around.max.y);
    const int z0 = cellAlong(around.min.z), z1 = cellAlong(around.max.z);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
            for (int z = z0; z <= z1; ++z) {
                const Block& block = registry.get(getBlock(x, y, z));
                if (block.visible || block.opaque)
                    return true;
            }
    return false;
}

int World::rebuildDirtyChunks(unsigned atlas, int limit) {
    int rebuilt = 0;
    for (auto& plane : chunks)
        for (auto& row : plane)
            for (auto& chunk : row)
                if (chunk->dirty && rebuilt < limit) {
                    chunk->updateDisplayList(*this, atlas);
                    ++rebuilt;
                }
    return rebuilt;
}

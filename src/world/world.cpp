// Drawing the world; storing its cells needs no GL and lives in storage.cpp.
#include "world/world.h"

#include "world/frustum.h"

World::World(int& slot, unsigned int& atlas) : World(BlockRegistry(slot, atlas)) {}

void World::display(unsigned atlas) {
    // Chunks with nothing to draw and chunks outside the view are not called:
    // the picture is the same, without their cost.
    const Frustum view = currentFrustum();
    for (auto& plane : chunks)
        for (auto& row : plane)
            for (auto& chunk : row) {
                if (chunk->dirty)
                    chunk->updateDisplayList(*this, atlas);
                const float x = float(chunk->chunkX * chunkSize), y = float(chunk->chunkY * chunkSize),
                            z = float(chunk->chunkZ * chunkSize), size = float(chunkSize);
                if (chunk->quadCount > 0 && view.mayContain(x, y, z, x + size, y + size, z + size))
                    chunk->display();
            }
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

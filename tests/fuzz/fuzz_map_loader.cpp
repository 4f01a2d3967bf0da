// Arbitrary bytes through the map loader the game starts with.
#include <cstdint>
#include <cstdlib>

#include "world/map_file.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world{BlockRegistry(sequentialSlots())};

    // A refusal says why in one line; a load gives every pixel's ID.
    const MapRead read = readMapBytes(data, size);
    if (read.status == MapStatus::loaded) {
        if (!read.reason.empty() || read.cells.ids.size() != std::size_t(mapWidth) * mapHeight)
            std::abort();
    } else if (read.reason.empty() || read.reason.find('\n') != std::string::npos || !read.cells.ids.empty()) {
        std::abort();
    }

    // A refused file must leave the world exactly as it was.
    world.setBlock(1, 2, 3, 77);
    const bool hadPalette = world.hasPalette;
    if (!world.loadFromBytes(data, size)) {
        if (read.status == MapStatus::loaded || world.getBlock(1, 2, 3) != 77 || world.hasPalette != hadPalette)
            std::abort();
        return 0;
    }
    // A loaded file decides every cell: only IDs 0..255 can come out of it.
    for (int x = 0; x < worldSize; x += 7)
        for (int y = 0; y < worldSize; y += 5)
            for (int z = 0; z < worldSize; z += 3)
                if (world.getBlock(x, y, z) < 0 || world.getBlock(x, y, z) > 255 ||
                    world.getBlock(x, y, z) != read.cells.blockAt(x, y, z))
                    std::abort();
    return 0;
}

#include "block/block.h"

#include <map>
#include <memory>

#include "block/atlas.h"
#include "block/catalogue.h"

Skin::Skin(int type, UVRect top_, UVRect side_, UVRect bottom_) : top(top_), side(side_), bottom(bottom_) {
    if (type == 0)
        side = bottom = top;
    else if (type == 1)
        bottom = top;
}

BlockRegistry::BlockRegistry(const TextureLoader& load) {
    // Every picture is loaded before the first type is made.
    std::map<std::string, UVRect> rects;
    for (const std::string& path : textureLoadOrder())
        rects[path] = load(path);

    const UVRect fallback = getUV(0, 0);
    auto rect = [&](const std::string& path) { return path.empty() ? fallback : rects[path]; };
    for (const CatalogueEntry& entry : blockCatalogue()) {
        // Where a skin type ignores an argument, slot (0, 0) fills its place.
        const UVRect side = entry.skinType == 0 ? fallback : rect(entry.side);
        const UVRect bottom = entry.skinType == 0 || entry.skinType == 1 ? fallback : rect(entry.bottom);
        blocks.emplace_back(entry.name, Skin(entry.skinType, rect(entry.top), side, bottom), entry.solid, entry.visible,
                            entry.opaque);
    }
}

UVRect getUV(int col, int row) {
    // Pulled in from the slot's edges: with nearest filtering, a coordinate
    // lying exactly on an edge can fetch the neighbouring slot's texel.
    return {float(col) * 0.03125f + slotInsetU, float(row) * 0.0625f + slotInsetV,
            float(col + 1) * 0.03125f - slotInsetU, float(row + 1) * 0.0625f - slotInsetV};
}

TextureLoader sequentialSlots() {
    auto next = std::make_shared<int>(0);
    return [next](const std::string&) {
        const int slot = (*next)++;
        return getUV(slot % atlasColumns, slot / atlasColumns);
    };
}

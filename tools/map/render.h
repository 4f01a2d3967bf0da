// Pictures of a world seen from above, in the colours of the block pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "png_image.h"

struct World;

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
};

// The colour of each block type: the mean of its top picture's pixels.
// Pictures are read only for the types asked for, once each.
class BlockColours {
public:
    // `imgFolder` holds the game's picture folders ("img" as the game finds it).
    explicit BlockColours(std::string imgFolder) : folder(std::move(imgFolder)) {}

    // False, with `error` saying which file and why, when the picture cannot be read.
    bool get(int id, Colour& colour, std::string& error);

private:
    std::string folder;
    std::array<bool, 256> known{};
    std::array<Colour, 256> colours{};
};

struct RenderOptions {
    int scale = 4;  // picture pixels per cell along each side
    int layer = -1; // one layer, unshaded; -1: the highest block of each column, shaded
};

// Column (x, z) of the world fills the picture's square at (x, z) * scale, so
// north (-z, where the player looks at the start) is at the top. Columns
// without any block, and air in a layer, are transparent.
//
// From above, the highest visible block's colour is multiplied by
//   (84 + y) / 120                 higher is lighter
//   + 0.04 * clamp(y - y_nw, -4, 4)  slopes facing the north-west light are lighter
//   * (1 - 0.06 * min(depth - 1, 8)) for water and lava, darker the deeper they are
// where y_nw is the top of the column at (x - 1, z - 1) and depth counts the
// liquid's cells down from the top; each channel is rounded and held at 255.
//
// Returns an empty picture, with `error` set, when a block picture is missing.
png::Image renderWorld(const World& world, BlockColours& colours, const RenderOptions& options, std::string& error);

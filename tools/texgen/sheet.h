// The overview sheet, docs/blocks.png: every block type as a small cube
// with its ID and name, for browsing the game's blocks at a glance; and the
// cube that the sheet and the game's icon draw.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tile.h"

namespace texgen {

// The block's cube (block/cube_picture.h) in a size x size square: calls
// plot(x, y, colour) for each of its pixels and for no other.
void drawCube(int size, const Tile& topTile, const Tile& sideTile, const std::function<void(int, int, Colour)>& plot);

// The sheet as a PNG file's bytes.
std::vector<std::uint8_t> drawOverviewSheet(const TileBook& book);

} // namespace texgen

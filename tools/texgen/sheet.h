// The overview sheet, docs/blocks.png: every block type as a small cube
// with its ID and name, for browsing the game's blocks at a glance; and the
// cube that the sheet and the game's icon draw.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tile.h"

namespace texgen {

// An isometric cube filling a size x size square: the top picture on the top
// face, a diamond; the side picture on both lower faces, the left one lit
// less than the top, the right one less still. Calls plot(x, y, colour) for
// each pixel of the cube (x right, y down from the square's top left) and
// for no other. At size 32 each texel covers about two by two pixels.
void drawCube(int size, const Tile& topTile, const Tile& sideTile, const std::function<void(int, int, Colour)>& plot);

// The sheet as a PNG file's bytes.
std::vector<std::uint8_t> drawOverviewSheet(const TileBook& book);

} // namespace texgen

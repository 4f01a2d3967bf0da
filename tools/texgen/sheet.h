// The overview sheet, docs/blocks.png: every block type as a small cube
// with its ID and name, for browsing the game's blocks at a glance.
#pragma once

#include <cstdint>
#include <vector>

#include "tile.h"

namespace texgen {

// The sheet as a PNG file's bytes.
std::vector<std::uint8_t> drawOverviewSheet(const TileBook& book);

} // namespace texgen

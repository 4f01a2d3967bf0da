// The game's icon: a grass block, the first thing a new world shows.
#pragma once

#include <cstdint>
#include <vector>

#include "tile.h"

namespace texgen {

// The icon at size x size pixels as a PNG file's bytes: the cube of the
// overview sheet on a transparent ground.
std::vector<std::uint8_t> drawIcon(const TileBook& book, int size);

} // namespace texgen

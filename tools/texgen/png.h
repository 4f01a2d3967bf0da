// A tiny PNG writer for the overview sheet: 8-bit RGB, deflate "stored"
// blocks, so it needs no compression library.
#pragma once

#include <cstdint>
#include <vector>

namespace texgen {

// `rgb` holds width * height pixels, three bytes each, top row first.
std::vector<std::uint8_t> encodePNG(int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace texgen

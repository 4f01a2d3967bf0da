// PNG pictures through libpng: the texture generator's overview sheet, the
// map tool's renders, and the tests that read them back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png {

// Pixels top row first, `channels` bytes each: 3 (RGB) or 4 (RGBA).
struct Image {
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<std::uint8_t> pixels;

    bool empty() const { return pixels.empty(); }
};

// The whole PNG file; empty when libpng refuses the picture.
std::vector<std::uint8_t> encode(const Image& image);

// An RGBA picture from a PNG file's bytes; empty when they are not a PNG
// picture libpng can read, with `error` set to its reason.
Image decode(const std::vector<std::uint8_t>& file, std::string* error = nullptr);

} // namespace png

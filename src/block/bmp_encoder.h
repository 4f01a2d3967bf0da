// Writes pictures as uncompressed Windows bitmaps: the texture generator's and the tests' writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture as RGBA bytes, rows from the bottom row up.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct BMPOptions {
    int bitsPerPixel = 24;   // 8 (indexed, at most 256 colours), 24 or 32
    bool topDown = false;    // store the rows top row first, with a negative height
    int gapBeforePixels = 0; // extra bytes between the colour table and the pixels
};

// The complete file. An 8-bit file gets a 256-entry colour table of the
// picture's own colours; alpha is kept only at 32 bits.
std::vector<std::uint8_t> encodeBMP(const Picture& picture, const BMPOptions& options = {});

// Writes bytes to a file; false when it cannot be written whole.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

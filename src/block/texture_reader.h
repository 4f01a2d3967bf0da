// Reads one block texture from a Windows bitmap as image editors write them.
#pragma once

#include <cstdint>
#include <vector>

struct RawImage {
    // width * height * 4 bytes, RGBA, the picture's bottom row first.
    // Empty when the file gave no picture.
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// Largest width or height the reader accepts; a texture is 8 x 8.
constexpr int maxTextureSide = 1024;

// Prints "[ERROR] File not found: <path>" for a file that cannot be opened,
// or one "[ERROR] Bad texture file: <path>: <reason>" line for a file it
// refuses (truncated, compressed other than by run lengths, broken run-length
// codes, an unknown header or depth, absurd size, pixels past the end), and
// returns an empty image in both cases. Reads 1, 4 and 8-bit colour tables,
// also run-length encoded (RLE8, RLE4), and 16, 24 and 32-bit pixels, plain
// or with bit-field masks; a top-down file is returned bottom row first like
// any other.
RawImage loadBMPRaw(const char* path);

// The same decoding from bytes already in memory; on failure returns an empty
// image and sets *reason.
RawImage decodeBMP(const std::uint8_t* data, std::size_t size, const char** reason);

// A 32-bit file without masks keeps its fourth byte as alpha, but many
// writers leave that byte unused, 0 everywhere. Where the game's pictures
// show their alpha (the inventory's, the map tool's colours), a picture whose
// alpha is 0 in every pixel is taken as opaque: this sets its alpha to 255
// and says whether it did. Partly transparent pictures are left as they are.
bool makeOpaqueWhenAlphaUnused(RawImage& image);

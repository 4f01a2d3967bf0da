// The 54 header bytes of an uncompressed Windows bitmap, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t bmpHeaderSize = 54; // 14-byte file header + 40-byte information header

inline std::uint32_t readLE16(const std::uint8_t* p) { return std::uint32_t(p[0] | p[1] << 8); }
inline std::uint32_t readLE32(const std::uint8_t* p) { return readLE16(p) | readLE16(p + 2) << 16; }

inline void writeLE16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void writeLE32(std::uint8_t* p, std::uint32_t v) {
    writeLE16(p, v & 0xffff);
    writeLE16(p + 2, v >> 16);
}

// "BM", the sizes, one plane and the depth; every other field (compression,
// image size, resolutions, colour counts) zero. A negative height stores
// the rows top row first.
inline void writeBMPHeader(std::uint8_t* out, std::uint32_t fileSize, std::uint32_t pixelOffset, std::int32_t width,
                           std::int32_t height, std::uint32_t bitsPerPixel) {
    for (std::size_t i = 0; i < bmpHeaderSize; ++i)
        out[i] = 0;
    out[0] = 'B';
    out[1] = 'M';
    writeLE32(out + 2, fileSize);
    writeLE32(out + 10, pixelOffset);
    writeLE32(out + 14, 40);
    writeLE32(out + 18, std::uint32_t(width));
    writeLE32(out + 22, std::uint32_t(height));
    writeLE16(out + 26, 1);
    writeLE16(out + 28, bitsPerPixel);
}

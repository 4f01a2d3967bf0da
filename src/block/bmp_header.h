// Windows bitmap headers: the game's own 54 header bytes, and the layout of any file an editor writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The compression field's values.
enum BMPCompression : std::uint32_t {
    bmpUncompressed = 0,
    bmpRunLength8 = 1,
    bmpRunLength4 = 2,
    bmpBitFields = 3,
    bmpAlphaBitFields = 6,
};

// Where a file keeps what, as its headers say. Information headers of 12
// (OS/2: 16-bit sizes, 3-byte colour entries), 40, 52, 56, 108 and 124 bytes
// are understood; the colour table follows the information header (and, for
// a 40-byte header with bit fields, the masks that follow it).
struct BMPLayout {
    std::uint32_t headerSize = 0;
    std::uint32_t pixelOffset = 0;
    std::int32_t width = 0;
    std::int32_t height = 0; // as stored: negative for rows stored top row first
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::size_t tableOffset = 0;
    std::uint32_t tableEntries = 0;   // 0 unless 1, 4 or 8 bits per pixel
    std::uint32_t tableEntrySize = 4; // blue, green, red (, reserved)
    // Red, green, blue, alpha: which bits of a stored pixel hold each channel.
    // For pixels without bit fields, the fixed layout of their depth; alpha 0
    // when the file stores none.
    std::uint32_t masks[4] = {};

    bool topDown() const { return height < 0; }
};

// Reads the headers. Returns null, or why the file cannot be a picture the
// game reads: cut inside its headers, an unknown header size, a depth or
// compression it does not read (run-length encoding of another depth than
// its own among them), bit-field masks that are not runs of bits,
// or a colour table past the end of the file. Sizes are not checked here.
const char* readBMPLayout(const std::uint8_t* data, std::size_t size, BMPLayout& layout);

// Bytes of one stored row (padded to a multiple of 4); 0 for absurd widths.
std::size_t bmpRowStride(const BMPLayout& layout);

// Points `rows` at the picture's |height| stored rows, uncompressed,
// bmpRowStride(layout) bytes each, in the order the file stores them: in
// `data` itself, or for a run-length-encoded file expanded into `expanded`.
// Returns null, or why the rows cannot be had: they lie past the end of the
// file, or their run-length codes are refused. The width and height must
// have been checked first.
const char* findBMPRows(const BMPLayout& layout, const std::uint8_t* data, std::size_t size,
                        std::vector<std::uint8_t>& expanded, const std::uint8_t*& rows);

// Turns one stored row of `width` pixels into RGBA bytes. Indices past the
// colour table read as opaque black.
void decodeBMPRow(const BMPLayout& layout, const std::uint8_t* file, const std::uint8_t* row, std::uint8_t* rgba);

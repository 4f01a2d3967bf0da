// Run-length-encoded bitmap files built from their codes, for the tests and the fuzzers' seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "block/bmp_header.h"

// A file with a 40-byte header, compression RLE8 (8 bits) or RLE4 (4 bits),
// a colour table of 2^bits entries, then `codes`. Without a `table` (blue,
// green, red, 0 per entry), entry i is red 3 i + 100, green 255 - 7 i,
// blue 10 i + 5: a different colour for every index.
inline std::vector<std::uint8_t> runLengthBMP(int bits, int width, int height, const std::vector<std::uint8_t>& codes,
                                              std::vector<std::uint8_t> table = {}) {
    const std::size_t entries = std::size_t(1) << bits;
    if (table.empty())
        for (std::size_t i = 0; i < entries; ++i)
            table.insert(table.end(),
                         {std::uint8_t(10 * i + 5), std::uint8_t(255 - 7 * i), std::uint8_t(3 * i + 100), 0});
    table.resize(entries * 4);
    const std::size_t pixelOffset = bmpHeaderSize + table.size();
    std::vector<std::uint8_t> file(pixelOffset);
    writeBMPHeader(file.data(), std::uint32_t(pixelOffset + codes.size()), std::uint32_t(pixelOffset), width, height,
                   std::uint32_t(bits));
    writeLE32(file.data() + 30, bits == 8 ? bmpRunLength8 : bmpRunLength4);
    writeLE32(file.data() + 34, std::uint32_t(codes.size()));
    std::copy(table.begin(), table.end(), file.begin() + bmpHeaderSize);
    file.insert(file.end(), codes.begin(), codes.end());
    return file;
}

/*
 * Builds a whole bitmap file in memory, and separately writes bytes to disk. The encoder works out
 * the offsets first, allocates the file at its final size and then fills in header, colour table
 * and pixels in place. For 8-bit output the colour table grows during the same pass that stores
 * the pixels.
 */
#include "block/bmp_encoder.h"

#include "block/bmp_header.h"

#include <cstdio>
#include <map>


std::vector<std::uint8_t> encodeBMP(const Picture& picture, const BMPOptions& options) {
    const int bytesPerPixel = options.bitsPerPixel == 8 ? 1 : options.bitsPerPixel / 8;
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes and are stored in
    // 12.
    const int stride = (picture.width * bytesPerPixel + 3) & ~3;
    const int tableSize = options.bitsPerPixel == 8 ? 1024 : 0;
    const std::size_t pixelOffset = 54 + tableSize + options.gapBeforePixels;
    // Starting from zeros means row padding, the gap and unused table entries need no writing
    // later.
    std::vector<std::uint8_t> out(pixelOffset + std::size_t(stride) * picture.height, 0);

    writeBMPHeader(out.data(), std::uint32_t(out.size()), std::uint32_t(pixelOffset), picture.width,
                   options.topDown ? -picture.height : picture.height, std::uint32_t(options.bitsPerPixel));

    std::map<std::uint32_t, std::uint8_t> colourIndex;
    for (int row = 0; row < picture.height; ++row) {
        // The picture's rows run bottom up, so top-down storage mirrors them: with 8 rows, row 0
        // is stored as row 7.
        const int storedRow = options.topDown ? picture.height - 1 - row : row;
        for (int col = 0; col < picture.width; ++col) {
            const std::uint8_t* p = &picture.rgba[(std::size_t(row) * picture.width + col) * 4];
            std::uint8_t* q = &out[pixelOffset + std::size_t(storedRow) * stride + std::size_t(col) * bytesPerPixel];
            if (options.bitsPerPixel == 8) {
                const std::uint32_t rgb = p[0] << 16 | p[1] << 8 | p[2];
                auto found = colourIndex.find(rgb);
                if (found == colourIndex.end()) {
                    // Colours are numbered in order of first appearance, the map's size being the
                    // next free index.
                    const auto index = static_cast<std::uint8_t>(colourIndex.size());
                    found = colourIndex.emplace(rgb, index).first;
                    std::uint8_t* entry = &out[54 + index * 4];
                    entry[0] = p[2], entry[1] = p[1], entry[2] = p[0];
                }
                q[0] = found->second;
            } else {
                q[0] = p[2], q[1] = p[1], q[2] = p[0];
                if (options.bitsPerPixel == 32)
                    q[3] = p[3];
            }
        }
    }
    return out;
}

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing comes first in the expression so that the file is closed even after a short write;
    // it also flushes, and so can itself fail.
    return std::fclose(file) == 0 && written;
}

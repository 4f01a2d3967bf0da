#include "block/texture_reader.h"

#include "block/bmp_header.h"

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace {

// Texture files are a few hundred bytes; this only keeps a stray huge file
// from being read into memory.
constexpr long maxFileSize = 64L * 1024 * 1024;

RawImage refuse(const char** reason, const char* why) {
    *reason = why;
    return {};
}

} // namespace

RawImage decodeBMP(const std::uint8_t* data, std::size_t size, const char** reason) {
    if (size < bmpHeaderSize)
        return refuse(reason, "file ends inside its header");
    const std::uint32_t pixelOffset = readLE32(data + 10);
    const auto width = static_cast<std::int32_t>(readLE32(data + 18));
    const auto storedHeight = static_cast<std::int32_t>(readLE32(data + 22));
    const std::uint32_t bitsPerPixel = readLE16(data + 28);
    const std::uint32_t compression = readLE32(data + 30);

    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return refuse(reason, "only 8, 24 and 32 bits per pixel are read");
    if (compression != 0)
        return refuse(reason, "compressed pictures are not read");
    if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN)
        return refuse(reason, "width or height is zero or negative");
    const int height = std::abs(storedHeight);
    if (width > maxTextureSide || height > maxTextureSide)
        return refuse(reason, "picture is too large");

    const std::size_t bytesPerPixel = bitsPerPixel / 8;
    const std::size_t stride = (std::size_t(width) * bytesPerPixel + 3) & ~std::size_t(3);
    if (pixelOffset > size || stride * height > size - pixelOffset)
        return refuse(reason, "pixel data lies past the end of the file");

    // The colour table always starts right after the 54 header bytes;
    // entries that the file does not hold read as black.
    std::uint8_t table[1024] = {};
    if (bitsPerPixel == 8)
        for (std::size_t i = 0; i < sizeof table && 54 + i < size; ++i)
            table[i] = data[54 + i];

    RawImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height * 4);
    for (int r = 0; r < height; ++r) {
        // A top-down file stores the top row first; turn it bottom-up.
        const int storedRow = storedHeight < 0 ? height - 1 - r : r;
        const std::uint8_t* in = data + pixelOffset + std::size_t(storedRow) * stride;
        std::uint8_t* out = &image.pixels[std::size_t(r) * width * 4];
        for (int c = 0; c < width; ++c, in += bytesPerPixel, out += 4) {
            if (bitsPerPixel == 8) {
                const std::uint8_t* entry = &table[in[0] * 4];
                out[0] = entry[2], out[1] = entry[1], out[2] = entry[0], out[3] = 255;
            } else {
                out[0] = in[2], out[1] = in[1], out[2] = in[0];
                out[3] = bitsPerPixel == 32 ? in[3] : 255;
            }
        }
    }
    return image;
}

namespace {

// Reads a whole texture file into `bytes`; the reason when it cannot.
const char* readWholeFile(FILE* file, std::vector<std::uint8_t>& bytes) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return "not a file";
    if (info.st_size > maxFileSize)
        return "file is too large";
    bytes.resize(std::size_t(info.st_size));
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
        return "cannot be read";
    return nullptr;
}

} // namespace

RawImage loadBMPRaw(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::printf("[ERROR] File not found: %s\n", path);
        std::fflush(stdout);
        return {};
    }
    std::vector<std::uint8_t> bytes;
    const char* reason = readWholeFile(file, bytes);
    std::fclose(file);

    RawImage image;
    if (!reason)
        image = decodeBMP(bytes.data(), bytes.size(), &reason);
    if (reason) {
        std::printf("[ERROR] Bad texture file: %s: %s\n", path, reason);
        std::fflush(stdout);
    }
    return image;
}

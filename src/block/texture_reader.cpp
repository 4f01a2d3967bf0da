/*
 * Turns a bitmap file into RGBA rows, bottom row first. loadBMPRaw opens and reads the whole file,
 * then hands the bytes to decodeBMP, which checks the header and the size before it allocates and
 * converts row by row. Failures travel as a reason string, null meaning success, and loadBMPRaw
 * prints it. Opaque alpha is a separate step the caller chooses.
 */
#include "block/texture_reader.h"

#include "block/bmp_header.h"
#include "files/regular_file.h"
#include "files/whole_file.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Texture files are a few hundred bytes; this only keeps a stray huge file
// from being read into memory.
constexpr std::size_t maxFileSize = 64u << 20;

RawImage refuse(const char** reason, const char* why) {
    *reason = why;
    return {};
}

} // namespace

RawImage decodeBMP(const std::uint8_t* data, std::size_t size, const char** reason) {
    BMPLayout layout;
    if (const char* why = readBMPLayout(data, size, layout))
        return refuse(reason, why);
    const std::int32_t width = layout.width, storedHeight = layout.height;
    // INT32_MIN has no positive counterpart in 32 bits, so it must be turned away before std::abs.
    if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN)
        return refuse(reason, "width or height is zero or negative");
    const int height = std::abs(storedHeight);
    // Checked before the resize below, so the pixels take at most 1024 * 1024 * 4 bytes, 4 MiB.
    if (width > maxTextureSide || height > maxTextureSide)
        return refuse(reason, "picture is too large");
    std::vector<std::uint8_t> expanded;
    const std::uint8_t* rows = nullptr;
    if (const char* why = findBMPRows(layout, data, size, expanded, rows))
        return refuse(reason, why);

    const std::size_t stride = bmpRowStride(layout);
    RawImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t(width) * height * 4);
    for (int r = 0; r < height; ++r) {
        // A top-down file stores the top row first; turn it bottom-up.
        const int storedRow = layout.topDown() ? height - 1 - r : r;
        decodeBMPRow(layout, data, rows + std::size_t(storedRow) * stride, &image.pixels[std::size_t(r) * width * 4]);
    }
    return image;
}

RawImage loadBMPRaw(const char* path) {
    OpenRefusal refusal = OpenRefusal::none;
    FILE* file = openRegularFileToRead(path, refusal);
    // A folder or other non-regular file gets a reason here and is reported as a bad texture; any
    // other failure to open counts as not found.
    const char* reason = refusal == OpenRefusal::folder || refusal == OpenRefusal::notRegular ? "not a file" : nullptr;
    if (!file && !reason) {
        std::printf("[ERROR] File not found: %s\n", path);
        std::fflush(stdout);
        return {};
    }
    std::vector<std::uint8_t> bytes;
    if (file) {
        reason = readWholeStream(file, bytes, maxFileSize, LongerFile::refuse);
        std::fclose(file);
    }

    RawImage image;
    // decodeBMP writes reason only on failure, so it must still be null here.
    if (!reason)
        image = decodeBMP(bytes.data(), bytes.size(), &reason);
    if (reason) {
        std::printf("[ERROR] Bad texture file: %s: %s\n", path, reason);
        std::fflush(stdout);
    }
    return image;
}

bool makeOpaqueWhenAlphaUnused(RawImage& image) {
    std::vector<std::uint8_t>& p = image.pixels;
    // One non-zero alpha byte ends the search before anything is changed.
    for (std::size_t i = 3; i < p.size(); i += 4)
        if (p[i] != 0)
            return false;
    for (std::size_t i = 3; i < p.size(); i += 4)
        p[i] = 255;
    // An empty image passes both loops untouched and gives false.
    return !p.empty();
}

/*
 * Draws a world from straight above, one square of pixels per column. renderWorld settles which
 * layer each column shows, gets that block's mean colour from BlockColours, shades it when no
 * single layer was asked for, and fills the square. BlockColours keeps its results between calls,
 * so one object passed to several renders saves reading the pictures again. A picture that cannot
 * be used ends the whole render with an empty image and the reason in error.
 */
#include "render.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "block/catalogue.h"
#include "block/texture_reader.h"
#include "files/regular_file.h"
#include "world/world.h"

namespace {

constexpr const char* imgPrefix = "img/";

// An empty file still sets ok; only a failed open or a read error leaves it false, so callers must
// test ok and not the size.
std::vector<std::uint8_t> readWholeFile(const std::string& path, bool& ok) {
    std::vector<std::uint8_t> bytes;
    ok = false;
    OpenRefusal refusal = OpenRefusal::none; // a FIFO or a folder among the pictures reads as missing
    if (FILE* in = openRegularFileToRead(path.c_str(), refusal)) {
        std::uint8_t buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        ok = !std::ferror(in);
        std::fclose(in);
    }
    return bytes;
}

// The highest visible block of each column; -1 where there is none.
std::vector<int> topLayers(const World& world) {
    // Indexed as z * worldSize + x, the same order topAt uses in renderWorld.
    std::vector<int> tops(std::size_t(worldSize) * worldSize, -1);
    const auto& catalogue = blockCatalogue();
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            for (int y = worldSize - 1; y >= 0; --y)
                if (catalogue[std::size_t(world.getBlock(x, y, z) & 255)].visible) {
                    tops[std::size_t(z) * worldSize + x] = y;
                    break;
                }
    return tops;
}

// The cap comes before the cast because a larger value would not fit in a byte. The factor stays
// positive: height and slope give at least 0.7 - 0.16, and depth takes off at most 48 percent.
std::uint8_t shaded(std::uint8_t channel, double factor) {
    return std::uint8_t(std::min(255.0, std::round(channel * factor)));
}

} // namespace

// The id indexes arrays of 256, so it must lie in 0 to 255; renderWorld masks it first. Only a
// success is remembered, so a failed picture is tried again on the next call.
bool BlockColours::get(int id, Colour& colour, std::string& error) {
    if (known[std::size_t(id)]) {
        colour = colours[std::size_t(id)];
        return true;
    }
    // The prefix is cut by length, without checking it: with the folder art, img/a/b.bmp becomes
    // art/a/b.bmp.
    const std::string& picture = blockCatalogue()[std::size_t(id)].top;
    // Catalogue paths start with img/; the folder may be elsewhere.
    const std::string path = folder + "/" + picture.substr(std::string(imgPrefix).size());
    bool read = false;
    const std::vector<std::uint8_t> bytes = readWholeFile(path, read);
    if (!read) {
        error = "cannot read the block picture " + path + ": " + std::strerror(errno);
        return false;
    }
    const char* reason = "";
    RawImage image = decodeBMP(bytes.data(), bytes.size(), &reason);
    if (image.pixels.empty()) {
        error = "the block picture " + path + " is not a picture the game reads: " + reason;
        return false;
    }
    // The mean of the pixels that show (alpha above zero); a picture whose
    // alpha is 0 everywhere shows every pixel.
    makeOpaqueWhenAlphaUnused(image);
    double sum[3] = {0, 0, 0}, count = 0;
    // Pixels are four bytes each with alpha last; hidden ones are left out so that their colour
    // does not tint the mean.
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        if (image.pixels[i + 3] > 0) {
            for (int c = 0; c < 3; ++c)
                sum[c] += image.pixels[i + std::size_t(c)];
            ++count;
        }
    // The test avoids dividing by zero; with nothing counted the colour is black.
    if (count > 0)
        colour = {std::uint8_t(std::lround(sum[0] / count)), std::uint8_t(std::lround(sum[1] / count)),
                  std::uint8_t(std::lround(sum[2] / count))};
    else
        colour = {};
    colours[std::size_t(id)] = colour;
    known[std::size_t(id)] = true;
    return true;
}

png::Image renderWorld(const World& world, BlockColours& colours, const RenderOptions& options, std::string& error) {
    const int s = options.scale;
    png::Image image;
    image.width = image.height = worldSize * s;
    image.channels = 4;
    // Zero everywhere means transparent, so columns skipped below need no drawing.
    image.pixels.assign(std::size_t(image.width) * std::size_t(image.height) * 4, 0);
    const auto& catalogue = blockCatalogue();
    // The tops are left empty when a single layer is drawn, so topAt may be called only when
    // options.layer is negative.
    const std::vector<int> tops = options.layer < 0 ? topLayers(world) : std::vector<int>();
    // Only the low edges are checked, because the one neighbour asked for lies at x - 1, z - 1.
    // Columns on the north and west edges get -1 and so no slope term.
    auto topAt = [&](int x, int z) { return x < 0 || z < 0 ? -1 : tops[std::size_t(z) * worldSize + x]; };

    for (int z = 0; z < worldSize; ++z)
        for (int x = 0; x < worldSize; ++x) {
            const int y = options.layer < 0 ? topAt(x, z) : options.layer;
            if (y < 0)
                continue;
            const int id = world.getBlock(x, y, z) & 255;
            if (!catalogue[std::size_t(id)].visible)
                continue;
            Colour c;
            if (!colours.get(id, c, error))
                return {};
            double factor = 1;
            if (options.layer < 0) {
                const int northWest = topAt(x - 1, z - 1);
                // At y = 36 the factor is exactly 1. If the north-west top is then 34, the slope
                // adds 0.08, and a channel of 200 becomes 216.
                factor = (84.0 + y) / 120.0;
                if (northWest >= 0)
                    factor += 0.04 * std::clamp(y - northWest, -4, 4);
                // Applies to any visible block that is not opaque. The loop counts equal blocks
                // downwards and stops at the first different one or at the bottom: three cells
                // give a depth of 3 and a factor of 0.88, and from nine cells on it stays at 0.52.
                if (!catalogue[std::size_t(id)].opaque) {
                    int depth = 1;
                    while (y - depth >= 0 && world.getBlock(x, y - depth, z) == id)
                        ++depth;
                    factor *= 1 - 0.06 * std::min(depth - 1, 8);
                }
            }
            const std::uint8_t rgba[4] = {shaded(c.r, factor), shaded(c.g, factor), shaded(c.b, factor), 255};
            // With a scale of 4, column x = 2 covers pixels 8 to 11 across.
            for (int py = z * s; py < (z + 1) * s; ++py)
                for (int px = x * s; px < (x + 1) * s; ++px)
                    std::copy(rgba, rgba + 4, &image.pixels[(std::size_t(py) * std::size_t(image.width) + px) * 4]);
        }
    return image;
}

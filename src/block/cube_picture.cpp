#include "block/cube_picture.h"

#include <cstddef>

int litChannel(int channel, CubeFace face) {
    const double light = face == CubeFace::top ? 1.0 : face == CubeFace::left ? 0.80 : 0.62;
    return static_cast<int>(channel * light + 0.5);
}

void forEachCubePixel(int size, const std::function<void(int x, int y, CubeFace face, int u, int v)>& visit) {
    // Worked out on a 32 x 32 grid without gaps between the faces; each pixel
    // of the square shows the grid pixel under its centre.
    constexpr int grid = 32;
    auto cell = [](int value) { return value >= 0 ? value / 4 : -((3 - value) / 4); }; // rounded down
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int gx = (2 * x + 1) * grid / (2 * size), gy = (2 * y + 1) * grid / (2 * size);
            // Top face: u runs toward the right corner, v toward the left one,
            // so the picture's bottom row lies along the edge it shares with
            // the left face.
            const int u = cell(gx + 2 * gy - 15), v = cell(2 * gy - gx + 16);
            if (u >= 0 && u < 8 && v >= 0 && v < 8) {
                visit(x, y, CubeFace::top, u, v);
                continue;
            }
            const bool left = gx < grid / 2;
            const int row = left ? cell(2 * gy - gx - 16) : cell(2 * gy + (gx - 16) - 31);
            if (row >= 0 && row < 8)
                visit(x, y, left ? CubeFace::left : CubeFace::right, gx % 16 / 2, row);
        }
}

std::vector<std::uint32_t> cubeIcon(int size, const CubePicture& top, const CubePicture& side) {
    std::vector<std::uint32_t> words(std::size_t(size) * std::size_t(size), 0);
    forEachCubePixel(size, [&](int x, int y, CubeFace face, int u, int v) {
        const std::uint32_t colour = face == CubeFace::top ? top(u, v) : side(u, v);
        const int r = litChannel(int(colour >> 16 & 0xff), face), g = litChannel(int(colour >> 8 & 0xff), face),
                  b = litChannel(int(colour & 0xff), face);
        words[std::size_t(y) * std::size_t(size) + std::size_t(x)] = 0xff000000u | std::uint32_t(r) << 16 |
                                                                     std::uint32_t(g) << 8 | std::uint32_t(b);
    });
    return words;
}

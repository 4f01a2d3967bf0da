// Wool and concrete in the game's sixteen colours. Wool is knitted, concrete
// poured smooth. Natural-looking materials: stored 24-bit.

#include <string>

#include "tile.h"

namespace texgen {

namespace {

constexpr Depth depth = Depth::Rgb;

struct Dye {
    const char* name; // as in the folder names: wool_<name>, concrete_<name>
    Colour wool, concrete;
};

// Laid out by hand, row by row.
// clang-format off
const Dye dyes[] = {
    {"white", 0xeaeceb, 0xd2d6d6},     {"lightgray", 0xa2a29c, 0x84847c},
    {"gray", 0x4e5558, 0x3a3d41},      {"black", 0x212125, 0x0e1014},
    {"brown", 0x7f5232, 0x643e22},     {"red", 0xa62a24, 0x8f2322},
    {"orange", 0xee7818, 0xdc6408},    {"yellow", 0xf6c62e, 0xeeb01a},
    {"lime", 0x74ba1e, 0x62a81c},      {"green", 0x566f20, 0x4a5e26},
    {"cyan", 0x198b93, 0x167a88},      {"skyblue", 0x42b0da, 0x2a8cc8},
    {"blue", 0x383ca0, 0x2e3192},      {"magenta", 0xbc48b2, 0xa834a0},
    {"purple", 0x7a2eab, 0x66249c},    {"pink", 0xec90ae, 0xd66a92},
};
// clang-format on

// Rows of knitted stitches: each V is four pixels wide and two high, its
// arms lit ('l'), the wool between in the dye ('m') and the gaps shaded ('d').
const Rows knit = {"lmmllmml", "dlldmlld", "lmmllmml", "mllddlld", "lmmllmml", "dlldmlld", "lmmllmml", "mlldmlld"};

Tile woolTile(Colour dye, const std::string& path) {
    // Dark dyes get their stitches lifted more, or the knit would vanish.
    const bool dark = red(dye) + green(dye) + blue(dye) < 200;
    const Palette shades = {{'l', mix(dye, 0xffffff, dark ? 0.22 : 0.14)},
                            {'m', dye},
                            {'d', mix(dye, 0x000000, dark ? 0.35 : 0.20)}};
    Tile tile = paint(shades, knit, path);
    grain(tile, hashOf(path), 3);
    return tile;
}

// Concrete: the flat dye with the faintest unevenness and two tiny pores.
Tile concreteTile(Colour dye, const std::string& path) {
    const std::uint32_t seed = hashOf(path);
    Tile tile;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x)
            tile.set(x, y, dye);
    grain(tile, seed, 2);
    for (int pore = 0; pore < 2; ++pore) {
        const int x = static_cast<int>(mixHash(seed, pore, 7) % tileSize);
        const int y = static_cast<int>(mixHash(seed, pore, 9) % tileSize);
        tile.set(x, y, mix(dye, 0x000000, 0.12));
    }
    return tile;
}

} // namespace

void drawFabrics(TileBook& book) {
    for (const Dye& dye : dyes) {
        const std::string wool = imgPath(std::string("wool_") + dye.name, "top");
        book.add(wool, depth, woolTile(dye.wool, wool));
    }
    for (const Dye& dye : dyes) {
        const std::string concrete = imgPath(std::string("concrete_") + dye.name, "top");
        book.add(concrete, depth, concreteTile(dye.concrete, concrete));
    }
}

} // namespace texgen

/*
 * Turns text rows, palettes and hashes into 8 x 8 tiles and keeps the finished ones by path.
 * Hand-drawn tables go through addDrawings, which paints each drawing and files it in the
 * TileBook; speckle and grain make surfaces from mixHash instead, so the same seed gives the same
 * tile. Computed colours pass through rgb(), which keeps channels in range. Faulty data throws
 * DrawingError.
 */
#include "tile.h"

#include <algorithm>
#include <cstring>

namespace texgen {

// A linear search in which the first match wins, so a repeated letter further down the palette has
// no effect.
Colour inkOf(const Palette& palette, char symbol, const std::string& what) {
    for (const Ink& ink : palette)
        if (ink.symbol == symbol)
            return ink.colour;
    throw DrawingError(what + ": letter '" + std::string(1, symbol) + "' is not in the palette");
}

namespace {

void checkRows(const Rows& rows, const std::string& what) {
    for (int y = 0; y < tileSize; ++y) {
        // A table with fewer than eight rows leaves null pointers at the end of the array; they
        // must be caught before strlen reads them.
        if (!rows[std::size_t(y)])
            throw DrawingError(what + ": row " + std::to_string(y) + " is missing");
        const std::size_t length = std::strlen(rows[std::size_t(y)]);
        if (length != std::size_t(tileSize))
            throw DrawingError(what + ": row " + std::to_string(y) + " \"" + rows[std::size_t(y)] + "\" has " +
                               std::to_string(length) + " letters, not 8");
    }
}

} // namespace

Tile paint(const Palette& palette, const Rows& rows, const std::string& what) {
    // Must come first: the loops below index eight letters in each of eight rows unchecked.
    checkRows(rows, what);
    Tile tile;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x)
            tile.set(x, y, inkOf(palette, rows[std::size_t(y)][x], what));
    return tile;
}

Colour rgb(int r, int g, int b) {
    // Clamping comes before the shifts, since a channel above 255 would spill into its neighbour:
    // rgb(300, -5, 16) gives 0xff0010.
    auto clamp = [](int v) { return static_cast<Colour>(std::min(255, std::max(0, v))); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

int red(Colour c) { return static_cast<int>(c >> 16 & 0xff); }
int green(Colour c) { return static_cast<int>(c >> 8 & 0xff); }
int blue(Colour c) { return static_cast<int>(c & 0xff); }

Colour mix(Colour a, Colour b, double towardB) {
    // Adding 0.5 makes the cast round to the nearest value instead of cutting off the fraction.
    auto channel = [towardB](int from, int to) { return static_cast<int>(from + (to - from) * towardB + 0.5); };
    return rgb(channel(red(a), red(b)), channel(green(a), green(b)), channel(blue(a), blue(b)));
}

Colour scale(Colour c, double factor) {
    auto channel = [factor](int v) { return static_cast<int>(v * factor + 0.5); };
    return rgb(channel(red(c)), channel(green(c)), channel(blue(c)));
}

std::uint32_t hashOf(const std::string& text) {
    std::uint32_t h = 2166136261u; // FNV-1a
    for (char c : text) {
        // The cast gives bytes above 127 the same value whether char is signed or not, so hashes
        // agree across machines.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

std::uint32_t mixHash(std::uint32_t seed, int x, int y) {
    // Unsigned arithmetic makes overflow wrap in a defined way. Different multipliers for x and y
    // keep (1, 2) and (2, 1) from simply sharing a hash.
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x9e3779b1u) ^
                      (static_cast<std::uint32_t>(y) * 0x85ebca77u);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

double noise01(std::uint32_t seed, int x, int y) {
    // Keeps the top 24 bits and divides by 2^24, so the largest result is just below 1.
    return static_cast<double>(mixHash(seed, x, y) >> 8) / static_cast<double>(1u << 24);
}

Tile speckle(const Palette& palette, const std::string& choices, std::uint32_t seed, const std::string& what) {
    // An empty string would make the remainder below a division by zero.
    if (choices.empty())
        throw DrawingError(what + ": nothing to speckle with");
    Tile tile;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            // With "aaabbc", remainders 0 to 2 pick 'a', so about half the pixels get it. A letter
            // the palette lacks fails only if some pixel picks it.
            const std::size_t pick = mixHash(seed, x, y) % choices.size();
            tile.set(x, y, inkOf(palette, choices[pick], what));
        }
    return tile;
}

void grain(Tile& tile, std::uint32_t seed, int percent) {
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            // Changing the seed keeps the grain from following the very hash that chose the letter
            // in speckle(). At 10 percent, a noise of 0.75 gives a jitter of 0.05, and a channel
            // of 200 becomes 210.
            const double jitter = (noise01(seed ^ 0x5bd1e995u, x, y) * 2.0 - 1.0) * percent / 100.0;
            tile.set(x, y, scale(tile.at(x, y), 1.0 + jitter));
        }
}

Palette shadesOf(Colour base) {
    // For a channel of 100, 'l' gives 123, 'd' 78 and 'D' 60.
    return {{'L', mix(base, 0xffffff, 0.30)},
            {'l', mix(base, 0xffffff, 0.15)},
            {'m', base},
            {'d', mix(base, 0x000000, 0.22)},
            {'D', mix(base, 0x000000, 0.40)}};
}

Tile flipVertical(const Tile& tile) {
    Tile out;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x)
            out.set(x, y, tile.at(x, tileSize - 1 - y));
    return out;
}

void TileBook::add(const std::string& path, Depth depth, const Tile& tile) {
    // emplace leaves an existing entry untouched, so the first picture is kept when a path comes
    // twice.
    if (!pages_.emplace(path, Page{tile, depth}).second)
        throw DrawingError(path + " is drawn twice");
}

const Page& TileBook::at(const std::string& path) const {
    auto found = pages_.find(path);
    if (found == pages_.end())
        throw DrawingError(path + " has no picture");
    // The reference stays valid while more pictures are added, as std::map does not move its
    // entries.
    return found->second;
}

std::string imgPath(const std::string& folder, const std::string& face) {
    return "img/" + folder + "/" + face + ".bmp";
}

void addDrawings(TileBook& book, Depth depth, const std::vector<Drawing>& drawings) {
    for (const Drawing& drawing : drawings) {
        // The path is both the key in the book and the name in paint()'s error messages.
        const std::string path = imgPath(drawing.folder, drawing.face);
        book.add(path, depth, paint(drawing.palette, drawing.rows, path));
    }
}

} // namespace texgen

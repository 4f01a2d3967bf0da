// The map file: a 2048 x 1024 8-bit BMP whose pixels are block IDs.
//
//   offset  size     field
//   0       14       file header: "BM", file size 2098230, 0, 0, pixel offset 1078
//   14      40       info header: 40, width 2048, height 1024, 1 plane, 8 bits,
//                    no compression, then five zero words
//   54      1024     colour table, 256 x (blue, green, red, 0): the world's palette
//   1078    2097152  pixel rows, 2048 bytes each, no padding
//
// The game always saves exactly this. The loader also takes the map back from
// an image editor: it honours the header (its size, the colour table after
// it, the pixel offset, rows stored top row first), reads run-length-encoded
// pixels (ImageMagick's default for 8 bits) and a true-colour save whose
// pixels are all colours of the default colour table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "block/bmp_header.h"
#include "files/free_name.h"
#include "files/safe_write.h"
#include "files/whole_file.h"
#include "world/map_file.h"
#include "world/world.h"

namespace {

constexpr int tileSize = worldSize;              // one layer per 128 x 128 tile
constexpr int tilesPerRow = mapWidth / tileSize; // 16
constexpr std::size_t paletteOffset = bmpHeaderSize;
constexpr std::size_t pixelOffset = paletteOffset + 1024;
constexpr std::size_t mapFileSize = pixelOffset + std::size_t(mapWidth) * mapHeight; // 2098230

// Calls visit(cell, pixel) for every cell of the world and the index of its
// pixel in the pixel data, chunk by chunk in the chunks' own cell order: the
// same pairing as pixelToWorld, without working it out per pixel.
template <typename WorldType, typename Visit>
void forEachCellAndPixel(WorldType& world, Visit visit) {
    for (auto& plane : world.chunks)
        for (auto& row : plane)
            for (auto& chunk : row) {
                auto* cell = chunk->blocks;
                for (int lx = 0; lx < chunkSize; ++lx)
                    for (int ly = 0; ly < chunkSize; ++ly) {
                        const int x = chunk->chunkX * chunkSize + lx, y = chunk->chunkY * chunkSize + ly;
                        // Layer y is tile (y % 16, y / 16); cell (x, y, z) is its pixel (x, z).
                        const std::size_t column = std::size_t(y / tilesPerRow * tileSize) * mapWidth +
                                                   (y % tilesPerRow) * tileSize + x;
                        for (int lz = 0; lz < chunkSize; ++lz)
                            visit(*cell++, column + std::size_t(chunk->chunkZ * chunkSize + lz) * mapWidth);
                    }
            }
}

} // namespace

void pixelToWorld(int px, int py, int& x, int& y, int& z) {
    const int tileColumn = px / tileSize, tileRow = py / tileSize;
    y = tileRow * tilesPerRow + tileColumn;
    x = px % tileSize;
    z = py % tileSize;
}

void fillDefaultPalette(std::uint8_t palette[256][4]) {
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = std::uint8_t(64 * i % 256); // blue
        palette[i][1] = std::uint8_t(15 * i % 256); // green
        palette[i][2] = std::uint8_t(3 * i % 256);  // red
        palette[i][3] = 0;
    }
}

void World::createDefaultPalette() {
    fillDefaultPalette(palette);
    hasPalette = true;
}

void World::copyCells(MapCells& cells) const {
    if (hasPalette)
        std::memcpy(cells.palette, palette, sizeof palette);
    else
        fillDefaultPalette(cells.palette);
    cells.ids.resize(std::size_t(mapWidth) * mapHeight);
    std::uint8_t* ids = cells.ids.data();
    forEachCellAndPixel(*this, [ids](int id, std::size_t pixel) {
        ids[pixel] = std::uint8_t(id); // the ID's low 8 bits
    });
}

bool World::saveToBMP(const char* path, std::vector<std::uint8_t>* written) {
    if (!hasPalette)
        createDefaultPalette();
    MapCells cells;
    copyCells(cells);
    std::vector<std::uint8_t> bytes = encodeMapFile(cells);
    const std::string target = followLinks(path);
    KeepAside keep;
    const KeepOldMap how = keepMapFileOnSave;
    if (how != KeepOldMap::no)
        keep.nameFor = [&target, how](int number) {
            return how == KeepOldMap::asReplaced ? replacedName(target, number) : unloadableName(target, number);
        };
    const bool saved = replaceFile(target, bytes, &keep);
    mapFileKeptAs = keep.keptAs;
    if (!keep.keptAs.empty() || keep.nothingToKeep)
        keepMapFileOnSave = KeepOldMap::no; // kept, or nothing left to keep
    if (saved && written)
        *written = std::move(bytes);
    return saved;
}

std::vector<std::uint8_t> encodeMapFile(const MapCells& cells) {
    std::vector<std::uint8_t> file(mapFileSize, 0);
    writeBMPHeader(file.data(), std::uint32_t(mapFileSize), std::uint32_t(pixelOffset), mapWidth, mapHeight, 8);
    std::memcpy(file.data() + paletteOffset, cells.palette, sizeof cells.palette);
    // The cells are already in the order of the pixel rows, bottom row first.
    std::memcpy(file.data() + pixelOffset, cells.ids.data(), std::min(cells.ids.size(), mapFileSize - pixelOffset));
    return file;
}

bool writeMapFile(const std::string& path, const MapCells& cells) {
    return writeFileAtomically(path, encodeMapFile(cells), false);
}

std::string unloadableName(const std::string& path, int number) {
    return taggedName(path, number == 1 ? ".unloadable" : ".unloadable-" + std::to_string(number));
}

std::string replacedName(const std::string& path, int number) {
    return taggedName(path, number == 1 ? ".replaced" : ".replaced-" + std::to_string(number));
}

int MapCells::blockAt(int x, int y, int z) const {
    const std::size_t index = indexOf(x, y, z);
    return index < ids.size() ? ids[index] : 0;
}

std::size_t MapCells::indexOf(int x, int y, int z) {
    if (!inWorld(x, y, z))
        return noCell;
    const std::size_t row = std::size_t(y / tilesPerRow * tileSize + z),
                      column = std::size_t(y % tilesPerRow * tileSize + x);
    return row * mapWidth + column;
}

namespace {

constexpr std::uint8_t inverseOf15 = 239; // 15 * 239 = 1 (mod 256)

MapRead refused(std::string reason) {
    MapRead result;
    result.reason = std::move(reason);
    return result;
}

// The ID whose default colour is (red, green, blue), or -1. The green
// channel, 15 i mod 256, already tells the one ID it can be.
int defaultPaletteId(const std::uint8_t palette[256][4], std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const int id = std::uint8_t(green * inverseOf15);
    return palette[id][2] == red && palette[id][0] == blue ? id : -1;
}

std::string unknownColourReason(int px, int py, const std::uint8_t* rgba) {
    int x = 0, y = 0, z = 0;
    pixelToWorld(px, py, x, y, z);
    char line[200];
    std::snprintf(line, sizeof line,
                  "cell (%d, %d, %d) has colour #%02X%02X%02X, which is no block's colour in the default colour table",
                  x, y, z, rgba[0], rgba[1], rgba[2]);
    return line;
}

} // namespace

MapRead readMapBytes(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && (data[0] != 'B' || data[1] != 'M'))
        return refused("not a BMP picture: it does not start with \"BM\"");
    BMPLayout layout;
    if (const char* why = readBMPLayout(data, size, layout))
        return refused(why);
    if (layout.width != mapWidth || std::abs(std::int64_t(layout.height)) != mapHeight)
        return refused("picture is " + std::to_string(layout.width) + " x " +
                       std::to_string(std::abs(std::int64_t(layout.height))) + " pixels, a map is 2048 x 1024");
    const std::uint32_t bits = layout.bitsPerPixel;
    if (bits != 8 && bits != 24 && bits != 32)
        return refused(std::to_string(bits) +
                       " bits per pixel: a map has 8, or 24 or 32 with only the default colour table's colours");
    std::vector<std::uint8_t> expanded;
    const std::uint8_t* rows = nullptr;
    if (const char* why = findBMPRows(layout, data, size, expanded, rows))
        return refused(why);

    MapRead result;
    result.status = MapStatus::loaded;
    MapCells& cells = result.cells;
    fillDefaultPalette(cells.palette); // entries a short colour table lacks
    cells.ids.resize(std::size_t(mapWidth) * mapHeight);
    const std::size_t stride = bmpRowStride(layout);
    auto storedRow = [&](int r) {
        // The game's row 0 is the picture's bottom row.
        return rows + std::size_t(layout.topDown() ? mapHeight - 1 - r : r) * stride;
    };

    if (bits == 8) {
        const std::uint8_t* table = data + layout.tableOffset;
        for (std::uint32_t i = 0; i < layout.tableEntries; ++i)
            for (std::uint32_t k = 0; k < 4; ++k)
                cells.palette[i][k] = k < layout.tableEntrySize ? table[i * layout.tableEntrySize + k] : 0;
        for (int r = 0; r < mapHeight; ++r)
            std::memcpy(&cells.ids[std::size_t(r) * mapWidth], storedRow(r), mapWidth);
        return result;
    }

    // No colour table survives an editor's true-colour save: the colours
    // themselves must name the IDs.
    std::vector<std::uint8_t> rgba(std::size_t(mapWidth) * 4);
    for (int r = 0; r < mapHeight; ++r) {
        decodeBMPRow(layout, data, storedRow(r), rgba.data());
        for (int c = 0; c < mapWidth; ++c) {
            const std::uint8_t* pixel = &rgba[std::size_t(c) * 4];
            const int id = defaultPaletteId(cells.palette, pixel[0], pixel[1], pixel[2]);
            if (id < 0)
                return refused(unknownColourReason(c, r, pixel));
            cells.ids[std::size_t(r) * mapWidth + std::size_t(c)] = std::uint8_t(id);
        }
    }
    return result;
}

MapRead readMapFile(const char* path) {
    // Read everything first: a short or unreadable file must leave the world as it was.
    std::vector<std::uint8_t> file;
    std::string why;
    switch (readWholeFile(path, file, &why)) {
    case FileRead::read:
        return readMapBytes(file.data(), file.size());
    case FileRead::missing: {
        MapRead result;
        result.status = MapStatus::missing;
        result.reason = "no such file";
        return result;
    }
    case FileRead::refused:
        break;
    }
    return refused(why);
}

void World::takeCells(const MapCells& cells) {
    std::memcpy(palette, cells.palette, sizeof palette);
    hasPalette = true;
    // Every cell is written and every chunk marked, as one setBlock per pixel would.
    const std::uint8_t* ids = cells.ids.data();
    forEachCellAndPixel(*this, [ids](int& id, std::size_t pixel) { id = ids[pixel]; });
    for (auto& plane : chunks)
        for (auto& row : plane)
            for (auto& chunk : row)
                chunk->dirty = true;
}

bool World::loadFromBMP(const char* path, std::string* refusal) {
    const MapRead read = readMapFile(path);
    if (read.status == MapStatus::loaded)
        takeCells(read.cells);
    // Only a file can be given another name; a folder in its place is left to fail the save.
    struct stat info {};
    keepMapFileOnSave = read.status == MapStatus::refused && ::stat(path, &info) == 0 && S_ISREG(info.st_mode)
                            ? KeepOldMap::asUnloadable
                            : KeepOldMap::no;
    if (refusal)
        *refusal = read.status == MapStatus::refused ? read.reason : "";
    return read.status == MapStatus::loaded;
}

bool World::loadFromBytes(const std::uint8_t* file, std::size_t size) {
    const MapRead read = readMapBytes(file, size);
    if (read.status != MapStatus::loaded)
        return false;
    takeCells(read.cells);
    return true;
}

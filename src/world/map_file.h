// The map file "map.bmp": reading it into block IDs and encoding them, free of the game and of GL: the game and the map tool share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int mapWidth = 2048, mapHeight = 1024;

// The contents of a map file: one block ID per cell, and the colour table
// the next save writes back.
struct MapCells {
    // mapWidth x mapHeight IDs in the order the game saves them: the picture's
    // bottom row first, each row left to right. Pixel (px, py) is cell
    // pixelToWorld(px, py).
    std::vector<std::uint8_t> ids;
    std::uint8_t palette[256][4] = {}; // blue, green, red, reserved

    int blockAt(int x, int y, int z) const;
    // Where cell (x, y, z) lies in `ids`: `noCell`, past them all, for a cell
    // outside the world.
    static std::size_t indexOf(int x, int y, int z);
    static constexpr std::size_t noCell = std::size_t(mapWidth) * mapHeight;
};

enum class MapStatus { loaded, missing, refused };

struct MapRead {
    MapStatus status = MapStatus::refused;
    std::string reason; // why it was refused: one line, no line end
    MapCells cells;     // filled when loaded
};

// What the game reads as a map: a 2048 x 1024 BMP with any of the common
// information headers, rows either way up, pixels where the header says.
// 8 bits per pixel, uncompressed or run-length encoded (cells that the codes
// pass over are air), are block IDs with the file's colour table; 24 or
// 32 bits per pixel (an editor's true-colour save) must show only colours
// of the default colour table, which give their IDs. Bytes past the
// picture are ignored.
MapRead readMapBytes(const std::uint8_t* data, std::size_t size);
// The same from a file; `missing` when there is no file at `path`.
MapRead readMapFile(const char* path);

// The file the game saves for `cells`, byte for byte (map_file.cpp shows the layout).
std::vector<std::uint8_t> encodeMapFile(const MapCells& cells);
// Writes `cells` to `path` the way the game saves: a new file beside it,
// moved into place only once complete, so that `path` holds its old
// contents or all of the new ones. False when anything failed; the old
// file is then as it was.
bool writeMapFile(const std::string& path, const MapCells& cells);

// A file the game could not load, kept under a name that says so:
// "map.unloadable.bmp", then "map.unloadable-2.bmp" and on.
std::string unloadableName(const std::string& path, int number);
// A map that a save kept because the world saved was not made from it
// (recovered changes of an earlier map): "map.replaced.bmp", "map.replaced-2.bmp", ...
std::string replacedName(const std::string& path, int number);

// What a save does with the map file it replaces: nothing, or first give it
// one of the names above.
enum class KeepOldMap { no, asUnloadable, asReplaced };

// The default colour table: entry i is the colour of ID i, blue (64 i) mod
// 256, green (15 i) mod 256, red (3 i) mod 256; every entry differs.
void fillDefaultPalette(std::uint8_t palette[256][4]);

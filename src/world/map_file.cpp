// The map file: a 2048 x 1024 8-bit BMP whose pixels are block IDs.
//
//   offset  size     field
//   0       14       file header: "BM", file size 2098230, 0, 0, pixel offset 1078
//   14      40       info header: 40, width 2048, height 1024, 1 plane, 8 bits,
//                    no compression, then five zero words
//   54      1024     colour table, 256 x (blue, green, red, 0): the world's palette
//   1078    2097152  pixel rows, 2048 bytes each, no padding
//
// The loader trusts only the depth field: the table is always read from 54
// and the pixels from 1078, whatever the rest of the header says.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "block/bmp_header.h"
#include "world/world.h"

namespace {

constexpr int mapWidth = 2048, mapHeight = 1024;
constexpr int tileSize = worldSize;                  // one layer per 128 x 128 tile
constexpr int tilesPerRow = mapWidth / tileSize;     // 16
constexpr std::size_t paletteOffset = bmpHeaderSize;
constexpr std::size_t pixelOffset = paletteOffset + 1024;
constexpr std::size_t mapFileSize = pixelOffset + std::size_t(mapWidth) * mapHeight; // 2098230

// Writes all of `bytes`, retrying short writes.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

constexpr const char* temporarySuffix = ".saving-XXXXXX";

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The mode a new file gets from the process's umask, as fopen would give it.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A save killed half-way leaves its temporary file behind; once a save has
// gone through, such leftovers beside the map are of no use to anyone.
void removeLeftoverTemporaries(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = folderOf(path);
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".saving-";
    const std::size_t nameLength = prefix.size() + 6; // mkstemp's six characters
    DIR* entries = ::opendir(folder.c_str());
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.size() == nameLength && name.compare(0, prefix.size(), prefix) == 0)
            ::unlinkat(::dirfd(entries), name.c_str(), 0);
    }
    ::closedir(entries);
}

// Puts `bytes` at `path` so that `path` holds either its old contents or all
// of the new ones, never a mix: a temporary file in the same folder is
// written, synced and renamed over it.
bool replaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    mode_t mode = newFileMode();
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        // A file that cannot be opened for writing (read-only, immutable, a
        // folder) is not replaced behind its owner's back.
        const int probe = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (probe < 0)
            return false;
        ::close(probe);
        mode = existing.st_mode & 07777;
    }

    std::string temporary = path + temporarySuffix;
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Make the rename itself durable; the new file is in place either way.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    removeLeftoverTemporaries(path);
    return true;
}

// Calls visit(cell, pixel) for every cell of the world and the index of its
// pixel in the pixel data, chunk by chunk in the chunks' own cell order: the
// same pairing as pixelToWorld, without working it out per pixel.
template <typename WorldType, typename Visit> void forEachCellAndPixel(WorldType& world, Visit visit) {
    for (auto& plane : world.chunks)
        for (auto& row : plane)
            for (auto& chunk : row) {
                auto* cell = chunk->blocks;
                for (int lx = 0; lx < chunkSize; ++lx)
                    for (int ly = 0; ly < chunkSize; ++ly) {
                        const int x = chunk->chunkX * chunkSize + lx, y = chunk->chunkY * chunkSize + ly;
                        // Layer y is tile (y % 16, y / 16); cell (x, y, z) is its pixel (x, z).
                        const std::size_t column =
                            std::size_t(y / tilesPerRow * tileSize) * mapWidth + (y % tilesPerRow) * tileSize + x;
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

void World::createDefaultPalette() {
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = std::uint8_t(64 * i % 256); // blue
        palette[i][1] = std::uint8_t(15 * i % 256); // green
        palette[i][2] = std::uint8_t(3 * i % 256);  // red
        palette[i][3] = 0;
    }
    hasPalette = true;
}

bool World::saveToBMP(const char* path) {
    if (!hasPalette)
        createDefaultPalette();

    std::vector<std::uint8_t> file(mapFileSize, 0);
    writeBMPHeader(file.data(), std::uint32_t(mapFileSize), std::uint32_t(pixelOffset), mapWidth, mapHeight, 8);
    std::memcpy(file.data() + paletteOffset, palette, sizeof palette);

    std::uint8_t* pixels = file.data() + pixelOffset;
    forEachCellAndPixel(*this, [pixels](int id, std::size_t pixel) {
        pixels[pixel] = std::uint8_t(id); // the ID's low 8 bits
    });
    return replaceFileAtomically(path, file);
}

bool World::loadFromBMP(const char* path) {
    FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    // Read everything first: a short or unreadable file must leave the world as it was.
    std::vector<std::uint8_t> file(mapFileSize);
    const std::size_t got = std::fread(file.data(), 1, file.size(), in);
    std::fclose(in);
    return loadFromBytes(file.data(), got);
}

bool World::loadFromBytes(const std::uint8_t* file, std::size_t size) {
    if (size < bmpHeaderSize || readLE16(file + 28) != 8 || size < mapFileSize)
        return false;

    std::memcpy(palette, file + paletteOffset, sizeof palette);
    hasPalette = true;
    // Every cell is written and every chunk marked, as one setBlock per pixel would.
    const std::uint8_t* pixels = file + pixelOffset;
    forEachCellAndPixel(*this, [pixels](int& id, std::size_t pixel) { id = pixels[pixel]; });
    for (auto& plane : chunks)
        for (auto& row : plane)
            for (auto& chunk : row)
                chunk->dirty = true;
    return true;
}

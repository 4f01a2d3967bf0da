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
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "block/bmp_header.h"
#include "files/regular_file.h"
#include "world/map_file.h"
#include "world/world.h"

namespace {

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

// A save writes "<map>.saving-" and six letters and digits that spell its
// file's device and inode numbers, and holds an flock on that file from
// before the name exists until the file is renamed over the map. So a file
// of that name which nobody has locked is the remains of a save whose
// process died: proof that it is stale. A player's own file named
// "map.bmp.saving-backup" does not spell its inode, and a save still being
// written by another game is locked: neither is ever removed.
constexpr const char* temporaryInfix = ".saving-";
constexpr std::size_t tagLength = 6; // as many characters as mkstemp's

std::string inodeTag(const struct stat& info) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::uint64_t mix = std::uint64_t(info.st_ino) ^ (std::uint64_t(info.st_dev) * 0x9E3779B97F4A7C15u);
    mix = (mix ^ (mix >> 30)) * 0xBF58476D1CE4E5B9u; // splitmix64's finaliser: every bit moves every letter
    mix = (mix ^ (mix >> 27)) * 0x94D049BB133111EBu;
    mix ^= mix >> 31;
    std::string tag;
    for (std::size_t i = 0; i < tagLength; ++i, mix /= 62)
        tag += digits[mix % 62];
    return tag;
}

} // namespace

void removeStaleTemporaries(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + temporaryInfix;
    DIR* entries = ::opendir(folderOf(path).c_str());
    if (!entries)
        return;
    const int folder = ::dirfd(entries);
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + tagLength || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue; // another user's, or gone already
        // Its own inode's name, no writer's lock on it, and still the file at that name.
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            name.compare(prefix.size(), tagLength, inodeTag(opened)) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev)
            ::unlinkat(folder, name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(entries);
}

namespace {

// A locked, empty file beside `path` under its inode's name (see above), or
// fd -1. Where the filesystem can (O_TMPFILE) the file is born nameless, so
// that no other process sees it before it is locked and named.
struct Temporary {
    int fd = -1;
    std::string name;
};

Temporary createTemporary(const std::string& path) {
    Temporary made;
    const int nameless = ::open(folderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    struct stat info {};
    if (nameless >= 0 && ::flock(nameless, LOCK_EX) == 0 && ::fstat(nameless, &info) == 0) {
        const std::string name = path + temporaryInfix + inodeTag(info);
        const std::string self = "/proc/self/fd/" + std::to_string(nameless);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            made.fd = nameless;
            made.name = name;
            return made;
        }
    }
    if (nameless >= 0)
        ::close(nameless);
    // No nameless files here: a named one, locked, then renamed after its
    // inode. A kill in between leaves a name that no clean-up may remove.
    std::string random = path + temporaryInfix + std::string(tagLength, 'X');
    made.fd = ::mkstemp(&random[0]);
    if (made.fd < 0)
        return made;
    made.name = random;
    if (::flock(made.fd, LOCK_EX) == 0 && ::fstat(made.fd, &info) == 0) {
        const std::string name = path + temporaryInfix + inodeTag(info);
        if (::renameat2(AT_FDCWD, random.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
            made.name = name;
    }
    return made;
}

// The file a save writes to: the end of any chain of symbolic links at
// `path`, so that a link stays a link and its target gets the new world.
std::string followLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> target(PATH_MAX);
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || std::size_t(length) >= target.size())
            return current;
        const std::string next(target.data(), std::size_t(length));
        current = next[0] == '/' || current.find('/') == std::string::npos ? next : folderOf(current) + "/" + next;
    }
    return current;
}

// Gives the file at `path` a second name that says it could not be loaded,
// never taking a name that exists; the map then survives `path` being
// replaced. Returns that name, or "" when no name could be given.
std::string keepUnderNewName(const std::string& path, KeepOldMap how) {
    for (int number = 1; number < 10000; ++number) {
        const std::string kept = how == KeepOldMap::asReplaced ? replacedName(path, number) : unloadableName(path, number);
        if (::link(path.c_str(), kept.c_str()) == 0)
            return kept;
        if (errno == EEXIST)
            continue;
        // A filesystem without hard links: move it instead, still never over another file.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0)
            return kept;
        if (errno != EEXIST)
            return "";
    }
    return "";
}

// Puts `bytes` at `path` so that `path` holds either its old contents or all
// of the new ones, never a mix: a temporary file in the same folder is
// written, synced and renamed over it. An existing file keeps its mode, and
// its owner where the process may set it. Unless `keepOld` is `no`, the old
// file is first given a name of its own (printed, and put in *keptAs), so
// the rename cannot lose it; `keepOld` is then `no`.
bool replaceFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, KeepOldMap& keepOld,
                           std::string* keptAs = nullptr) {
    mode_t mode = newFileMode();
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists) {
        // A file that cannot be opened for writing (read-only, immutable, a
        // folder, a FIFO, a device) is not replaced behind its owner's back.
        OpenRefusal refusal = OpenRefusal::none;
        const int probe = openRegularFile(path.c_str(), O_WRONLY, refusal);
        if (probe < 0)
            return false;
        ::close(probe);
        mode = existing.st_mode & 07777;
    } else {
        keepOld = KeepOldMap::no; // nothing left to keep
    }

    const Temporary temporary = createTemporary(path);
    const int fd = temporary.fd;
    if (fd < 0)
        return false;
    // Only a privileged saver may give the file to another owner; a member of
    // the map's group may still give it that group, so that the group's
    // players, its owner among them, can open the world they share.
    if (exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) &&
        ::fchown(fd, existing.st_uid, existing.st_gid) != 0)
        (void)!::fchown(fd, uid_t(-1), existing.st_gid); // else the saver's group
    bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    if (ok && keepOld != KeepOldMap::no) {
        const std::string kept = keepUnderNewName(path, keepOld);
        ok = !kept.empty();
        if (ok) {
            if (keepOld == KeepOldMap::asReplaced)
                std::printf("The map that the saved world was not made from is kept as %s\n", kept.c_str());
            else
                std::printf("The map that could not be loaded is kept as %s\n", kept.c_str());
            std::fflush(stdout);
            keepOld = KeepOldMap::no;
            if (keptAs)
                *keptAs = kept;
        }
    }
    // Closing the file gives up its lock, so it closes only once renamed.
    ok = ok && ::rename(temporary.name.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.name.c_str());
    ::close(fd); // the bytes are synced already: closing has nothing left to report
    if (!ok)
        return false;
    // Make the rename itself durable; the new file is in place either way.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    removeStaleTemporaries(path);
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

bool World::saveToBMP(const char* path) {
    if (!hasPalette)
        createDefaultPalette();
    MapCells cells;
    copyCells(cells);
    mapFileKeptAs.clear();
    return replaceFileAtomically(followLinks(path), encodeMapFile(cells), keepMapFileOnSave, &mapFileKeptAs);
}

std::vector<std::uint8_t> encodeMapFile(const MapCells& cells) {
    std::vector<std::uint8_t> file(mapFileSize, 0);
    writeBMPHeader(file.data(), std::uint32_t(mapFileSize), std::uint32_t(pixelOffset), mapWidth, mapHeight, 8);
    std::memcpy(file.data() + paletteOffset, cells.palette, sizeof cells.palette);
    // The cells are already in the order of the pixel rows, bottom row first.
    std::memcpy(file.data() + pixelOffset, cells.ids.data(), std::min(cells.ids.size(), mapFileSize - pixelOffset));
    return file;
}

bool writeMapFile(const std::string& path, const MapCells& cells) { return writeFileAtomically(path, encodeMapFile(cells), false); }

std::string taggedName(const std::string& path, const std::string& tag) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        dot = path.size();
    return path.substr(0, dot) + tag + path.substr(dot);
}

std::string unloadableName(const std::string& path, int number) {
    return taggedName(path, number == 1 ? ".unloadable" : ".unloadable-" + std::to_string(number));
}

std::string replacedName(const std::string& path, int number) {
    return taggedName(path, number == 1 ? ".replaced" : ".replaced-" + std::to_string(number));
}

bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes, bool throughLinks) {
    KeepOldMap keepOld = KeepOldMap::no;
    return replaceFileAtomically(throughLinks ? followLinks(path) : path, bytes, keepOld);
}

int MapCells::blockAt(int x, int y, int z) const {
    const std::size_t index = indexOf(x, y, z);
    return index < ids.size() ? ids[index] : 0;
}

std::size_t MapCells::indexOf(int x, int y, int z) {
    if (!inWorld(x, y, z))
        return noCell;
    const std::size_t row = std::size_t(y / tilesPerRow * tileSize + z), column = std::size_t(y % tilesPerRow * tileSize + x);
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

FileRead readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string* why) {
    const auto refuse = [&](std::string reason) {
        if (why)
            *why = std::move(reason);
        return FileRead::refused;
    };
    OpenRefusal refusal = OpenRefusal::none;
    FILE* in = openRegularFileToRead(path, refusal);
    if (refusal == OpenRefusal::folder)
        return refuse("is a folder, not a file");
    if (refusal == OpenRefusal::notRegular)
        return refuse("is not a regular file");
    if (!in) {
        if (errno == ENOENT)
            return FileRead::missing;
        return refuse(std::string("cannot be opened: ") + std::strerror(errno));
    }
    bool ok = false;
    struct stat info {};
    if (::fstat(::fileno(in), &info) == 0) {
        // The largest map an editor writes is 32 bits per pixel, about 8 MB;
        // a longer file is read only that far, with room for odd headers.
        constexpr std::size_t mostBytes = 32u << 20;
        bytes.resize(std::min(std::size_t(info.st_size), mostBytes));
        ok = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    }
    std::fclose(in);
    return ok ? FileRead::read : refuse("cannot be read");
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

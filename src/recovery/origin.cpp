/*
 * Identifies a map file by its size and a hash of its bytes, and carries that identity in a
 * recovery copy as one text line placed after the picture. The encoder appends the line to a
 * normal map file, and the reader looks for it at a fixed offset, so both depend on the same tag,
 * field order and picture size. Whatever does not parse comes back as an unknown origin, which
 * matches nothing.
 */
#include "recovery/origin.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "block/bmp_header.h"
#include "files/whole_file.h"

namespace {

// After the picture, one line of text: "CUBESHORE-ORIGIN 1 <kind> <size> <hash>",
// the numbers as 16 hexadecimal digits.
constexpr const char* recordTag = "CUBESHORE-ORIGIN 1 ";
constexpr std::size_t pictureEnd = bmpHeaderSize + 1024 + std::size_t(mapWidth) * mapHeight;

// Indexed by the value of Kind, so the order must follow the enum. These words are stored in
// copies: changing one makes existing records read as unknown.
const char* const kindNames[] = {"unknown", "none", "unreadable", "file"};

// FNV-1a, 64 bits: any change of the map's bytes changes it but by a chance
// in 2^64.
std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3u;
    return hash;
}

} // namespace

bool MapOrigin::sameAs(const MapOrigin& other) const {
    if (kind == Kind::unknown || kind != other.kind)
        return false;
    // Size and hash count only for files; two origins without a file are the same.
    return kind != Kind::file || (size == other.size && hash == other.hash);
}

MapOrigin originOfBytes(const std::uint8_t* bytes, std::size_t size) {
    MapOrigin origin;
    origin.kind = MapOrigin::Kind::file;
    origin.size = size;
    origin.hash = fnv1a(bytes, size);
    return origin;
}

MapOrigin originOfFile(const char* path) {
    std::vector<std::uint8_t> bytes;
    MapOrigin origin;
    switch (readWholeFile(path, bytes)) {
    case FileRead::read:
        return originOfBytes(bytes.data(), bytes.size());
    case FileRead::missing:
        origin.kind = MapOrigin::Kind::noFile;
        return origin;
    case FileRead::refused:
        break;
    }
    origin.kind = MapOrigin::Kind::unreadable;
    return origin;
}

std::vector<std::uint8_t> encodeRecoveryCopy(const MapCells& cells, const MapOrigin& origin) {
    std::vector<std::uint8_t> file = encodeMapFile(cells);
    char record[80];
    // The longest record is 64 characters (19 of tag, "unreadable", two numbers, spaces and
    // newline), so it fits and length is exactly what was written.
    const int length = std::snprintf(record, sizeof record, "%s%s %016" PRIx64 " %016" PRIx64 "\n", recordTag,
                                     kindNames[int(origin.kind)], origin.size, origin.hash);
    file.insert(file.end(), record, record + length);
    writeLE32(file.data() + 2, std::uint32_t(file.size()));
    return file;
}

MapOrigin recordedOrigin(const std::uint8_t* bytes, std::size_t size) {
    MapOrigin origin;
    const std::size_t tagLength = std::strlen(recordTag);
    if (size < pictureEnd + tagLength || std::memcmp(bytes + pictureEnd, recordTag, tagLength) != 0)
        return origin;
    // The bytes have no terminating zero, so sscanf gets a bounded string. The size check above
    // keeps the subtraction from wrapping.
    const std::string rest(reinterpret_cast<const char*>(bytes + pictureEnd + tagLength),
                           std::min<std::size_t>(size - pictureEnd - tagLength, 60));
    char kind[16] = {};
    std::uint64_t fileSize = 0, hash = 0;
    if (std::sscanf(rest.c_str(), "%15s %16" SCNx64 " %16" SCNx64, kind, &fileSize, &hash) != 3)
        return origin;
    for (int k = 1; k < 4; ++k)
        if (std::strcmp(kind, kindNames[k]) == 0) {
            origin.kind = MapOrigin::Kind(k);
            origin.size = fileSize;
            origin.hash = hash;
        }
    return origin;
}

// What a recovery copy records of the map file its world was made from, so
// that a later start can tell whether "map.bmp" is still that map. Pure but
// for reading the map file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/map_file.h"

struct MapOrigin {
    enum class Kind : std::uint8_t {
        unknown,    // a copy that records nothing: written by an older game, or by hand
        noFile,     // nothing at the map's path (a first start, a link to an unmounted disk)
        unreadable, // something there that could not be read (a folder, no permission)
        file,       // a file of `size` bytes whose bytes hash to `hash`
    };
    Kind kind = Kind::unknown;
    std::uint64_t size = 0, hash = 0;

    // Whether both name one and the same map file. An unknown origin is the
    // same as none, itself included: nothing says it is.
    bool sameAs(const MapOrigin& other) const;
};

// The map file at `path` as it is now (links followed).
MapOrigin originOfFile(const char* path);
MapOrigin originOfBytes(const std::uint8_t* bytes, std::size_t size);

// The copy's file: the map file of `cells`, byte for byte as a save writes it
// but for the header's file size, which also counts a record of `origin`
// after the picture. Map readers and image viewers look no further than the
// picture, so the copy loads everywhere a map does.
std::vector<std::uint8_t> encodeRecoveryCopy(const MapCells& cells, const MapOrigin& origin);
// What a copy's bytes record; unknown when they record nothing.
MapOrigin recordedOrigin(const std::uint8_t* bytes, std::size_t size);

// The world's cells as the map file holds them, kept up to date edit by edit,
// and handed to the recovery writer without copying them all in a frame. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/map_file.h"

class KeptCells {
public:
    // The whole world anew (loaded or recovered). Copies it twice: not for a frame.
    void reset(const MapCells& cells);
    bool empty() const { return current.ids.empty(); }
    // Cell `index` of the map's pixels (MapCells::indexOf) now holds `id`;
    // an index past the cells is ignored.
    void set(std::size_t index, std::uint8_t id);
    // The cells as they are now, for a write. `returned` is storage handed
    // back by the writer once its write is done (or empty): when it is the
    // last snapshot's, it is brought up to date with the edits since rather
    // than copying all the cells; anything else is dropped and they are copied.
    MapCells snapshot(MapCells returned);

    const MapCells& cells() const { return current; }

private:
    MapCells current;
    MapCells behind; // the cells at the last reset, or empty once a snapshot has taken them
    struct Edit {
        std::size_t index;
        std::uint8_t id;
    };
    std::vector<Edit> edits;                 // since the last reset or snapshot, in order
    const std::uint8_t* handedOut = nullptr; // the last snapshot's storage, to know it when it comes back
};

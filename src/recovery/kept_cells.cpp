#include "recovery/kept_cells.h"

#include <cstring>
#include <utility>

void KeptCells::reset(const MapCells& cells) {
    current = cells;
    behind = cells;
    edits.clear();
    handedOut = nullptr;
}

void KeptCells::set(std::size_t index, std::uint8_t id) {
    if (index >= current.ids.size())
        return; // no cell of the world: nothing to keep
    current.ids[index] = id;
    edits.push_back({index, id});
}

MapCells KeptCells::snapshot(MapCells returned) {
    // Only the storage of the last snapshot holds what the edits since
    // apply to; after a reset `behind` holds its cells instead.
    if (behind.ids.empty() && handedOut && returned.ids.data() == handedOut)
        behind = std::move(returned);
    if (behind.ids.size() != current.ids.size())
        behind.ids = current.ids; // nothing to bring up to date: a copy of them all
    for (const Edit& edit : edits)
        behind.ids[edit.index] = edit.id;
    std::memcpy(behind.palette, current.palette, sizeof current.palette);
    edits.clear();
    handedOut = behind.ids.data();
    return std::exchange(behind, MapCells());
}

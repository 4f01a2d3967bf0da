// The cells kept for the recovery copy: every snapshot is the world as it is
// at that moment, however the storage of earlier writes comes back.
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "recovery/kept_cells.h"

namespace {

MapCells smallCells(std::uint8_t fill) {
    MapCells cells;
    cells.ids.assign(97, fill);
    cells.palette[3][1] = fill;
    return cells;
}

TEST(KeptCells, EverySnapshotIsTheWorldAsItIsThen) {
    std::mt19937 random(18);
    KeptCells kept;
    kept.reset(smallCells(1));
    std::vector<std::uint8_t> world = kept.cells().ids; // what the player sees
    std::optional<MapCells> atWriter;                   // a snapshot being written
    std::optional<MapCells> stale;                      // one written before a reset
    int fullCopies = 0;
    for (int step = 0; step < 5000; ++step) {
        const int what = std::uniform_int_distribution<int>(0, 99)(random);
        if (what < 70) {
            // Now and then an index past the cells, which names no cell and changes nothing.
            const std::size_t index = std::uniform_int_distribution<std::size_t>(0, world.size() + 9)(random);
            const auto id = std::uint8_t(random());
            kept.set(index < world.size() || what % 2 ? index : ~std::size_t(0), id);
            if (index < world.size())
                world[index] = id;
        } else if (what < 95) {
            // The writer hands back the last write's storage, or, now and
            // then, storage from before a reset or none at all.
            MapCells returned;
            if (atWriter && what < 90)
                returned = std::move(*atWriter);
            else if (stale && what < 93)
                returned = std::move(*stale);
            atWriter.reset();
            const std::uint8_t* handedBack = returned.ids.data();
            MapCells snapshot = kept.snapshot(std::move(returned));
            ASSERT_EQ(snapshot.ids, world) << "step " << step;
            EXPECT_EQ(snapshot.palette[3][1], kept.cells().palette[3][1]);
            fullCopies += snapshot.ids.data() != handedBack;
            atWriter = std::move(snapshot);
        } else {
            if (atWriter)
                stale = std::move(*atWriter);
            atWriter.reset();
            const auto fill = std::uint8_t(random());
            kept.reset(smallCells(fill));
            world.assign(world.size(), fill);
        }
        ASSERT_EQ(kept.cells().ids, world);
    }
    // Most snapshots reuse the storage handed back.
    std::printf("snapshots that copied every cell: %d\n", fullCopies);
    EXPECT_LT(fullCopies, 600);
}

TEST(KeptCells, AfterAResetStorageFromBeforeItIsNotUsed) {
    KeptCells kept;
    kept.reset(smallCells(1));
    kept.set(5, 9);
    MapCells first = kept.snapshot({});
    kept.reset(smallCells(2));
    kept.set(6, 7);
    const MapCells second = kept.snapshot(std::move(first)); // from before the reset
    MapCells expected = smallCells(2);
    expected.ids[6] = 7;
    EXPECT_EQ(second.ids, expected.ids);
}

} // namespace

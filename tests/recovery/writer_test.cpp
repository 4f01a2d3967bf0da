// The recovery copy written on the writer's own thread: the file is the map
// file a save would write, whole, with the record of the map it was made
// from after the picture, and a failed write leaves the old copy.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/block.h"
#include "block/bmp_header.h"
#include "recovery/writer.h"
#include "support/folder.h"
#include "support/temp_dir.h"
#include "world/world.h"

namespace {

MapCells cellsOf(int variant) {
    World world{BlockRegistry(sequentialSlots())};
    world.generateFlatWorld();
    for (int x = 0; x < worldSize; x += 3)
        world.setBlock(x, 5 + variant, (x * 7) % worldSize, 1 + (x + variant) % 255);
    MapCells cells;
    world.copyCells(cells);
    return cells;
}

// Some map file the copies are made from.
MapOrigin someOrigin() {
    MapOrigin origin;
    origin.kind = MapOrigin::Kind::file;
    origin.size = 2098230;
    origin.hash = 0x0123456789abcdefu;
    return origin;
}

std::string copyFileOf(const MapCells& cells) {
    const std::vector<std::uint8_t> file = encodeRecoveryCopy(cells, someOrigin());
    return std::string(file.begin(), file.end());
}

TEST(RecoveryWriter, WritesTheMapASaveWouldWriteOnItsOwnThread) {
    TempDir dir;
    World world{BlockRegistry(sequentialSlots())};
    world.generateFlatWorld();
    world.setBlock(3, 4, 5, 77);
    ASSERT_TRUE(world.saveToBMP(dir.file("map.bmp").c_str()));
    MapCells cells;
    world.copyCells(cells);

    const MapOrigin origin = originOfFile(dir.file("map.bmp").c_str());
    RecoveryWriter writer(dir.file("map.unsaved.bmp"));
    EXPECT_FALSE(writer.finished().has_value()) << "an outcome before any write";
    ASSERT_TRUE(writer.start(cells, origin));
    writer.wait();
    EXPECT_EQ(writer.finished(), std::optional<bool>(true));
    EXPECT_FALSE(writer.finished().has_value()) << "an outcome is given once";
    // Byte for byte the file "Save this World" writes for the same world, but
    // for the file size, which counts the record of the map after the picture.
    const std::string copy = readFile(dir.file("map.unsaved.bmp")), saved = readFile(dir.file("map.bmp"));
    ASSERT_GT(copy.size(), saved.size());
    EXPECT_TRUE(copy.compare(0, 2, saved, 0, 2) == 0 && copy.compare(6, saved.size() - 6, saved, 6) == 0);
    EXPECT_EQ(readLE32(reinterpret_cast<const std::uint8_t*>(copy.data()) + 2), copy.size());
    EXPECT_TRUE(recordedOrigin(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size()).sameAs(origin));
    const MapRead read = readMapFile(dir.file("map.unsaved.bmp").c_str());
    ASSERT_EQ(read.status, MapStatus::loaded);
    EXPECT_EQ(read.cells.blockAt(3, 4, 5), 77);

    // The next write's cells come with the last one's storage, once.
    const MapCells reused = writer.takeCells();
    EXPECT_EQ(reused.ids.size(), std::size_t(mapWidth) * mapHeight);
    EXPECT_TRUE(writer.takeCells().ids.empty());

    // A second write replaces the first whole; remove() takes it away.
    const MapCells other = cellsOf(1);
    ASSERT_TRUE(writer.start(other, someOrigin()));
    EXPECT_TRUE(writer.remove());
    EXPECT_FALSE(fileExists(dir.file("map.unsaved.bmp"))) << "remove() let a write under way put the copy back";
    EXPECT_FALSE(writer.finished().has_value());
    EXPECT_TRUE(writer.writeNow(other, someOrigin()));
    EXPECT_TRUE(readFile(dir.file("map.unsaved.bmp")) == copyFileOf(other));
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"map.bmp", "map.unsaved.bmp"}))
        << "a temporary file was left behind";
}

TEST(RecoveryWriter, OnlyOneWriteAtATimeAndAFailureLeavesTheOldCopy) {
    TempDir dir;
    const MapCells first = cellsOf(0), second = cellsOf(2);
    RecoveryWriter writer(dir.file("map.unsaved.bmp"));
    ASSERT_TRUE(writer.start(first, someOrigin()));
    // Started at once again, the writer is either still busy or done.
    if (writer.start(second, someOrigin())) {
        writer.wait();
        EXPECT_EQ(writer.finished(), std::optional<bool>(true));
        EXPECT_TRUE(readFile(dir.file("map.unsaved.bmp")) == copyFileOf(second));
    } else {
        writer.wait();
        EXPECT_EQ(writer.finished(), std::optional<bool>(true));
        EXPECT_TRUE(readFile(dir.file("map.unsaved.bmp")) == copyFileOf(first));
    }
    const std::string before = readFile(dir.file("map.unsaved.bmp"));

    // The folder gone: the write fails and says so, and nothing is made.
    RecoveryWriter lost(dir.file("gone/map.unsaved.bmp"));
    ASSERT_TRUE(lost.start(second, someOrigin()));
    lost.wait();
    EXPECT_EQ(lost.finished(), std::optional<bool>(false));
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));

    // A folder in the copy's place is not replaced.
    std::filesystem::create_directory(dir.file("taken.bmp"));
    RecoveryWriter blocked(dir.file("taken.bmp"));
    EXPECT_FALSE(blocked.writeNow(second, someOrigin()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.bmp")));
    EXPECT_TRUE(readFile(dir.file("map.unsaved.bmp")) == before);

    // Stopped, the writer starts its thread anew for the next write.
    writer.stop();
    ASSERT_TRUE(writer.start(second, someOrigin()));
    writer.wait();
    EXPECT_EQ(writer.finished(), std::optional<bool>(true));
    EXPECT_TRUE(readFile(dir.file("map.unsaved.bmp")) == copyFileOf(second));
}

// A write of the copy cut off half-way (the writer killed, or its folder
// made read-only before the temporary could go) leaves its temporary; once
// the world is saved, removing the copy clears it too, and nothing else.
TEST(RecoveryWriter, RemovingTheCopyClearsWhatACutOffWriteLeft) {
    TempDir dir;
    const std::string path = dir.file("map.unsaved.bmp");
    const std::vector<std::string> players = {"map.unsaved.bmp.saving-backup", "map.bmp.saving-a1B2c3"};
    for (const std::string& name : players)
        ASSERT_TRUE(writeFile(dir.file(name), "notes"));
    const MapCells cells = cellsOf(0);
    ASSERT_TRUE(killedWritingPast(1u << 20, [&] { RecoveryWriter(path).writeNow(cells, someOrigin()); }))
        << "the writer was not killed while writing";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary was left";

    RecoveryWriter next(path);
    EXPECT_TRUE(next.remove());
    EXPECT_EQ(folderEntries(dir.path()),
              (std::vector<std::string>{"map.bmp.saving-a1B2c3", "map.unsaved.bmp.saving-backup"}));
}

} // namespace

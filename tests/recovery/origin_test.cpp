// What a recovery copy records of the map file its world was made from: the
// record after the picture, which every map reader and image viewer passes
// over, and whether two map files are one and the same.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/block.h"
#include "block/bmp_header.h"
#include "recovery/origin.h"
#include "support/bytes.h"
#include "support/image_magick.h"
#include "support/temp_dir.h"
#include "world/world.h"

namespace {

MapCells someCells() {
    World world{BlockRegistry(sequentialSlots())};
    world.generateFlatWorld();
    world.setBlock(3, 4, 5, 77);
    world.setBlock(127, 127, 127, 255);
    MapCells cells;
    world.copyCells(cells);
    return cells;
}

TEST(MapOrigin, TheCopyIsTheMapFileWithARecordAfterThePicture) {
    const MapCells cells = someCells();
    const std::vector<std::uint8_t> map = encodeMapFile(cells);
    MapOrigin origin;
    origin.kind = MapOrigin::Kind::file;
    origin.size = 2098230;
    origin.hash = 0xfedcba9876543210u;
    const std::vector<std::uint8_t> copy = encodeRecoveryCopy(cells, origin);

    const std::string record = "CUBESHORE-ORIGIN 1 file 0000000000200436 fedcba9876543210\n";
    ASSERT_EQ(copy.size(), map.size() + record.size());
    EXPECT_EQ(std::string(copy.begin() + long(map.size()), copy.end()), record);
    EXPECT_EQ(readLE32(copy.data() + 2), copy.size()) << "the header's file size must count the record";
    EXPECT_TRUE(std::equal(map.begin(), map.begin() + 2, copy.begin()));
    EXPECT_TRUE(std::equal(map.begin() + 6, map.end(), copy.begin() + 6)) << "the picture differs from the map's";
    const MapOrigin read = recordedOrigin(copy.data(), copy.size());
    EXPECT_TRUE(read.sameAs(origin));
    EXPECT_EQ(read.hash, origin.hash);

    // The game's own reader loads it as the map.
    const MapRead loaded = readMapBytes(copy.data(), copy.size());
    ASSERT_EQ(loaded.status, MapStatus::loaded) << loaded.reason;
    EXPECT_EQ(loaded.cells.ids, cells.ids);

    // So does ImageMagick, which checks the file size: each pixel is its cell's colour.
    TempDir dir;
    ASSERT_TRUE(writeFile(dir.file("copy.bmp"), std::string(copy.begin(), copy.end())));
    const std::vector<std::vector<std::uint8_t>> pixels = imageMagickPixels({dir.file("copy.bmp")});
    ASSERT_EQ(pixels.size(), 1u) << "ImageMagick cannot read the copy";
    ASSERT_EQ(pixels[0].size(), std::size_t(mapWidth) * mapHeight * 4);
    int wrong = 0;
    for (int py = 0; py < mapHeight; ++py)
        for (int px = 0; px < mapWidth; ++px) {
            // ImageMagick's rows go top row first; the map's first row is the picture's bottom one.
            const std::uint8_t* rgba = &pixels[0][(std::size_t(mapHeight - 1 - py) * mapWidth + std::size_t(px)) * 4];
            const std::uint8_t* colour = cells.palette[cells.ids[std::size_t(py) * mapWidth + std::size_t(px)]];
            wrong += rgba[0] != colour[2] || rgba[1] != colour[1] || rgba[2] != colour[0];
        }
    EXPECT_EQ(wrong, 0);
}

TEST(MapOrigin, EachKindRoundTripsAndOnlyTheSameFileIsTheSame) {
    const MapCells cells = someCells();
    const MapOrigin a = originOfBytes(asBytes("one map").data(), 7), b = originOfBytes(asBytes("another").data(), 7);
    MapOrigin none, unreadable, unknown;
    none.kind = MapOrigin::Kind::noFile;
    unreadable.kind = MapOrigin::Kind::unreadable;
    for (const MapOrigin& origin : {a, b, none, unreadable}) {
        const std::vector<std::uint8_t> copy = encodeRecoveryCopy(cells, origin);
        const MapOrigin read = recordedOrigin(copy.data(), copy.size());
        EXPECT_EQ(read.kind, origin.kind);
        EXPECT_TRUE(read.sameAs(origin));
    }
    EXPECT_FALSE(a.sameAs(b));
    EXPECT_FALSE(a.sameAs(none));
    EXPECT_FALSE(none.sameAs(unreadable));
    EXPECT_FALSE(unknown.sameAs(unknown)) << "nothing says a copy that records nothing was made from this map";
    MapOrigin longer = a;
    longer.size += 1;
    EXPECT_FALSE(a.sameAs(longer));

    // FNV-1a's published values.
    EXPECT_EQ(originOfBytes(nullptr, 0).hash, 0xcbf29ce484222325u);
    EXPECT_EQ(originOfBytes(asBytes("a").data(), 1).hash, 0xaf63dc4c8601ec8cu);

    // A map file as a save writes it records nothing; nor do a short file or a damaged record.
    const std::vector<std::uint8_t> map = encodeMapFile(cells);
    EXPECT_EQ(recordedOrigin(map.data(), map.size()).kind, MapOrigin::Kind::unknown);
    std::vector<std::uint8_t> damaged = encodeRecoveryCopy(cells, a);
    damaged[map.size() + 20] = 'x'; // the kind's name
    EXPECT_EQ(recordedOrigin(damaged.data(), damaged.size()).kind, MapOrigin::Kind::unknown);
    EXPECT_EQ(recordedOrigin(damaged.data(), 100).kind, MapOrigin::Kind::unknown);
}

TEST(MapOrigin, AMissingOrUnreadablePathIsNoFileAndAFileIsKnownByItsBytes) {
    TempDir dir;
    const std::string map = dir.file("map.bmp");
    EXPECT_EQ(originOfFile(map.c_str()).kind, MapOrigin::Kind::noFile);
    ASSERT_EQ(::symlink(dir.file("unmounted/map.bmp").c_str(), map.c_str()), 0);
    EXPECT_EQ(originOfFile(map.c_str()).kind, MapOrigin::Kind::noFile) << "a link to nothing";
    ASSERT_EQ(::unlink(map.c_str()), 0);
    ASSERT_EQ(::mkdir(map.c_str(), 0755), 0);
    EXPECT_EQ(originOfFile(map.c_str()).kind, MapOrigin::Kind::unreadable);
    ASSERT_EQ(::rmdir(map.c_str()), 0);

    ASSERT_TRUE(writeFile(map, "first world"));
    const MapOrigin first = originOfFile(map.c_str());
    EXPECT_EQ(first.kind, MapOrigin::Kind::file);
    EXPECT_EQ(first.size, 11u);
    EXPECT_TRUE(first.sameAs(originOfBytes(asBytes("first world").data(), 11)));
    ASSERT_TRUE(writeFile(map, "first worle"));
    EXPECT_FALSE(originOfFile(map.c_str()).sameAs(first)) << "one byte changed";
}

} // namespace

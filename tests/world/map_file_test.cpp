// The map file: its exact bytes, loading it back, files that must be
// refused, and the map a save keeps aside. Writing it safely (through
// links, failures that leave the old map, killed saves) is tested in
// tests/files.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "block/bmp_encoder.h"
#include "support/fifo.h"
#include "support/image_magick.h"
#include "support/run_length_file.h"
#include "support/bytes.h"
#include "support/folder.h"
#include "support/temp_dir.h"
#include "support/world_helpers.h"

namespace {

// Checks the map as a 2048 x 1024 BMP with one byte per cell: worlds get a known pattern or a flat
// floor, are saved into a temporary folder, and the bytes, reloaded cells or refusal reasons are
// compared. Builders derive other BMP layouts from the game's own file and feed them to the reader
// and the loader. A refused map is set aside by the next save. The colour table follows 54 header
// bytes and takes 256 * 4 = 1024, so pixels start at 1078 and the file ends at 1078 + 2048 * 1024
// = 2098230.
constexpr std::size_t fileSize = 2098230, paletteAt = 54, pixelsAt = 1078;

// A world in which every ID 0..255 appears, in a pattern that differs along every axis.
int patternId(int x, int y, int z) { return (x * 7 + y * 13 + z * 31 + x * y) & 255; }

// Pattern IDs stay within 0..255, so a save loses nothing and a reloaded world can be checked cell
// by cell against patternId without keeping the first world.
void fillPattern(World& world) {
    forEachCell([&](int x, int y, int z) { world.setBlock(x, y, z, patternId(x, y, z)); });
}

// The pattern world as the game saves it, in `dir` as "map.bmp".
std::vector<std::uint8_t> savedPatternMap(const TempDir& dir) {
    World world{catalogueRegistry()};
    fillPattern(world);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function that returns
    // a vector cannot do. After a failed save the caller goes on with whatever bytes could be
    // read.
    EXPECT_TRUE(world.saveToBMP(dir.file("map.bmp").c_str()));
    return fileBytes(dir.file("map.bmp"));
}

// Round trip through the file. The palettes can be compared at the end because saving a world
// without one first gives it the default palette, so saved.palette is filled by then.
TEST(MapFile, SaveAndLoadRestoreEveryCell) {
    TempDir dir;
    World saved{catalogueRegistry()};
    fillPattern(saved);
    // Shows that the pattern really uses all 256 byte values; otherwise an ID that the save or the
    // load mishandled could go unnoticed.
    bool seen[256] = {};
    forEachCell([&](int x, int y, int z) { seen[saved.getBlock(x, y, z)] = true; });
    ASSERT_EQ(std::count(std::begin(seen), std::end(seen), true), 256);

    ASSERT_TRUE(saved.saveToBMP(dir.file("map.bmp").c_str()));
    EXPECT_EQ(std::filesystem::file_size(dir.file("map.bmp")), fileSize);
    // The map is the folder's sole entry, so the save left no temporary file and no kept map
    // behind.
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"map.bmp"});

    World loaded{catalogueRegistry()};
    // A new world starts with all its chunks dirty, so the flags must be cleared first, or the
    // count of 512 below would hold even if the load marked nothing.
    clearDirtyFlags(loaded);
    ASSERT_TRUE(loaded.loadFromBMP(dir.file("map.bmp").c_str()));
    long wrong = 0;
    forEachCell([&](int x, int y, int z) { wrong += loaded.getBlock(x, y, z) != saved.getBlock(x, y, z); });
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(loaded.hasPalette);
    EXPECT_EQ(std::memcmp(loaded.palette, saved.palette, sizeof saved.palette), 0);
    EXPECT_EQ(dirtyChunks(loaded).size(), 512u); // the next frame draws the loaded world
}

// Compares the file with bytes written out by hand, not with a second run of the game's code, so a
// change of format shows even when saving and loading still agree with each other. The flat world
// has no palette until the save creates the default one.
TEST(MapFile, FlatWorldFileHasTheExactHeaderDefaultColoursAndFloorTile) {
    TempDir dir;
    World world{catalogueRegistry()};
    world.generateFlatWorld();
    ASSERT_FALSE(world.hasPalette);
    ASSERT_TRUE(world.saveToBMP(dir.file("map.bmp").c_str()));
    EXPECT_TRUE(world.hasPalette);

    const std::vector<std::uint8_t> file = fileBytes(dir.file("map.bmp"));
    ASSERT_EQ(file.size(), fileSize);
    // Numbers are stored low byte first: 0x36, 0x04, 0x20, 0x00 is 0x00200436 = 2098230, and 0x00,
    // 0x08 is 2048. The height is positive, which in a BMP means that the bottom row comes first.
    const std::uint8_t header[54] =
        {'B', 'M', 0x36, 0x04, 0x20, 0x00, 0, 0, 0,    0,    0x36, 0x04, 0, 0, // file size 2098230, pixels at 1078
         40,  0,   0,    0,    0x00, 0x08, 0, 0, 0x00, 0x04, 0,    0,    1, 0, 8, 0, // 40, 2048, 1024, 1 plane, 8 bits
         0,   0,   0,    0,    0,    0,    0, 0, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54),
              std::vector<std::uint8_t>(std::begin(header), std::end(header)));

    for (int id = 0; id < 256; ++id) {
        // A colour table entry is blue, green, red and a zero byte. The products wrap at 256: ID 5
        // gives blue 320 % 256 = 64, green 75 and red 15.
        const std::uint8_t entry[4] = {std::uint8_t(64 * id % 256), std::uint8_t(15 * id % 256),
                                       std::uint8_t(3 * id % 256), 0};
        ASSERT_EQ(std::memcmp(&file[paletteAt + 4 * std::size_t(id)], entry, 4), 0) << "colour " << id;
    }

    // Layer y = 0 is the tile of the first 128 rows and 128 columns, so the floor's ID 1 fills
    // that square and the remaining pixels are air.
    long wrong = 0;
    for (std::size_t r = 0; r < 1024; ++r)
        for (std::size_t c = 0; c < 2048; ++c)
            wrong += file[pixelsAt + r * 2048 + c] != (r < 128 && c < 128 ? 1 : 0);
    EXPECT_EQ(wrong, 0);
}

// The multipliers of green and red, 15 and 3, are odd, so either channel alone takes 256 different
// values modulo 256; blue takes just four. That makes the palette reversible, which the loading of
// true-colour maps depends on.
TEST(MapFile, TheDefaultPaletteGivesEachIdItsOwnColour) {
    World world{catalogueRegistry()};
    world.createDefaultPalette();
    EXPECT_TRUE(world.hasPalette);
    // Worked values for ID 86: blue 64 * 86 = 5504, which leaves 128 modulo 256; green 15 * 86 =
    // 1290 leaves 10; red 3 * 86 = 258 leaves 2.
    const struct {
        int id;
        std::uint8_t blue, green, red;
    } colours[] = {{0, 0, 0, 0}, {1, 64, 15, 3}, {4, 0, 60, 12}, {255, 192, 241, 253}, {86, 128, 10, 2}};
    for (const auto& c : colours) {
        EXPECT_EQ(world.palette[c.id][0], c.blue) << c.id;
        EXPECT_EQ(world.palette[c.id][1], c.green) << c.id;
        EXPECT_EQ(world.palette[c.id][2], c.red) << c.id;
        EXPECT_EQ(world.palette[c.id][3], 0) << c.id;
    }
}

// A tile of 128 x 128 pixels holds one layer: x is px % 128, z is py % 128, and y counts 16 tiles
// to a row, py / 128 * 16 + px / 128. Pixel (1000, 700) gives x = 104, z = 60 and y = 5 * 16 + 7 =
// 87. MapCells::indexOf must be the exact inverse.
TEST(MapFile, PixelsMapToCellsTileByTile) {
    const struct {
        int px, py, x, y, z;
    } cases[] = {{130, 5, 2, 1, 5},   {0, 128, 0, 16, 0},      {2047, 1023, 127, 127, 127}, {0, 0, 0, 0, 0},
                 {1920, 0, 0, 15, 0}, {127, 127, 127, 0, 127}, {128, 0, 0, 1, 0},           {1000, 700, 104, 87, 60}};
    TempDir dir;
    World world{catalogueRegistry()};
    for (const auto& c : cases) {
        // Start values that lie outside the world, so an output that pixelToWorld left unset fails
        // the comparison.
        int x = -1, y = -1, z = -1;
        pixelToWorld(c.px, c.py, x, y, z);
        EXPECT_EQ(x, c.x) << c.px << ", " << c.py;
        EXPECT_EQ(y, c.y) << c.px << ", " << c.py;
        EXPECT_EQ(z, c.z) << c.px << ", " << c.py;
        EXPECT_EQ(MapCells::indexOf(c.x, c.y, c.z), std::size_t(c.py) * 2048 + std::size_t(c.px));
        // IDs from 100 to 199 fit in a byte and differ from air, so a cell written to the wrong
        // pixel shows when the file is read below.
        world.setBlock(c.x, c.y, c.z, 100 + c.px % 100);
    }
    // Just outside each face of the world there is no pixel.
    const struct {
        int x, y, z;
    } outside[] = {{-1, 0, 0}, {128, 5, 5}, {5, -1, 5}, {5, 128, 5}, {5, 5, -1}, {127, 127, 128}};
    for (const auto& c : outside)
        EXPECT_EQ(MapCells::indexOf(c.x, c.y, c.z), MapCells::noCell) << c.x << ", " << c.y << ", " << c.z;
    // The saved file holds each cell at its pixel.
    ASSERT_TRUE(world.saveToBMP(dir.file("map.bmp").c_str()));
    const std::vector<std::uint8_t> file = fileBytes(dir.file("map.bmp"));
    ASSERT_EQ(file.size(), fileSize);
    for (const auto& c : cases)
        EXPECT_EQ(file[pixelsAt + std::size_t(c.py) * 2048 + std::size_t(c.px)], 100 + c.px % 100)
            << c.px << ", " << c.py;
}

// The file keeps the ID modulo 256: 300 - 256 = 44, -5 + 256 = 251, and 256 becomes 0. A block
// with ID 256 therefore comes back from the file as air.
TEST(MapFile, IdsAboveTheByteAreSavedAsTheirLowBits) {
    TempDir dir;
    World world{catalogueRegistry()};
    world.setBlock(2, 1, 5, 300); // pixel (130, 5)
    world.setBlock(3, 1, 5, -5);  // pixel (131, 5)
    world.setBlock(4, 1, 5, 256); // pixel (132, 5)
    ASSERT_TRUE(world.saveToBMP(dir.file("map.bmp").c_str()));
    const std::vector<std::uint8_t> file = fileBytes(dir.file("map.bmp"));
    ASSERT_EQ(file.size(), fileSize);
    // Cell (2, 1, 5) lies in tile 1 of the bottom row: column 128 + 2 = 130, row 5. The next two
    // cells along x are the next two bytes.
    const std::size_t at = pixelsAt + 5 * 2048 + 130;
    EXPECT_EQ(file[at], 44);
    EXPECT_EQ(file[at + 1], 251);
    EXPECT_EQ(file[at + 2], 0);
}

TEST(MapFile, LoadedPaletteIsWrittenBackUnchanged) {
    TempDir dir;
    World source{catalogueRegistry()};
    fillPattern(source);
    ASSERT_TRUE(source.saveToBMP(dir.file("first.bmp").c_str()));
    std::vector<std::uint8_t> file = fileBytes(dir.file("first.bmp"));
    // Changes all 1024 bytes, including the fourth byte of each entry, which the default palette
    // leaves at zero; entry 0 gets 234 there. From i = 37 on the subtraction wraps around in
    // size_t, and the cast keeps its low byte: 255 - 259 gives 252.
    for (std::size_t i = 0; i < 1024; ++i)
        file[paletteAt + i] = std::uint8_t(255 - i * 7);
    ASSERT_TRUE(writeBytes(dir.file("painted.bmp"), file));

    World world{catalogueRegistry()};
    ASSERT_TRUE(world.loadFromBMP(dir.file("painted.bmp").c_str()));
    ASSERT_TRUE(world.saveToBMP(dir.file("again.bmp").c_str()));
    EXPECT_TRUE(fileBytes(dir.file("again.bmp")) == file) << "the resaved file differs from the loaded one";
}

// Reads a map written with another header, the rows the other way up, a gap
// before the pixels or a true-colour picture: every cell as saved.
using Edit = std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& game)>;

// The game's file with a header of `headerSize` bytes (the colour table
// after it) and `gap` bytes before the pixels.
std::vector<std::uint8_t> withHeader(const std::vector<std::uint8_t>& game, std::uint32_t headerSize, std::size_t gap) {
    // Fields of the first 54 bytes keep their offsets in the longer headers, so copying them and
    // padding with zeros makes a valid longer header. headerSize must be at least 40, or the
    // resize would cut off fields just copied.
    std::vector<std::uint8_t> out(game.begin(), game.begin() + 54);
    out.resize(14 + headerSize, 0);
    put32(out, 14, headerSize);
    out.insert(out.end(), game.begin() + paletteAt, game.begin() + pixelsAt);
    out.resize(out.size() + gap, 0x5A);
    // The pixel offset is the length built so far, so it has to be written after the table and the
    // gap and before the pixels. With headerSize 124 and no gap that is 14 + 124 + 1024 = 1162.
    // The file size field at byte 2 keeps the game's value.
    put32(out, 10, std::uint32_t(out.size()));
    out.insert(out.end(), game.begin() + pixelsAt, game.end());
    return out;
}

// The game's map as 24 or 32 bits per pixel in the default colours.
std::vector<std::uint8_t> trueColour(const std::vector<std::uint8_t>& game, int bits, bool topDown) {
    // A BMP row is padded to a multiple of 4 bytes. 2048 * 3 = 6144 and 2048 * 4 = 8192 already
    // are, so the stride needs no padding.
    const std::size_t bytes = std::size_t(bits / 8), stride = 2048 * bytes;
    std::vector<std::uint8_t> out(54 + stride * 1024, 0);
    std::copy(game.begin(), game.begin() + 54, out.begin());
    // With no colour table the pixels start right after the header, at 54. A negative height marks
    // rows stored top first; -1024 is written as its 32-bit two's complement.
    put32(out, 2, std::uint32_t(out.size())), put32(out, 10, 54), put32(out, 22, topDown ? std::uint32_t(-1024) : 1024);
    out[28] = std::uint8_t(bits);
    for (std::size_t r = 0; r < 1024; ++r)
        for (std::size_t c = 0; c < 2048; ++c) {
            const std::uint8_t id = game[pixelsAt + r * 2048 + c];
            // The game's row r counts from the bottom. Stored top first it becomes row 1023 - r,
            // so the game's row 0 goes last in the file.
            std::uint8_t* p = &out[54 + (topDown ? 1023 - r : r) * stride + c * bytes];
            // The casts to a byte do what % 256 does in the default palette, so each pixel gets
            // exactly the colour of its ID, in the order blue, green, red.
            p[0] = std::uint8_t(64 * id), p[1] = std::uint8_t(15 * id), p[2] = std::uint8_t(3 * id);
            if (bits == 32)
                p[3] = std::uint8_t(id * 7); // alpha plays no part
        }
    return out;
}

// A 2048 x 1024 RLE8 map of these codes, in the default colours.
std::vector<std::uint8_t> runLengthMap(const std::vector<std::uint8_t>& codes) {
    std::uint8_t palette[256][4];
    fillDefaultPalette(palette);
    // The palette is passed as 1024 bytes in a row, 256 entries of four bytes each.
    return runLengthBMP(8, 2048, 1024, codes, std::vector<std::uint8_t>(&palette[0][0], &palette[0][0] + 1024));
}

// The game's map run-length encoded as ImageMagick does not: each row in
// pieces of pixels one by one (254 at a time, then the 16 left), ending in
// an end of line; then the end of the picture.
std::vector<std::uint8_t> onePixelAtATime(const std::vector<std::uint8_t>& game) {
    std::vector<std::uint8_t> codes;
    for (std::size_t r = 0; r < 1024; ++r) {
        // 2048 = 8 * 254 + 16, so each row takes nine pieces. Both lengths are even, which spares
        // the padding byte RLE8 wants after an odd number of literal pixels, and both are above 2,
        // since 0, 1 and 2 after a zero byte mean end of line, end of picture and delta.
        for (std::size_t c = 0; c < 2048; c += 254) {
            const std::size_t count = std::min<std::size_t>(254, 2048 - c);
            codes.insert(codes.end(), {0, std::uint8_t(count)});
            codes.insert(codes.end(), game.begin() + long(pixelsAt + r * 2048 + c),
                         game.begin() + long(pixelsAt + r * 2048 + c + count));
        }
        codes.insert(codes.end(), {0, 0});
    }
    codes.insert(codes.end(), {0, 1});
    return runLengthBMP(8, 2048, 1024, codes,
                        std::vector<std::uint8_t>(game.begin() + paletteAt, game.begin() + pixelsAt));
}

// Each variant holds the same cells in another layout. It is read from memory and through a file,
// and the world loaded from it must save to exactly the game's bytes: the loader keeps nothing of
// the foreign layout.
TEST(MapFile, LoaderHonoursTheHeader) {
    TempDir dir;
    const std::vector<std::uint8_t> game = savedPatternMap(dir);

    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"the game's own file followed by junk",
         [](auto g) {
             g.insert(g.end(), 500, 0xEE);
             return g;
         }},
        {"a 124-byte header: table at 138, pixels at 1162", [](auto g) { return withHeader(g, 124, 0); }},
        {"a 108-byte header and a gap before the pixels", [](auto g) { return withHeader(g, 108, 77); }},
        {"a 56-byte header", [](auto g) { return withHeader(g, 56, 0); }},
        {"a 52-byte header", [](auto g) { return withHeader(g, 52, 0); }},
        {"rows stored top row first",
         [](auto g) {
             std::vector<std::uint8_t> out(g.begin(), g.begin() + pixelsAt);
             put32(out, 22, std::uint32_t(-1024));
             // The index is unsigned, so the test comes before the decrement: the body sees 1023
             // down to 0, and the loop ends without comparing a wrapped value.
             for (std::size_t r = 1024; r-- > 0;)
                 out.insert(out.end(), g.begin() + pixelsAt + r * 2048, g.begin() + pixelsAt + (r + 1) * 2048);
             return out;
         }},
        {"24 bits in the default colours", [](auto g) { return trueColour(g, 24, false); }},
        {"32 bits in the default colours, top row first", [](auto g) { return trueColour(g, 32, true); }},
        {"RLE8 with every pixel given one by one", [](auto g) { return onePixelAtATime(g); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // edit runs twice here, once for the pointer and once for the size. Both temporary vectors
        // live until the end of this statement, and the edits depend on nothing but their input,
        // so the two agree. The pointer must not be used after this line.
        const MapRead read = readMapBytes(c.edit(game).data(), c.edit(game).size());
        ASSERT_EQ(read.status, MapStatus::loaded) << read.reason;
        EXPECT_EQ(read.reason, "");
        // The IDs are held in the order of the game's file, bottom row first, whatever the order,
        // depth or encoding of the source was.
        EXPECT_TRUE(read.cells.ids == std::vector<std::uint8_t>(game.begin() + pixelsAt, game.end()));
        // All four bytes of each entry count. For the true-colour cases, which carry no table, the
        // reader has to supply the default palette.
        EXPECT_EQ(std::memcmp(read.cells.palette, game.data() + paletteAt, 1024), 0);

        ASSERT_TRUE(writeBytes(dir.file("edited.bmp"), c.edit(game)));
        World world{catalogueRegistry()};
        ASSERT_TRUE(world.loadFromBMP(dir.file("edited.bmp").c_str()));
        long wrong = 0;
        forEachCell([&](int x, int y, int z) {
            wrong += world.getBlock(x, y, z) != patternId(x, y, z) || read.cells.blockAt(x, y, z) != patternId(x, y, z);
        });
        EXPECT_EQ(wrong, 0);
        // Saved again, it is the game's own file.
        ASSERT_TRUE(world.saveToBMP(dir.file("again.bmp").c_str()));
        EXPECT_TRUE(fileBytes(dir.file("again.bmp")) == game);
    }
}

// Pins the exact text of each refusal, so rewording a message means changing it here too. Several
// cases sit right at a limit: a pixel offset of 1079 needs one byte more than the file has, and
// the deltas move up 4 * 255 + 4 = 1024 rows, while the last row is 1023.
TEST(MapFile, RefusalsSayWhy) {
    TempDir dir;
    const std::vector<std::uint8_t> game = savedPatternMap(dir);
    // Hands the edit a copy, so the cases cannot affect one another and the game's bytes stay as
    // saved.
    auto edited = [&game](std::function<void(std::vector<std::uint8_t>&)> edit) {
        std::vector<std::uint8_t> bytes = game;
        edit(bytes);
        return bytes;
    };
    auto trueColourWith = [&game](std::function<void(std::vector<std::uint8_t>&)> edit) {
        std::vector<std::uint8_t> bytes = trueColour(game, 24, false);
        edit(bytes);
        return bytes;
    };
    // Cell (2, 1, 5) is pixel (130, 5); in a 24-bit file that is byte 54 + 5 * 6144 + 130 * 3.
    std::vector<std::uint8_t> offColour = trueColour(game, 24, false);
    // patternId(2, 1, 5) = 14 + 13 + 155 + 2 = 184, whose default colour is blue 0, green 200, red
    // 40, or #28C800. Flipping the lowest bit of the first byte, blue, gives #28C801, and the
    // default palette's blue is always a multiple of 64.
    offColour.at(54 + 5 * 6144 + 130 * 3) ^= 1;
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"no BM", edited([](auto& b) { b[0] = 'X'; }), "not a BMP picture: it does not start with \"BM\""},
        {"100 pixels wide", edited([](auto& b) { put32(b, 18, 100); }),
         "picture is 100 x 1024 pixels, a map is 2048 x 1024"},
        {"5 rows", edited([](auto& b) { put32(b, 22, 5); }), "picture is 2048 x 5 pixels, a map is 2048 x 1024"},
        {"RLE8 on 24 bits", trueColourWith([](auto& b) { put32(b, 30, 1); }),
         "run-length encoding of another depth (RLE8 is for 8 bits per pixel, RLE4 for 4)"},
        {"run-length codes that stop half-way", runLengthMap({255, 3, 0, 0}),
         "run-length codes end without the end-of-picture code"},
        {"a run past the end of its row", runLengthMap([] {
             std::vector<std::uint8_t> codes;
             for (int i = 0; i < 8; ++i)
                 codes.insert(codes.end(), {255, 3}); // 2040 pixels
             // 2040 pixels plus a run of 9 make 2049, one more than the row holds; a run of 8
             // would just fit.
             codes.insert(codes.end(), {9, 3, 0, 1});
             return codes;
         }()),
         "a run goes past the end of its row"},
        {"a delta below the last row",
         runLengthMap({0, 2, 0, 255, 0, 2, 0, 255, 0, 2, 0, 255, 0, 2, 0, 255, 0, 2, 0, 4, 0, 1}),
         "a delta moves out of the picture"},
        {"16 bits", edited([](auto& b) { b[28] = 16; }),
         "16 bits per pixel: a map has 8, or 24 or 32 with only the default colour table's colours"},
        {"4 bits", edited([](auto& b) { b[28] = 4; }),
         "4 bits per pixel: a map has 8, or 24 or 32 with only the default colour table's colours"},
        {"an unknown header size", edited([](auto& b) { put32(b, 14, 64); }),
         "information header of unknown size (12, 40, 52, 56, 108 and 124 bytes are read)"},
        {"pixel offset past the end", edited([](auto& b) { put32(b, 10, 1079); }),
         "pixel data lies past the end of the file"},
        {"one byte short", std::vector<std::uint8_t>(game.begin(), game.end() - 1),
         "pixel data lies past the end of the file"},
        {"cut inside the header", std::vector<std::uint8_t>(game.begin(), game.begin() + 30),
         "file ends inside its header"},
        {"empty", {}, "file ends inside its header"},
        {"a colour no block has", offColour,
         "cell (2, 1, 5) has colour #28C801, which is no block's colour in the default colour table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MapRead read = readMapBytes(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(read.status, MapStatus::refused);
        EXPECT_EQ(read.reason, c.reason);
        // A refusal hands over no cells, not even those decoded before the fault was met, and its
        // reason stays on one line.
        EXPECT_TRUE(read.cells.ids.empty());
        EXPECT_EQ(read.reason.find('\n'), std::string::npos);
    }
    // A file that does not exist has a status of its own: the next save has nothing to keep,
    // unlike after a refusal.
    EXPECT_EQ(readMapFile(dir.file("none.bmp").c_str()).status, MapStatus::missing);
    const MapRead folder = readMapFile(dir.path().c_str());
    EXPECT_EQ(folder.status, MapStatus::refused);
    EXPECT_EQ(folder.reason, "is a folder, not a file");
}

// What stands at the map's name may be no file at all. A FIFO must not hold
// the game up: opening one waits for the other end, which nobody opens.
TEST(MapFile, FolderFifoOrDeviceAsTheMapIsRefusedWithoutWaiting) {
    TempDir dir;
    const std::string folder = dir.file("folder.bmp"), fifo = dir.file("map.bmp");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_TRUE(makeFifo(fifo));
    const struct {
        std::string path, reason;
    } cases[] = {
        {folder, "is a folder, not a file"},
        {fifo, "is not a regular file"},
        {"/dev/null", "is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MapRead read;
        EXPECT_TRUE(returnsWithoutAWriter(c.path, [&] { read = readMapFile(c.path.c_str()); }))
            << "the reader waited for a writer";
        EXPECT_EQ(read.status, MapStatus::refused);
        EXPECT_EQ(read.reason, c.reason);
    }

    // Neither loading nor saving waits; the save fails and the FIFO stays.
    World world{catalogueRegistry()};
    world.generateFlatWorld();
    // Both start as true, so the expectations below also fail if a call never came to store its
    // result.
    bool loaded = true, saved = true;
    EXPECT_TRUE(returnsWithoutAWriter(fifo, [&] { loaded = world.loadFromBMP(fifo.c_str()); }));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(returnsWithoutAWriter(fifo, [&] { saved = world.saveToBMP(fifo.c_str()); }))
        << "the save waited for a reader";
    EXPECT_FALSE(saved);
    struct stat info {};
    // lstat reports on the name itself. A save that put a new file in place of the FIFO would
    // leave a regular file here.
    EXPECT_TRUE(::lstat(fifo.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
    // The failed save also left no temporary file and set nothing aside.
    EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"folder.bmp", "map.bmp"}));
}

// The map saved by the game, opened and saved again by ImageMagick in each
// way it offers: every cell comes back.
TEST(MapFile, ReadsTheMapAsImageMagickSavesIt) {
    TempDir dir;
    const std::vector<std::uint8_t> game = savedPatternMap(dir);
    const struct {
        const char* options;
        const char* format;
        std::uint32_t headerSize, bits, compression;
    } cases[] = {
        {"", "BMP", 124, 8, 1}, // ImageMagick's defaults for 8 bits: run-length encoded
        {"", "BMP3", 40, 8, 1},
        {"-compress None", "BMP", 124, 8, 0},
        {"-compress None", "BMP3", 40, 8, 0},
        {"-compress None", "BMP2", 12, 8, 0},
        {"-type TrueColor", "BMP", 124, 24, 0},
        {"-type TrueColor", "BMP3", 40, 24, 0},
        {"-type TrueColorAlpha", "BMP", 124, 32, 3},
    };
    std::vector<ImageMagickVariant> variants;
    // The argument is built before the push, so size() is the index of the case: case 0 writes
    // im0.bmp, and the loop below finds each file by the same number.
    for (const auto& c : cases)
        variants.push_back(
            {c.options, std::string(c.format) + ":" + dir.file("im" + std::to_string(variants.size()) + ".bmp")});
    ASSERT_TRUE(imageMagickVariants(dir.file("map.bmp"), variants));

    for (std::size_t i = 0; i < variants.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.format) + " " + c.options);
        const std::vector<std::uint8_t> file = fileBytes(dir.file("im" + std::to_string(i) + ".bmp"));
        // Byte 30 is the highest one read directly below, so shorter files have to stop the test
        // here.
        ASSERT_GT(file.size(), 30u);
        EXPECT_EQ(file[14], c.headerSize);
        // The 12-byte header has 16-bit width and height, which puts the depth at byte 24 instead
        // of 28. It has no compression field at all, so that is taken as 0 on the next line.
        EXPECT_EQ(file[c.headerSize == 12 ? 24 : 28], c.bits);
        EXPECT_EQ(c.headerSize == 12 ? 0 : file[30], c.compression);
        const MapRead read = readMapBytes(file.data(), file.size());
        ASSERT_EQ(read.status, MapStatus::loaded) << read.reason;
        EXPECT_TRUE(read.cells.ids == std::vector<std::uint8_t>(game.begin() + pixelsAt, game.end()));
        // Three bytes are compared, not four: blue, green and red are the colour, and the table
        // after a 12-byte header has no fourth byte.
        for (int id = 0; id < 256; ++id)
            ASSERT_EQ(std::memcmp(read.cells.palette[id], game.data() + paletteAt + 4 * id, 3), 0) << "colour " << id;
    }
}

// A world whose cells, colours and dirty flags show whether a load touched it.
void expectUntouched(const World& world, bool hadPalette) {
    EXPECT_EQ(world.hasPalette, hadPalette);
    EXPECT_EQ(world.palette[9][0], 0xAB);
    EXPECT_TRUE(dirtyChunks(world).empty());
    long wrong = 0;
    forEachCell([&](int x, int y, int z) { wrong += world.getBlock(x, y, z) != (y == 0 ? 1 : 0); });
    EXPECT_EQ(wrong, 0);
}

// The files break off at different stages of reading: in the header, in the colours, in the pixels
// and in the run-length codes. A load therefore has to succeed as a whole before it changes the
// world.
TEST(MapFile, RefusedFilesLeaveTheWorldAsItWas) {
    TempDir dir;
    World source{catalogueRegistry()};
    fillPattern(source);
    ASSERT_TRUE(source.saveToBMP(dir.file("map.bmp").c_str()));
    const std::vector<std::uint8_t> good = fileBytes(dir.file("map.bmp"));

    const std::vector<std::uint8_t> runLength = onePixelAtATime(good);
    std::vector<std::uint8_t> deep = good; // a full-size file claiming 24 bits per pixel
    // At 24 bits the pixels would need 2048 * 3 * 1024 = 6291456 bytes, three times what the file
    // holds.
    deep[28] = 24;
    Picture small{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0x80)};
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"half the pixels", std::vector<std::uint8_t>(good.begin(), good.begin() + pixelsAt + 2048 * 512)},
        {"header and colours only", std::vector<std::uint8_t>(good.begin(), good.begin() + pixelsAt)},
        {"cut inside the colours", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
        {"cut before the depth field", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"empty", {}},
        {"24 bits per pixel, full size", deep},
        {"a small 24-bit picture", encodeBMP(small)},
        {"a small 32-bit picture", encodeBMP(small, BMPOptions{32, false, 0})},
        {"run-length codes cut off half-way",
         std::vector<std::uint8_t>(runLength.begin(), runLength.begin() + long(runLength.size() / 2))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(dir.file("bad.bmp"), c.bytes));
        // Tried with the flag both off and on, so a refusal that reset or set hasPalette would
        // show in one of the two.
        for (const bool hadPalette : {false, true}) {
            World world{catalogueRegistry()};
            world.generateFlatWorld();
            world.hasPalette = hadPalette;
            world.palette[9][0] = 0xAB;
            // Has to come after generateFlatWorld, which marks every chunk dirty.
            clearDirtyFlags(world);
            EXPECT_FALSE(world.loadFromBMP(dir.file("bad.bmp").c_str()));
            expectUntouched(world, hadPalette);
        }
    }

    World world{catalogueRegistry()};
    world.generateFlatWorld();
    world.palette[9][0] = 0xAB;
    clearDirtyFlags(world);
    EXPECT_FALSE(world.loadFromBMP(dir.file("missing.bmp").c_str()));
    EXPECT_FALSE(world.loadFromBMP(dir.path().c_str())); // a folder
    expectUntouched(world, false);
}

// The second save must replace the content but keep the permissions the player gave the file, and
// leave nothing else in the folder.
TEST(MapFile, SavingAgainReplacesTheFileAndKeepsItsMode) {
    TempDir dir;
    const std::string path = dir.file("map.bmp");
    World world{catalogueRegistry()};
    fillPattern(world);
    ASSERT_TRUE(world.saveToBMP(path.c_str()));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    world.generateFlatWorld();
    ASSERT_TRUE(world.saveToBMP(path.c_str()));
    const std::vector<std::uint8_t> file = fileBytes(path);
    ASSERT_EQ(file.size(), fileSize);
    EXPECT_EQ(file[pixelsAt], 1);
    EXPECT_EQ(file[pixelsAt + 128], 0); // was patternId(0, 1, 0) = 13
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"map.bmp"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A relative name saves into the working folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // The result is stored and checked later: the working folder belongs to the whole process, and
    // an assertion that failed here would return before it was set back.
    const bool relative = world.saveToBMP("other.bmp");
    std::filesystem::current_path(before);
    EXPECT_TRUE(relative);
    EXPECT_EQ(fileBytes(dir.file("other.bmp")), file);
}

// Saves the world at `path`; what the save printed, which is nothing: the
// game's "Save this World" tells where a kept map went (mapFileKeptAs).
std::string savePrinting(World& world, const std::string& path, bool& saved) {
    // Captures whatever goes to standard output until GetCapturedStdout ends it. The text takes
    // the return value, so the save's own result goes out through `saved`.
    testing::internal::CaptureStdout();
    saved = world.saveToBMP(path.c_str());
    return testing::internal::GetCapturedStdout();
}

// A refused load makes the next save move the old file aside before writing. That holds for one
// save: the following one replaces the new map, clears mapFileKeptAs and adds no file.
TEST(MapFile, UnloadableMapIsKeptByTheFirstSave) {
    const std::vector<std::uint8_t> unloadable = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const struct {
        const char* what;
        std::vector<std::string> earlier; // kept maps already in the folder
        const char* keptAs;
    } cases[] = {
        {"the first kept map", {}, "map.unloadable.bmp"},
        {"never over an earlier one", {"map.unloadable.bmp", "map.unloadable-2.bmp"}, "map.unloadable-3.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("map.bmp");
        ASSERT_TRUE(writeBytes(path, unloadable));
        // An unusual mode, so the check below shows that the kept map still has the permissions of
        // the old file and not those of a new one.
        ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
        for (const std::string& name : c.earlier)
            ASSERT_TRUE(writeBytes(dir.file(name), {1}));

        World world{catalogueRegistry()};
        std::string refusal;
        EXPECT_FALSE(world.loadFromBMP(path.c_str(), &refusal));
        EXPECT_EQ(refusal, "file ends inside its header");
        world.generateFlatWorld();
        bool saved = false;
        EXPECT_EQ(savePrinting(world, path, saved), "");
        EXPECT_TRUE(saved);
        // The first kept map has no number and the next is -2, so with both taken the name must be
        // -3.
        EXPECT_EQ(world.mapFileKeptAs, dir.file(c.keptAs));
        EXPECT_EQ(fileBytes(dir.file(c.keptAs)), unloadable);
        struct stat kept {};
        ASSERT_EQ(::stat(dir.file(c.keptAs).c_str(), &kept), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0604u);
        for (const std::string& name : c.earlier)
            EXPECT_EQ(fileBytes(dir.file(name)), std::vector<std::uint8_t>{1});
        const std::vector<std::uint8_t> flat = fileBytes(path);
        ASSERT_EQ(flat.size(), fileSize);
        EXPECT_EQ(flat[pixelsAt], 1);

        // Later saves replace the new world as usual, keeping nothing more.
        const std::size_t files = folderEntries(dir.path()).size();
        // Changes the world between the saves, so the second one has something new to write.
        world.setBlock(0, 5, 0, 9);
        EXPECT_EQ(savePrinting(world, path, saved), "");
        EXPECT_TRUE(saved);
        EXPECT_EQ(world.mapFileKeptAs, "");
        EXPECT_EQ(folderEntries(dir.path()).size(), files);
        EXPECT_EQ(fileBytes(dir.file(c.keptAs)), unloadable);
    }

    // A missing map keeps nothing, and a loaded one neither.
    TempDir dir;
    World world{catalogueRegistry()};
    EXPECT_FALSE(world.loadFromBMP(dir.file("map.bmp").c_str()));
    EXPECT_EQ(world.keepMapFileOnSave, KeepOldMap::no);
    world.generateFlatWorld();
    bool saved = false;
    EXPECT_EQ(savePrinting(world, dir.file("map.bmp"), saved), "");
    // A successful load leaves nothing to rescue, so the save after it replaces the file and the
    // folder still holds one entry.
    EXPECT_TRUE(world.loadFromBMP(dir.file("map.bmp").c_str()));
    EXPECT_EQ(savePrinting(world, dir.file("map.bmp"), saved), "");
    EXPECT_EQ(folderEntries(dir.path()), std::vector<std::string>{"map.bmp"});
}

// Links of every kind are followed by the file writing (tests/files); the
// map's own save goes through them too, and keeps an unloadable map beside
// the link's target.
TEST(MapFile, SymbolicLinkIsSavedThroughToItsTarget) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        bool targetExists;
        bool unloadable;
    } cases[] = {
        {"a link into another folder", {{"map.bmp", "worlds/island.bmp"}}, true, false},
        {"a link to a map that could not be loaded", {{"map.bmp", "worlds/island.bmp"}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::filesystem::create_directory(dir.file("worlds"));
        const std::string target = dir.file("worlds/island.bmp");
        World old{catalogueRegistry()};
        fillPattern(old);
        if (c.targetExists) {
            // The loadable target holds the pattern, while the unloadable one is just two bytes,
            // cut inside the header.
            ASSERT_TRUE(c.unloadable ? writeBytes(target, {'B', 'M'}) : old.saveToBMP(target.c_str()));
        }
        for (const auto& link : c.links) {
            const std::string& to = link.second;
            // A relative link is resolved from the folder that holds the link, so
            // worlds/island.bmp leads to the target created above.
            ASSERT_EQ(::symlink(to.c_str(), dir.file(link.first).c_str()), 0);
        }

        World world{catalogueRegistry()};
        // Loading follows the link as well: it succeeds exactly when the target is a map that can
        // be read.
        EXPECT_EQ(world.loadFromBMP(dir.file("map.bmp").c_str()), c.targetExists && !c.unloadable);
        world.generateFlatWorld();
        bool saved = false;
        const std::string printed = savePrinting(world, dir.file("map.bmp"), saved);
        EXPECT_TRUE(saved);
        EXPECT_EQ(printed, "");
        // The kept name is built from the target, not from the link: it lies in worlds and starts
        // with island, not map.
        EXPECT_EQ(world.mapFileKeptAs, c.unloadable ? dir.file("worlds/island.unloadable.bmp") : "");
        for (const auto& link : c.links) {
            struct stat info {};
            // lstat does not follow the link, so a save that replaced the link with a regular file
            // is caught even though the content would read the same.
            ASSERT_EQ(::lstat(dir.file(link.first).c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << link.first << " is no longer a link";
        }
        const std::vector<std::uint8_t> file = fileBytes(target);
        ASSERT_EQ(file.size(), fileSize);
        // This pixel is cell (0, 1, 0), which was patternId 13 in the loadable target, so 0 shows
        // that the new world reached the target.
        EXPECT_EQ(file[pixelsAt + 128], 0); // the flat world's air above the floor
        EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"map.bmp", "worlds"}));
        const std::vector<std::string> inWorlds = c.unloadable
                                                      ? std::vector<std::string>{"island.bmp", "island.unloadable.bmp"}
                                                      : std::vector<std::string>{"island.bmp"};
        EXPECT_EQ(folderEntries(dir.file("worlds")), inWorlds);
    }
}

} // namespace

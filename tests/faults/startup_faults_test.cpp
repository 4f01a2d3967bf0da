// Broken input at start-up, from outside: a texture file or a map file
// broken in each of the ways a player's folder can break them. The game says
// what is wrong in one line, reaches the title screen and plays, and leaves
// the broken map file alone until the player saves.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "faults/fault_harness.h"
#include "support/bytes.h"
#include "support/fifo.h"
#include "support/folder.h"
#include "support/image_magick.h"
#include "support/run_length_file.h"

namespace faults {
namespace {

const char* const brokenTexture = "img/soil/top.bmp"; // the floor's face
const std::string loadFailed = "Load failed... Generating new world.";
const std::string loaded = "Load successful!!";

class StartupFaults : public FaultTest {
protected:
    // Start, land on the floor: the sky above the horizon and the ground
    // below it. The landed view.
    Picture playOnTheFloor() {
        pressStart();
        const Picture landed = waitUntilLanded();
        const Rect sky{0, 0, 800, 250}, ground{0, 420, 800, 180};
        EXPECT_EQ(landed.count(sky, e2e::isSky), sky.width * sky.height) << "no sky above";
        EXPECT_EQ(landed.count(ground, e2e::isSky), 0) << "no ground below";
        return landed;
    }
};

// ---------------------------------------------------------------- textures

struct TextureCase {
    const char* what;
    std::function<void(const std::string& path, const std::string& shipped)> make;
    std::string error; // the one "[ERROR]" line, or empty for a good file
};

std::vector<TextureCase> textureCases() {
    const std::string bad = std::string("[ERROR] Bad texture file: ") + brokenTexture + ": ";
    // The shipped file with one change.
    auto edited = [](std::function<void(std::string&)> edit) {
        return [edit](const std::string& path, const std::string& shipped) {
            std::string bytes = shipped;
            edit(bytes);
            ASSERT_TRUE(writeBytes(path, bytes));
        };
    };
    return {
        {"the shipped file", edited([](std::string&) {}), ""},
        // A good file with the fallback picture: what every broken case must show.
        {"a copy of the fallback picture",
         [](const std::string& path, const std::string&) {
             ASSERT_TRUE(writeBytes(path, readFile(std::string(CUBESHORE_SOURCE_DIR) + "/img/nf/top.bmp")));
         },
         ""},
        {"truncated in its pixels", edited([](std::string& f) { f.resize(150); }),
         bad + "pixel data lies past the end of the file"},
        {"truncated in its header", edited([](std::string& f) { f.resize(30); }), bad + "file ends inside its header"},
        {"RLE8 on its 24 bits", edited([](std::string& f) { put32(f, 30, 1); }),
         bad + "run-length encoding of another depth (RLE8 is for 8 bits per pixel, RLE4 for 4)"},
        {"run-length codes cut off",
         [](const std::string& path, const std::string&) {
             const std::vector<std::uint8_t> file = runLengthBMP(8, 8, 8, {8, 1, 0, 0, 8});
             ASSERT_TRUE(writeBytes(path, std::string(file.begin(), file.end())));
         },
         bad + "run-length codes are cut off by the end of the file"},
        {"2 bits per pixel", edited([](std::string& f) { f[28] = 2; }),
         bad + "only 1, 4, 8, 16, 24 and 32 bits per pixel are read"},
        {"a JPEG inside", edited([](std::string& f) { put32(f, 30, 4); }), bad + "compressed pictures are not read"},
        {"zero width", edited([](std::string& f) { put32(f, 18, 0); }), bad + "width or height is zero or negative"},
        {"100000 x 100000 pixels", edited([](std::string& f) { put32(f, 18, 100000), put32(f, 22, 100000); }),
         bad + "picture is too large"},
        {"pixel data past the end", edited([](std::string& f) { put32(f, 10, unsigned(f.size()) + 100); }),
         bad + "pixel data lies past the end of the file"},
        {"16 x 16 pixels",
         [](const std::string& path, const std::string&) {
             ASSERT_TRUE(
                 writeBytes(path, bmp24(16, 16, [](int x, int y) { return (x + y) % 2 ? 0x806040u : 0x604020u; })));
         },
         bad + "16 x 16 pixels, a texture is 8 x 8"},
        {"a folder in its place",
         [](const std::string& path, const std::string&) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         bad + "not a file"},
        // Opening a FIFO for reading waits for a writer that never comes.
        {"a FIFO in its place",
         [](const std::string& path, const std::string&) {
             std::filesystem::remove(path);
             ASSERT_TRUE(makeFifo(path));
         },
         bad + "not a file"},
        {"missing", [](const std::string& path, const std::string&) { std::filesystem::remove(path); },
         std::string("[ERROR] File not found: ") + brokenTexture},
    };
}

TEST_F(StartupFaults, BrokenTextureIsReportedOnceAndItsFacesShowTheFallback) {
    ASSERT_NO_FATAL_FAILURE(copyPictures());
    const std::string path = folder.file(brokenTexture);
    const std::string shipped = readFile(path);
    ASSERT_FALSE(shipped.empty());

    Picture intact, fallback;
    for (const TextureCase& c : textureCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.make(path, shipped));
        ASSERT_NO_FATAL_FAILURE(launchGame()); // up to the title screen
        ASSERT_TRUE(game->waitForLine(loadFailed, 60).has_value());

        const std::vector<std::string> errors = linesStartingWith("[ERROR]");
        EXPECT_EQ(errors, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        EXPECT_EQ(linesStartingWith("[ATLAS] Added: ").size(), c.error.empty() ? 306u : 305u);

        // The floor's top faces show the soil picture, or the fallback in its place.
        const Picture landed = playOnTheFloor();
        const Rect ground{0, 420, 800, 180};
        if (intact.empty()) {
            intact = landed;
        } else if (fallback.empty()) {
            fallback = landed;
            ASSERT_GT(fallback.difference(intact, ground), 10) << "the fallback cannot be told from soil";
        } else {
            EXPECT_LT(landed.difference(fallback, ground), 1) << "the floor does not show the fallback picture";
        }

        ASSERT_NO_FATAL_FAILURE(killGame());
        ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
        std::filesystem::remove_all(path);
        ASSERT_TRUE(writeBytes(path, shipped));
    }
}

// ---------------------------------------------------------------- map files

struct MapCase {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::string refusal; // the reason in the "[ERROR] Bad map file" line; empty for a map that loads
    // The world a save writes, given the map as made; null when the save must fail.
    std::function<std::string(const std::string& made)> saved;
};

std::string randomBytes(std::size_t size) {
    std::mt19937 random(20240601);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random() & 0xff);
    return bytes;
}

// ImageMagick opens the map in `path` and saves it in place with `options`.
void editWithImageMagick(const std::string& path, const std::string& options) {
    ASSERT_TRUE(writeBytes(path, standingWorldMap()));
    ASSERT_TRUE(imageMagick(path + " " + options + " BMP:" + path + ".edited"));
    std::filesystem::rename(path + ".edited", path);
}

// The rectangle drawn in the tests below: floor cells of layer 0 far from
// the player, in the default colour of block ID 7 (blue 192, green 105, red 21).
constexpr int rectangleId = 7;
bool inRectangle(int x, int y, int z) { return y == 0 && x >= 10 && x <= 20 && z >= 30 && z <= 35; }

std::vector<MapCase> mapCases() {
    const std::string valid = standingWorldMap();
    auto file = [](std::string bytes) {
        return [bytes](const std::string& path) { ASSERT_TRUE(writeBytes(path, bytes)); };
    };
    auto standing = [](const std::string&) { return standingWorldMap(); };
    auto flat = [](const std::string&) { return mapFileOf(flatWorld); };
    std::string random = randomBytes(e2e::mapFileSize);
    random[0] = 'X'; // not "BM", whatever the random bytes
    return {
        {"empty", file(""), "file ends inside its header", flat},
        {"the first 100,000 bytes of a good map", file(valid.substr(0, 100000)),
         "pixel data lies past the end of the file", flat},
        {"a 24-bit picture of 2048 x 1024", file(bmp24(2048, 1024, [](int x, int y) { return unsigned(x * 977 + y); })),
         "cell (1, 0, 0) has colour #0003D1, which is no block's colour in the default colour table", flat},
        // The loader reads only the picture: what follows is never looked at.
        {"a good map followed by 50 MB of junk", file(valid + std::string(50u << 20, '\x5a')), "", standing},
        {"2,098,230 random bytes", file(random), "not a BMP picture: it does not start with \"BM\"", flat},
        {"a folder named map.bmp",
         [](const std::string& path) {
             std::filesystem::create_directory(path);
             ASSERT_TRUE(writeBytes(path + "/keep", "a player's file"));
         },
         "is a folder, not a file", nullptr},
        {"a FIFO named map.bmp", [](const std::string& path) { ASSERT_TRUE(makeFifo(path)); }, "is not a regular file",
         nullptr},
        // Saved again by an image editor: a 124-byte header, the pixels at 1162.
        {"the map saved by ImageMagick as 8 bits with its own header",
         [](const std::string& path) { editWithImageMagick(path, "-compress None"); }, "", standing},
        // Its defaults for an 8-bit picture: run-length encoded, about 1 % of the size.
        {"the map saved by ImageMagick with its defaults",
         [](const std::string& path) {
             editWithImageMagick(path, "");
             const std::string edited = readFile(path);
             ASSERT_EQ(edited.substr(28, 3), std::string("\x08\0\x01", 3)) << "not RLE8";
         },
         "", standing},
        // A rectangle drawn in a block's colour, saved in ImageMagick's default
        // format: 32 bits a pixel with bit fields. In ImageMagick's rows, top
        // first, cell (x, 0, z) is at (x, 1023 - z).
        {"a rectangle drawn by ImageMagick, saved in its default format",
         [](const std::string& path) {
             editWithImageMagick(path, "+antialias -fill 'rgb(21,105,192)' -draw 'rectangle 10,988 20,993'");
         },
         "",
         [](const std::string&) {
             return mapFileOf(
                 [](int x, int y, int z) { return inRectangle(x, y, z) ? rectangleId : standingWorld(x, y, z); });
         }},
    };
}

TEST_F(StartupFaults, BrokenMapStartsANewWorldAndIsKeptByTheFirstSave) {
    const std::string path = mapPath();
    const std::string keptLine = "The map that could not be loaded is kept as map.unloadable.bmp";
    for (const MapCase& c : mapCases()) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(folder.file("map.unloadable.bmp"));
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        const std::filesystem::file_status made = std::filesystem::symlink_status(path);
        const bool folderInPlace = std::filesystem::is_directory(made), fifoInPlace = std::filesystem::is_fifo(made);
        const std::string before = std::filesystem::is_regular_file(made) ? readFile(path) : "";
        // What stands at the map's name is still there, unchanged.
        auto expectMadeIntact = [&] {
            if (folderInPlace)
                EXPECT_EQ(folderEntries(path), std::vector<std::string>{"keep"});
            else if (fifoInPlace)
                EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(path))) << "the FIFO was replaced";
            else
                EXPECT_TRUE(readFile(path) == before) << "the broken map changed before any save";
        };
        const bool loads = c.refusal.empty();

        ASSERT_NO_FATAL_FAILURE(launchGame()); // up to the title screen
        ASSERT_TRUE(game->waitForOneOf({loaded, loadFailed}, 60, 0).has_value());
        EXPECT_EQ(linesStartingWith("Load "), std::vector<std::string>{loads ? loaded : loadFailed});
        EXPECT_EQ(linesStartingWith("[ERROR]"),
                  loads ? std::vector<std::string>{}
                        : std::vector<std::string>{"[ERROR] Bad map file: map.bmp: " + c.refusal});

        // It plays: the loaded world, or the flat one.
        if (loads) {
            pressStart();
            EXPECT_TRUE(wallAhead(waitForStill("standing"))) << "not the world of the map";
        } else {
            playOnTheFloor();
        }

        // Playing left the file as it was.
        expectMadeIntact();

        // Saving writes the world played, whole; a map that could not be
        // loaded is first kept, byte for byte, under a name that says so; a
        // folder or a FIFO stays and the save fails.
        const std::size_t mark = game->lineCount();
        const std::string answer = saveFromMenu();
        const std::vector<std::string> kept = linesStartingWith("The map that could not be loaded");
        if (!c.saved) {
            EXPECT_EQ(answer, failedLine);
            EXPECT_EQ(linesStartingWith(whyPrefix),
                      std::vector<std::string>{whyPrefix + (folderInPlace
                                                                ? "it is a folder, not a file"
                                                                : "it is not a file (a device, a pipe or a socket)")});
            expectMadeIntact();
            EXPECT_EQ(kept, std::vector<std::string>{});
            EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.bmp"});
        } else {
            EXPECT_EQ(answer, savedLine);
            EXPECT_EQ(mapDifference(c.saved(before), readFile(path)), "");
            if (loads) {
                EXPECT_EQ(kept, std::vector<std::string>{});
                EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.bmp"});
            } else {
                EXPECT_EQ(kept, std::vector<std::string>{keptLine});
                const auto keptAt = game->waitForLine(keptLine, 1, mark),
                           savedAt = game->waitForLine(savedLine, 1, mark);
                EXPECT_TRUE(keptAt && savedAt && *keptAt < *savedAt) << "the kept name is not printed before the save";
                EXPECT_TRUE(readFile(folder.file("map.unloadable.bmp")) == before) << "the kept map differs";
                EXPECT_EQ(strayFiles(), (std::vector<std::string>{"map.bmp", "map.unloadable.bmp"}));
            }
        }

        ASSERT_NO_FATAL_FAILURE(killGame());
        ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
    }
}

} // namespace
} // namespace faults

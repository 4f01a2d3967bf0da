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

namespace faults {
namespace {

const char* const brokenTexture = "img/soil/top.bmp"; // the floor's face
const std::string loadFailed = "Load failed... Generating new world.";
const std::string loaded = "Load successful!!";

void put32(std::string& bytes, std::size_t at, unsigned v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
}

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
        {"RLE compressed", edited([](std::string& f) { put32(f, 30, 1); }), bad + "compressed pictures are not read"},
        {"16 bits per pixel", edited([](std::string& f) { f[28] = 16; }),
         bad + "only 8, 24 and 32 bits per pixel are read"},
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
    bool loads;          // "Load successful!!" rather than the new flat world
    bool saveReplacesIt; // "Save this World" then writes the world in its place
};

std::string randomBytes(std::size_t size) {
    std::mt19937 random(20240601);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random() & 0xff);
    return bytes;
}

std::vector<MapCase> mapCases() {
    const std::string valid = standingWorldMap();
    auto file = [](std::string bytes) {
        return [bytes](const std::string& path) { ASSERT_TRUE(writeBytes(path, bytes)); };
    };
    std::string random = randomBytes(e2e::mapFileSize);
    if (random[28] == 8 && random[29] == 0) // the one field the loader trusts must not say 8 bits
        random[28] = 9;
    return {
        {"empty", file(""), false, true},
        {"the first 100,000 bytes of a good map", file(valid.substr(0, 100000)), false, true},
        {"a 24-bit picture of 2048 x 1024", file(bmp24(2048, 1024, [](int x, int y) { return unsigned(x * 977 + y); })),
         false, true},
        // The loader reads only a map's 2,098,230 bytes: what follows is never looked at.
        {"a good map followed by 50 MB of junk", file(valid + std::string(50u << 20, '\x5a')), true, true},
        {"2,098,230 random bytes", file(random), false, true},
        {"a folder named map.bmp",
         [](const std::string& path) {
             std::filesystem::create_directory(path);
             ASSERT_TRUE(writeBytes(path + "/keep", "a player's file"));
         },
         false, false},
    };
}

TEST_F(StartupFaults, BrokenMapStartsANewWorldAndIsLeftAloneUntilSaved) {
    const std::string path = mapPath();
    for (const MapCase& c : mapCases()) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(path);
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        const bool folderInPlace = std::filesystem::is_directory(path);
        const std::string before = folderInPlace ? "" : readFile(path);

        ASSERT_NO_FATAL_FAILURE(launchGame()); // up to the title screen
        ASSERT_TRUE(game->waitForOneOf({loaded, loadFailed}, 60, 0).has_value());
        EXPECT_EQ(linesStartingWith("Load "), std::vector<std::string>{c.loads ? loaded : loadFailed});
        EXPECT_EQ(linesStartingWith("[ERROR]"), std::vector<std::string>{});

        // It plays: the loaded world, or the flat one.
        if (c.loads) {
            pressStart();
            EXPECT_TRUE(wallAhead(waitForStill("standing"))) << "not the world of the map";
        } else {
            playOnTheFloor();
        }

        // Playing left the file as it was.
        if (folderInPlace) {
            EXPECT_EQ(entriesOf(path), std::vector<std::string>{"keep"});
        } else {
            EXPECT_TRUE(readFile(path) == before) << "the broken map changed before any save";
        }

        // Saving replaces it with the world played, whole; a folder stays.
        const std::string answer = saveFromMenu();
        if (c.saveReplacesIt) {
            EXPECT_EQ(answer, savedLine);
            const std::string expected = c.loads ? standingWorldMap() : mapFileOf(flatWorld);
            EXPECT_EQ(mapDifference(expected, readFile(path)), "");
        } else {
            EXPECT_EQ(answer, failedLine);
            EXPECT_EQ(entriesOf(path), std::vector<std::string>{"keep"});
        }
        EXPECT_EQ(strayFiles(), std::vector<std::string>{"map.bmp"});

        ASSERT_NO_FATAL_FAILURE(killGame());
        ASSERT_NO_FATAL_FAILURE(waitForNoGameWindow());
    }
}

} // namespace
} // namespace faults

// The pictures shipped under img/: every file the game loads is there, reads
// cleanly, fits one atlas slot, and shows something of its own.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/catalogue.h"
#include "block/texture_reader.h"
#include "support/temp_dir.h"

namespace {

// Loads every texture in the load order through loadBMPRaw once, then checks the set as a whole.
// The first test to call shipped() pays for the reading, and the others share the same constant
// list, so they can run in any order. Each entry keeps the decoded image, what the reader printed
// and the depth taken from the file's own header.
struct Shipped {
    std::string path; // as the game names it, "img/grass/side.bmp"
    RawImage image;
    std::string console;
    int bitsPerPixel = 0;
};

// Reads every file of the load order once for the whole suite.
const std::vector<Shipped>& shipped() {
    static const std::vector<Shipped> files = [] {
        std::vector<Shipped> all;
        for (const std::string& path : textureLoadOrder()) {
            Shipped s;
            s.path = path;
            const std::string full = std::string(CUBESHORE_SOURCE_DIR) + "/" + path;
            // Capture spans only the reader's call, so the text kept belongs to this one file.
            testing::internal::CaptureStdout();
            s.image = loadBMPRaw(full.c_str());
            s.console = testing::internal::GetCapturedStdout();
            const std::string bytes = readFile(full);
            // The depth is a little-endian 16-bit field at bytes 28 and 29: 24, 0 gives 24. A
            // shorter file keeps depth 0.
            if (bytes.size() >= 30)
                s.bitsPerPixel = static_cast<std::uint8_t>(bytes[28]) | static_cast<std::uint8_t>(bytes[29]) << 8;
            all.push_back(std::move(s));
        }
        return all;
    }();
    return files;
}

TEST(ShippedTexturesTest, EveryLoadedFileIsThereAndReadsAsEightByEight) {
    ASSERT_EQ(shipped().size(), 306u);
    std::vector<std::string> bad;
    for (const Shipped& s : shipped()) {
        const bool ok = s.console.empty() && s.image.width == 8 && s.image.height == 8 &&
                        s.image.pixels.size() == 8u * 8 * 4;
        if (!ok)
            bad.push_back(s.path + ": " + std::to_string(s.image.width) + " x " + std::to_string(s.image.height) +
                          (s.console.empty() ? "\n" : ", printed " + s.console));
    }
    std::string firstFew;
    for (std::size_t i = 0; i < bad.size() && i < 10; ++i)
        firstFew += bad[i];
    EXPECT_TRUE(bad.empty()) << bad.size() << " of 306 files are missing or not 8 x 8, first ones:\n" << firstFew;
}

TEST(ShippedTexturesTest, NoTwoFilesShowTheSamePicture) {
    std::map<std::vector<std::uint8_t>, std::string> firstWith;
    for (const Shipped& s : shipped()) {
        if (s.image.pixels.empty())
            continue; // reported by the test above
        // A duplicate leaves the first path in the map, so later copies are all reported against
        // that one. Alpha counts as part of the picture.
        const auto [at, fresh] = firstWith.emplace(s.image.pixels, s.path);
        EXPECT_TRUE(fresh) << s.path << " is the same picture as " << at->second;
    }
}

TEST(ShippedTexturesTest, AllThreeDepthsAppear) {
    std::set<int> depths;
    for (const Shipped& s : shipped())
        if (!s.image.pixels.empty())
            depths.insert(s.bitsPerPixel);
    // Equality works both ways: a depth that disappears fails, and so does a new one such as 4.
    EXPECT_EQ(depths, (std::set<int>{8, 24, 32}));
}

} // namespace

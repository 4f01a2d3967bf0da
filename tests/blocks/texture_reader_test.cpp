// The texture reader against small bitmap files written on the spot: what it
// decodes, byte for byte, and the one console line for each file it refuses.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/bmp_encoder.h"
#include "expected_pixels.h"
#include "block/texture_reader.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the low 16 bits little-endian, as BMP fields are: 1025 (0x0401) becomes 01 04. Higher
// bits are dropped. at() throws on an offset past the end, so a wrong edit fails the test instead
// of writing outside the vector.
void set16(Bytes& b, std::size_t at, std::uint32_t v) {
    b.at(at) = std::uint8_t(v);
    b.at(at + 1) = std::uint8_t(v >> 8);
}

void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    set16(b, at, v & 0xffff);
    set16(b, at + 2, v >> 16);
}

// The top byte is widened to unsigned before its shift, because a promoted int of 0x80 or more
// shifted by 24 would run into the sign bit.
std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}

// Overwrites in place and does not grow the vector, so the whole range must already exist.
void setBytes(Bytes& b, std::size_t at, std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t v : values)
        b.at(at++) = v;
}

// Every pixel of a small picture has its own colour, so a swapped row,
// column or channel shows. Rows go from the bottom row up.
Picture pattern(int width, int height, bool variedAlpha = false) {
    Picture p;
    p.width = width;
    p.height = height;
    // The products wrap at 256, so red alone repeats: x = 0 and x = 256 both give 1 in row 0. The
    // (x >> 8) * 7 term in green tells them apart (2 and 9), which the 1024-wide picture needs.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rgba.insert(p.rgba.end(), {std::uint8_t(x * 29 + y * 3 + 1), std::uint8_t(y * 31 + (x >> 8) * 7 + 2),
                                         std::uint8_t(x ^ (y << 4)),
                                         std::uint8_t(variedAlpha ? x * 37 + y * 11 : 200)});
    return p;
}

struct ReadResult {
    RawImage image;
    std::string console;
};

// The capture has to start before the load and end before the next one starts, since googletest
// allows one stdout capture at a time.
ReadResult read(const std::string& path) {
    testing::internal::CaptureStdout();
    RawImage image = loadBMPRaw(path.c_str());
    return {image, testing::internal::GetCapturedStdout()};
}

// ---- files the reader decodes ----

// `edit` changes the encoded file and, to match, the expected output pixels.
using Edit = std::function<void(Bytes& file, Bytes& expected)>;

struct DecodeCase {
    const char* what;
    Picture picture;
    // In the tables below the values are bits per pixel, whether rows are stored top-down, and
    // extra bytes before the pixel data.
    BMPOptions options;
    // May be empty: the file is then read just as it was encoded.
    Edit edit;
};

// Built on the first call and kept, so the loop can hold references into it.
const std::vector<DecodeCase>& decodeCases() {
    static const std::vector<DecodeCase> cases = {
        {"24 bits, 8 x 8, rows of 24 bytes with no padding", pattern(8, 8), {24, false, 0},
         [](Bytes& f, Bytes& e) {
             // Pixel data follows the 14-byte file header and the 40-byte info header, hence 54.
             setBytes(f, 54, {0x10, 0x20, 0x30});      // stored blue, green, red
             setBytes(e, 0, {0x30, 0x20, 0x10, 255});  // out red, green, blue
             // Pixel 7 is stored at byte 54 + 21 = 75 and comes out at byte 28, as output pixels
             // take four bytes.
             setBytes(f, 54 + 7 * 3, {1, 2, 3});       // last pixel of the bottom row
             setBytes(e, 7 * 4, {3, 2, 1, 255});
             setBytes(f, 54 + 24, {4, 5, 6});          // second row starts 24 bytes on
             setBytes(e, 8 * 4, {6, 5, 4, 255});
         }},
        {"24 bits, 3 wide: rows of 12 bytes, padding skipped", pattern(3, 4), {24, false, 0},
         [](Bytes& f, Bytes& e) {
             // Three pixels fill 9 bytes and the row is padded to 12. The expected pixels stay as
             // they are, so a reader that took padding for colour would fail.
             for (std::size_t row = 0; row < 4; ++row)
                 setBytes(f, 54 + row * 12 + 9, {0xAB, 0xAB, 0xAB});
             setBytes(f, 54 + 12, {7, 8, 9});
             setBytes(e, 3 * 4, {9, 8, 7, 255});
         }},
        {"32 bits keep their own alpha", pattern(8, 8, true), {32, false, 0},
         [](Bytes& f, Bytes& e) {
             setBytes(f, 54, {1, 2, 3, 4});
             setBytes(e, 0, {3, 2, 1, 4});
             // Alpha 0 must survive, along with the colour under it.
             setBytes(f, 54 + 4, {9, 9, 9, 0});
             setBytes(e, 4, {9, 9, 9, 0});
         }},
        {"8 bits, 8 x 8, colours from the table at offset 54", pattern(8, 8), {8, false, 0},
         [](Bytes& f, Bytes& e) {
             // Entries take four bytes, so entry 200 starts at 854. Its reserved byte 0x44 must
             // not turn up as alpha: 255 is expected.
             setBytes(f, 54 + 200 * 4, {0x11, 0x22, 0x33, 0x44}); // entry 200: blue, green, red, reserved
             // The first pixel index, after 256 entries of four bytes: 54 + 1024 = 1078.
             f.at(1078) = 200;
             setBytes(e, 0, {0x33, 0x22, 0x11, 255});
         }},
        {"8 bits, 5 wide: rows of 8 bytes, padding skipped", pattern(5, 3), {8, false, 0},
         [](Bytes& f, Bytes&) {
             // Gives index 0xEE a colour the pattern does not contain (its green is 2, 33 or 64
             // here), so padding read as pixels cannot go unnoticed.
             setBytes(f, 54 + 0xEE * 4, {1, 1, 1, 0});
             for (std::size_t row = 0; row < 3; ++row)
                 setBytes(f, 1078 + row * 8 + 5, {0xEE, 0xEE, 0xEE});
         }},
        {"8 bits, pixel data offset past 1078 is honoured", pattern(8, 8), {8, false, 100},
         [](Bytes& f, Bytes&) {
             // Bytes 10 to 13 hold the pixel data offset, here 1078 + 100. A failed ASSERT leaves
             // just this lambda, not the test around it.
             ASSERT_EQ(get32(f, 10), 1178u);
             setBytes(f, 54 + 0xEE * 4, {1, 1, 1, 0});
             // A reader that started at 1078 regardless of the header would show entry 0xEE here.
             std::fill(f.begin() + 1078, f.begin() + 1178, std::uint8_t(0xEE));
         }},
        {"24 bits, pixel data offset past 54 is honoured", pattern(8, 8), {24, false, 16},
         [](Bytes& f, Bytes&) {
             ASSERT_EQ(get32(f, 10), 70u);
             std::fill(f.begin() + 54, f.begin() + 70, std::uint8_t(0x5A));
         }},
        {"top-down 24 bits come back bottom row first", pattern(8, 8), {24, true, 0},
         [](Bytes& f, Bytes& e) {
             // A negative height marks rows stored from the top down.
             ASSERT_EQ(std::int32_t(get32(f, 22)), -8);
             setBytes(f, 54, {0x10, 0x20, 0x30});     // first stored row: the top row
             // Output still starts with the bottom row, so the top row is the last of eight and
             // begins at byte 7 * 8 * 4 = 224.
             setBytes(e, 7 * 8 * 4, {0x30, 0x20, 0x10, 255});
         }},
        {"top-down 8 bits, 5 wide", pattern(5, 3), {8, true, 0}, nullptr},
        {"top-down 32 bits", pattern(8, 8, true), {32, true, 0}, nullptr},
        {"the widest picture read: 1024 x 1", pattern(1024, 1), {24, false, 0}, nullptr},
        {"the tallest picture read: 1 x 1024, top-down", pattern(1, 1024), {24, true, 0}, nullptr},
        {"signature and info header size are not checked", pattern(8, 8), {24, false, 0},
         [](Bytes& f, Bytes&) {
             setBytes(f, 0, {'X', 'Y'});
             set32(f, 14, 124); // a larger header version
         }},
        {"bytes after the pixel data are ignored", pattern(8, 8), {32, false, 0},
         [](Bytes& f, Bytes&) { f.insert(f.end(), 100, 0xFF); }},
    };
    return cases;
}

TEST(TextureReaderTest, DecodesSupportedFilesSilently) {
    TempDir dir;
    int index = 0;
    for (const DecodeCase& c : decodeCases()) {
        SCOPED_TRACE(c.what);
        Bytes file = encodeBMP(c.picture, c.options);
        // Computed before the edit, which then patches file and expectation together.
        Bytes expected = pixelsReadBack(c.picture, c.options.bitsPerPixel);
        if (c.edit)
            c.edit(file, expected);
        const std::string path = dir.file("case" + std::to_string(index++) + ".bmp");
        ASSERT_TRUE(writeFileBytes(path, file));

        const ReadResult r = read(path);
        EXPECT_EQ(r.console, "");
        EXPECT_EQ(r.image.width, c.picture.width);
        EXPECT_EQ(r.image.height, c.picture.height);
        // Fatal, because the loop below indexes the image by the expected size.
        ASSERT_EQ(r.image.pixels.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); i += 4) {
            // Turned into column and row for the message: pixel 35 of an 8-wide picture reads
            // "3,4", rows counted from the bottom.
            const auto pixel = int(i / 4);
            ASSERT_EQ(Bytes(r.image.pixels.begin() + long(i), r.image.pixels.begin() + long(i) + 4),
                      Bytes(expected.begin() + long(i), expected.begin() + long(i) + 4))
                << "pixel " << pixel % c.picture.width << "," << pixel / c.picture.width;
        }
    }
}

// ---- files the reader refuses ----

struct RefuseCase {
    const char* what;
    Picture picture;
    BMPOptions options;
    // Called without a check for empty, so a new case must supply one.
    std::function<void(Bytes&)> edit;
    const char* reason;
};

// These texts are compared exactly with the console line, so rewording one in the reader means
// changing it here too.
constexpr const char* header = "file ends inside its header";
constexpr const char* pastEnd = "pixel data lies past the end of the file";
constexpr const char* compressed = "compressed pictures are not read";
constexpr const char* depth = "only 8, 24 and 32 bits per pixel are read";
constexpr const char* notPositive = "width or height is zero or negative";
constexpr const char* tooLarge = "picture is too large";

// Some cases also fix the order of the checks: a width of 1025 makes the 8 x 8 data too short as
// well, yet the size must be the reason given. Height 0x80000000 has no positive counterpart in 32
// bits and counts as not positive. Offset 0xffffffff plus 192 bytes of pixels would wrap to 191 in
// 32-bit sums, and must still be refused.
const std::vector<RefuseCase>& refuseCases() {
    // Empty options give 24 bits, so the 8 x 8 file has 54 + 192 = 246 bytes. An offset of 55
    // leaves 191 of the 192 needed, the smallest overrun.
    static const std::vector<RefuseCase> cases = {
        {"empty file", pattern(8, 8), {}, [](Bytes& f) { f.clear(); }, header},
        {"header cut at 53 bytes", pattern(8, 8), {}, [](Bytes& f) { f.resize(53); }, header},
        {"24-bit pixel data one byte short", pattern(8, 8), {}, [](Bytes& f) { f.pop_back(); }, pastEnd},
        {"8-bit file that ends after its colour table", pattern(8, 8), {8, false, 0},
         [](Bytes& f) { f.resize(1078); }, pastEnd},
        {"top-down pixel data short by one row", pattern(8, 8), {24, true, 0},
         [](Bytes& f) { f.resize(f.size() - 24); }, pastEnd},
        {"RLE8 compressed", pattern(8, 8), {8, false, 0}, [](Bytes& f) { set32(f, 30, 1); }, compressed},
        {"32 bits with bit fields", pattern(8, 8), {32, false, 0}, [](Bytes& f) { set32(f, 30, 3); }, compressed},
        {"16 bits per pixel", pattern(8, 8), {}, [](Bytes& f) { set16(f, 28, 16); }, depth},
        {"1 bit per pixel", pattern(8, 8), {}, [](Bytes& f) { set16(f, 28, 1); }, depth},
        {"4 bits per pixel", pattern(8, 8), {8, false, 0}, [](Bytes& f) { set16(f, 28, 4); }, depth},
        {"0 bits per pixel", pattern(8, 8), {}, [](Bytes& f) { set16(f, 28, 0); }, depth},
        {"zero width", pattern(8, 8), {}, [](Bytes& f) { set32(f, 18, 0); }, notPositive},
        {"negative width", pattern(8, 8), {}, [](Bytes& f) { set32(f, 18, std::uint32_t(-8)); }, notPositive},
        {"zero height", pattern(8, 8), {}, [](Bytes& f) { set32(f, 22, 0); }, notPositive},
        {"most negative height", pattern(8, 8), {}, [](Bytes& f) { set32(f, 22, 0x80000000u); }, notPositive},
        {"width 1025", pattern(8, 8), {}, [](Bytes& f) { set32(f, 18, 1025); }, tooLarge},
        {"height 1025", pattern(8, 8), {}, [](Bytes& f) { set32(f, 22, 1025); }, tooLarge},
        {"top-down height -1025", pattern(8, 8), {}, [](Bytes& f) { set32(f, 22, std::uint32_t(-1025)); }, tooLarge},
        {"huge width and height", pattern(8, 8), {32, false, 0},
         [](Bytes& f) { set32(f, 18, 0x7fffffff), set32(f, 22, 0x7fffffff); }, tooLarge},
        {"pixel offset one past the end", pattern(8, 8), {}, [](Bytes& f) { set32(f, 10, std::uint32_t(f.size() + 1)); },
         pastEnd},
        {"pixel offset at the very end", pattern(8, 8), {}, [](Bytes& f) { set32(f, 10, std::uint32_t(f.size())); },
         pastEnd},
        {"pixel offset 4 GB", pattern(8, 8), {}, [](Bytes& f) { set32(f, 10, 0xffffffffu); }, pastEnd},
        {"pixel offset one byte too far", pattern(8, 8), {}, [](Bytes& f) { set32(f, 10, 55); }, pastEnd},
    };
    return cases;
}

TEST(TextureReaderTest, RefusesBadFilesWithOneLine) {
    TempDir dir;
    int index = 0;
    for (const RefuseCase& c : refuseCases()) {
        SCOPED_TRACE(c.what);
        Bytes file = encodeBMP(c.picture, c.options);
        c.edit(file);
        const std::string path = dir.file("bad" + std::to_string(index++) + ".bmp");
        ASSERT_TRUE(writeFileBytes(path, file));

        const ReadResult r = read(path);
        // Comparing the whole output also rules out a second line.
        EXPECT_EQ(r.console, "[ERROR] Bad texture file: " + path + ": " + c.reason + "\n");
        // A refused file must leave an empty image of size 0 x 0, with no half-read pixels.
        EXPECT_TRUE(r.image.pixels.empty());
        EXPECT_EQ(r.image.width, 0);
        EXPECT_EQ(r.image.height, 0);
    }
}

TEST(TextureReaderTest, MissingFilePrintsExactlyOneLine) {
    TempDir dir;
    // A missing file in an existing folder, one in missing folders, and a path relative to the
    // working directory must all give the same message.
    const std::string paths[] = {dir.file("absent.bmp"), dir.file("no/such/folder/top.bmp"),
                                 "img/this_folder_does_not_exist/top.bmp"};
    for (const std::string& path : paths) {
        const ReadResult r = read(path);
        EXPECT_EQ(r.console, "[ERROR] File not found: " + path + "\n");
        EXPECT_TRUE(r.image.pixels.empty());
        EXPECT_EQ(r.image.width, 0);
        EXPECT_EQ(r.image.height, 0);
    }
}

// The reason is left open here: the test asks for the error prefix, the folder's path and a single
// line.
TEST(TextureReaderTest, FolderInPlaceOfAFileIsRefusedWithOneLine) {
    TempDir dir;
    const ReadResult r = read(dir.path());
    const std::string start = "[ERROR] ";
    EXPECT_EQ(r.console.compare(0, start.size(), start), 0) << r.console;
    EXPECT_NE(r.console.find(dir.path()), std::string::npos) << r.console;
    // The first newline must be the last character. An empty console would pass this line, as both
    // sides become npos, but it fails the prefix check above.
    EXPECT_EQ(r.console.find('\n'), r.console.size() - 1) << r.console;
    EXPECT_TRUE(r.image.pixels.empty());
    EXPECT_EQ(r.image.width, 0);
}

} // namespace

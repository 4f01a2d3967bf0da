// The texture reader against small bitmap files written on the spot: what it
// decodes, byte for byte, and the one console line for each file it refuses.
#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "block/bmp_encoder.h"
#include "expected_pixels.h"
#include "block/texture_reader.h"
#include "support/bytes.h"
#include "support/fifo.h"
#include "support/image_magick.h"
#include "support/run_length_file.h"
#include "support/temp_dir.h"

namespace {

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
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rgba.insert(p.rgba.end(),
                          {std::uint8_t(x * 29 + y * 3 + 1), std::uint8_t(y * 31 + (x >> 8) * 7 + 2),
                           std::uint8_t(x ^ (y << 4)), std::uint8_t(variedAlpha ? x * 37 + y * 11 : 200)});
    return p;
}

struct ReadResult {
    RawImage image;
    std::string console;
};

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
    BMPOptions options;
    Edit edit;
};

const std::vector<DecodeCase>& decodeCases() {
    static const std::vector<DecodeCase> cases = {
        {"24 bits, 8 x 8, rows of 24 bytes with no padding",
         pattern(8, 8),
         {24, false, 0},
         [](Bytes& f, Bytes& e) {
             setBytes(f, 54, {0x10, 0x20, 0x30});     // stored blue, green, red
             setBytes(e, 0, {0x30, 0x20, 0x10, 255}); // out red, green, blue
             setBytes(f, 54 + 7 * 3, {1, 2, 3});      // last pixel of the bottom row
             setBytes(e, 7 * 4, {3, 2, 1, 255});
             setBytes(f, 54 + 24, {4, 5, 6}); // second row starts 24 bytes on
             setBytes(e, 8 * 4, {6, 5, 4, 255});
         }},
        {"24 bits, 3 wide: rows of 12 bytes, padding skipped",
         pattern(3, 4),
         {24, false, 0},
         [](Bytes& f, Bytes& e) {
             for (std::size_t row = 0; row < 4; ++row)
                 setBytes(f, 54 + row * 12 + 9, {0xAB, 0xAB, 0xAB});
             setBytes(f, 54 + 12, {7, 8, 9});
             setBytes(e, 3 * 4, {9, 8, 7, 255});
         }},
        {"32 bits keep their own alpha",
         pattern(8, 8, true),
         {32, false, 0},
         [](Bytes& f, Bytes& e) {
             setBytes(f, 54, {1, 2, 3, 4});
             setBytes(e, 0, {3, 2, 1, 4});
             setBytes(f, 54 + 4, {9, 9, 9, 0});
             setBytes(e, 4, {9, 9, 9, 0});
         }},
        {"8 bits, 8 x 8, colours from the table at offset 54",
         pattern(8, 8),
         {8, false, 0},
         [](Bytes& f, Bytes& e) {
             setBytes(f, 54 + 200 * 4, {0x11, 0x22, 0x33, 0x44}); // entry 200: blue, green, red, reserved
             f.at(1078) = 200;
             setBytes(e, 0, {0x33, 0x22, 0x11, 255});
         }},
        {"8 bits, 5 wide: rows of 8 bytes, padding skipped",
         pattern(5, 3),
         {8, false, 0},
         [](Bytes& f, Bytes&) {
             setBytes(f, 54 + 0xEE * 4, {1, 1, 1, 0});
             for (std::size_t row = 0; row < 3; ++row)
                 setBytes(f, 1078 + row * 8 + 5, {0xEE, 0xEE, 0xEE});
         }},
        {"8 bits, pixel data offset past 1078 is honoured",
         pattern(8, 8),
         {8, false, 100},
         [](Bytes& f, Bytes&) {
             ASSERT_EQ(get32(f, 10), 1178u);
             setBytes(f, 54 + 0xEE * 4, {1, 1, 1, 0});
             std::fill(f.begin() + 1078, f.begin() + 1178, std::uint8_t(0xEE));
         }},
        {"24 bits, pixel data offset past 54 is honoured",
         pattern(8, 8),
         {24, false, 16},
         [](Bytes& f, Bytes&) {
             ASSERT_EQ(get32(f, 10), 70u);
             std::fill(f.begin() + 54, f.begin() + 70, std::uint8_t(0x5A));
         }},
        {"top-down 24 bits come back bottom row first",
         pattern(8, 8),
         {24, true, 0},
         [](Bytes& f, Bytes& e) {
             ASSERT_EQ(std::int32_t(get32(f, 22)), -8);
             setBytes(f, 54, {0x10, 0x20, 0x30}); // first stored row: the top row
             setBytes(e, 7 * 8 * 4, {0x30, 0x20, 0x10, 255});
         }},
        {"top-down 8 bits, 5 wide", pattern(5, 3), {8, true, 0}, nullptr},
        {"top-down 32 bits", pattern(8, 8, true), {32, true, 0}, nullptr},
        {"the widest picture read: 1024 x 1", pattern(1024, 1), {24, false, 0}, nullptr},
        {"the tallest picture read: 1 x 1024, top-down", pattern(1, 1024), {24, true, 0}, nullptr},
        {"signature is not checked",
         pattern(8, 8),
         {24, false, 0},
         [](Bytes& f, Bytes&) {
             setBytes(f, 0, {'X', 'Y'});
         }},
        {"a 124-byte header on 24 bits: pixels where the offset says",
         pattern(8, 8),
         {24, false, 0},
         [](Bytes& f, Bytes&) { put32(f, 14, 124); }},
        {"8 bits with a 124-byte header: the colour table follows it",
         pattern(8, 8),
         {8, false, 84},
         [](Bytes& f, Bytes&) {
             // Grow the 40-byte header to 124 bytes: the table moves 84 bytes on,
             // into the gap before the pixels.
             put32(f, 14, 124);
             std::copy_backward(f.begin() + 54, f.begin() + 1078, f.begin() + 1162);
             std::fill(f.begin() + 54, f.begin() + 138, std::uint8_t(0x77));
         }},
        {"8 bits, a table of 3 colours as the header counts them",
         pattern(2, 2),
         {8, false, 0},
         [](Bytes& f, Bytes& e) {
             put32(f, 46, 3);
             setBytes(f, 1078, {0, 3}), setBytes(f, 1082, {2, 1}); // index 3 lies past the table
             auto colour = [&f](std::size_t index) {
                 return Bytes{f.at(56 + 4 * index), f.at(55 + 4 * index), f.at(54 + 4 * index), 255};
             };
             e.clear();
             for (const Bytes& p : {colour(0), Bytes{0, 0, 0, 255}, colour(2), colour(1)})
                 e.insert(e.end(), p.begin(), p.end());
         }},
        {"16 bits top-down with 5-6-5 bit fields",
         pattern(2, 2),
         {24, false, 0},
         [](Bytes& f, Bytes& e) {
             // A 40-byte header, the three masks after it, then two rows of two pixels.
             f.assign(54 + 12 + 8, 0);
             setBytes(f, 0, {'B', 'M'});
             put32(f, 10, 66), put32(f, 14, 40), put32(f, 18, 2), put32(f, 22, std::uint32_t(-2));
             put16(f, 26, 1), put16(f, 28, 16), put32(f, 30, 3);
             put32(f, 54, 0xf800), put32(f, 58, 0x07e0), put32(f, 62, 0x001f);
             setBytes(f, 66, {0x1f, 0x00, 0xe0, 0x07}); // top row: blue, green
             setBytes(f, 70, {0x00, 0xf8, 0x41, 0x08}); // bottom row: red, (1, 2, 1) of (31, 63, 31)
             e = {255, 0, 0, 255, 8, 8, 8, 255, 0, 0, 255, 255, 0, 255, 0, 255};
         }},
        {"bytes after the pixel data are ignored",
         pattern(8, 8),
         {32, false, 0},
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
        Bytes expected = pixelsReadBack(c.picture, c.options.bitsPerPixel);
        if (c.edit)
            c.edit(file, expected);
        const std::string path = dir.file("case" + std::to_string(index++) + ".bmp");
        ASSERT_TRUE(writeFileBytes(path, file));

        const ReadResult r = read(path);
        EXPECT_EQ(r.console, "");
        EXPECT_EQ(r.image.width, c.picture.width);
        EXPECT_EQ(r.image.height, c.picture.height);
        ASSERT_EQ(r.image.pixels.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); i += 4) {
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
    std::function<void(Bytes&)> edit;
    const char* reason;
};

constexpr const char* header = "file ends inside its header";
constexpr const char* pastEnd = "pixel data lies past the end of the file";
constexpr const char* compressed = "compressed pictures are not read";
constexpr const char* runLengthDepth =
    "run-length encoding of another depth (RLE8 is for 8 bits per pixel, RLE4 for 4)";
constexpr const char* masksMissing = "bit-field masks are missing";
constexpr const char* badMasks = "bit-field masks are not runs of bits within a pixel";
constexpr const char* depth = "only 1, 4, 8, 16, 24 and 32 bits per pixel are read";
constexpr const char* unknownHeader = "information header of unknown size (12, 40, 52, 56, 108 and 124 bytes are read)";
constexpr const char* tablePastEnd = "colour table lies past the end of the file";
constexpr const char* notPositive = "width or height is zero or negative";
constexpr const char* tooLarge = "picture is too large";

const std::vector<RefuseCase>& refuseCases() {
    static const std::vector<RefuseCase> cases = {
        {"empty file", pattern(8, 8), {}, [](Bytes& f) { f.clear(); }, header},
        {"header cut at 53 bytes", pattern(8, 8), {}, [](Bytes& f) { f.resize(53); }, header},
        {"24-bit pixel data one byte short", pattern(8, 8), {}, [](Bytes& f) { f.pop_back(); }, pastEnd},
        {"8-bit file that ends after its colour table",
         pattern(8, 8),
         {8, false, 0},
         [](Bytes& f) { f.resize(1078); },
         pastEnd},
        {"top-down pixel data short by one row",
         pattern(8, 8),
         {24, true, 0},
         [](Bytes& f) { f.resize(f.size() - 24); },
         pastEnd},
        {"RLE8 on 24 bits", pattern(8, 8), {24, false, 0}, [](Bytes& f) { put32(f, 30, 1); }, runLengthDepth},
        {"RLE4 on 8 bits", pattern(8, 8), {8, false, 0}, [](Bytes& f) { put32(f, 30, 2); }, runLengthDepth},
        {"RLE8 cut inside a run",
         pattern(8, 8),
         {},
         [](Bytes& f) {
             f = runLengthBMP(8, 8, 8, {8, 1, 0, 0, 8});
         },
         "run-length codes are cut off by the end of the file"},
        {"RLE4 without its end code",
         pattern(8, 8),
         {},
         [](Bytes& f) {
             f = runLengthBMP(4, 8, 2, {8, 0x12, 0, 0, 8, 0x34, 0, 0});
         },
         "run-length codes end without the end-of-picture code"},
        {"RLE8 with a run past its row",
         pattern(8, 8),
         {},
         [](Bytes& f) {
             f = runLengthBMP(8, 8, 8, {9, 1, 0, 1});
         },
         "a run goes past the end of its row"},
        {"JPEG inside", pattern(8, 8), {24, false, 0}, [](Bytes& f) { put32(f, 30, 4); }, compressed},
        {"PNG inside", pattern(8, 8), {24, false, 0}, [](Bytes& f) { put32(f, 30, 5); }, compressed},
        {"bit fields with no room for the masks before the pixels",
         pattern(8, 8),
         {32, false, 0},
         [](Bytes& f) { put32(f, 30, 3); },
         masksMissing},
        {"bit fields on 8 bits",
         pattern(8, 8),
         {8, false, 0},
         [](Bytes& f) { put32(f, 30, 3); },
         "bit fields on a picture with a colour table"},
        {"a mask with a gap",
         pattern(8, 8),
         {32, false, 16},
         [](Bytes& f) { put32(f, 30, 3), put32(f, 54, 0xff00ff), put32(f, 58, 0xff00), put32(f, 62, 0xff); },
         badMasks},
        {"a 16-bit mask past the pixel's bits",
         pattern(8, 8),
         {32, false, 16},
         [](Bytes& f) {
             put16(f, 28, 16), put32(f, 30, 3), put32(f, 54, 0x1f0000), put32(f, 58, 0x07e0), put32(f, 62, 0x1f);
         },
         badMasks},
        {"2 bits per pixel", pattern(8, 8), {}, [](Bytes& f) { put16(f, 28, 2); }, depth},
        {"64 bits per pixel", pattern(8, 8), {}, [](Bytes& f) { put16(f, 28, 64); }, depth},
        {"information header of 64 bytes", pattern(8, 8), {}, [](Bytes& f) { put32(f, 14, 64); }, unknownHeader},
        {"information header of 0 bytes", pattern(8, 8), {}, [](Bytes& f) { put32(f, 14, 0); }, unknownHeader},
        {"file ends inside a 124-byte header", pattern(2, 2), {}, [](Bytes& f) { put32(f, 14, 124); }, header},
        {"8 bits cut inside the colour table",
         pattern(8, 8),
         {8, false, 0},
         [](Bytes& f) { f.resize(600); },
         tablePastEnd},
        {"0 bits per pixel", pattern(8, 8), {}, [](Bytes& f) { put16(f, 28, 0); }, depth},
        {"zero width", pattern(8, 8), {}, [](Bytes& f) { put32(f, 18, 0); }, notPositive},
        {"negative width", pattern(8, 8), {}, [](Bytes& f) { put32(f, 18, std::uint32_t(-8)); }, notPositive},
        {"zero height", pattern(8, 8), {}, [](Bytes& f) { put32(f, 22, 0); }, notPositive},
        {"most negative height", pattern(8, 8), {}, [](Bytes& f) { put32(f, 22, 0x80000000u); }, notPositive},
        {"width 1025", pattern(8, 8), {}, [](Bytes& f) { put32(f, 18, 1025); }, tooLarge},
        {"height 1025", pattern(8, 8), {}, [](Bytes& f) { put32(f, 22, 1025); }, tooLarge},
        {"top-down height -1025", pattern(8, 8), {}, [](Bytes& f) { put32(f, 22, std::uint32_t(-1025)); }, tooLarge},
        {"huge width and height",
         pattern(8, 8),
         {32, false, 0},
         [](Bytes& f) { put32(f, 18, 0x7fffffff), put32(f, 22, 0x7fffffff); },
         tooLarge},
        {"pixel offset one past the end",
         pattern(8, 8),
         {},
         [](Bytes& f) { put32(f, 10, std::uint32_t(f.size() + 1)); },
         pastEnd},
        {"pixel offset at the very end",
         pattern(8, 8),
         {},
         [](Bytes& f) { put32(f, 10, std::uint32_t(f.size())); },
         pastEnd},
        {"pixel offset 4 GB", pattern(8, 8), {}, [](Bytes& f) { put32(f, 10, 0xffffffffu); }, pastEnd},
        {"pixel offset one byte too far", pattern(8, 8), {}, [](Bytes& f) { put32(f, 10, 55); }, pastEnd},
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
        EXPECT_EQ(r.console, "[ERROR] Bad texture file: " + path + ": " + c.reason + "\n");
        EXPECT_TRUE(r.image.pixels.empty());
        EXPECT_EQ(r.image.width, 0);
        EXPECT_EQ(r.image.height, 0);
    }
}

TEST(TextureReaderTest, MissingFilePrintsExactlyOneLine) {
    TempDir dir;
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

// A FIFO must not hold the game up: opening one for reading waits for a writer.
TEST(TextureReaderTest, FolderOrFifoInPlaceOfAFileIsRefusedWithOneLine) {
    TempDir dir;
    const std::string folder = dir.file("top.bmp"), fifo = dir.file("side.bmp");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    ASSERT_TRUE(makeFifo(fifo));
    for (const std::string& path : {folder, fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        ReadResult r;
        EXPECT_TRUE(returnsWithoutAWriter(path, [&] { r = read(path); })) << "the reader waited for a writer";
        EXPECT_EQ(r.console, "[ERROR] Bad texture file: " + path + ": not a file\n");
        EXPECT_TRUE(r.image.pixels.empty());
        EXPECT_EQ(r.image.width, 0);
    }
}

// ---- files ImageMagick writes, decoded as ImageMagick itself reads them ----

// A source picture, rows top row first, and the options of ImageMagick's
// writer worth trying on it. ("-type Palette", "-type Bilevel" and
// "-colors" for fewer colours than the picture has take seconds each: the
// pictures of few colours get their tables without asking.)
struct Source {
    const char* name;
    int width, height;
    std::function<std::uint32_t(int x, int y)> rgba; // 0xRRGGBBAA
    std::vector<std::string> options;
};

const std::vector<Source>& sources() {
    static const std::vector<Source> list = {
        // Every pixel its own colour: true colour, 16-bit, or a full 8-bit table.
        {"colours",
         9,
         5,
         [](int x, int y) {
             return std::uint32_t(x * 27 + 5) << 24 | std::uint32_t(y * 50 + x) << 16 | std::uint32_t(x * y * 6) << 8 |
                    255;
         },
         {"", "-type TrueColor", "-type Grayscale", "+dither -colors 256", "+dither -colors 256 -compress None",
          "-define bmp:subtype=RGB565", "-define bmp:subtype=RGB555"}},
        // Alpha from clear to opaque across the picture.
        {"translucent",
         9,
         5,
         [](int x, int y) {
             return std::uint32_t(200 - x * 20) << 24 | std::uint32_t(y * 60) << 16 | 0x8000u | std::uint32_t(x * 31);
         },
         {"", "-type TrueColorAlpha", "-type TrueColor", "-define bmp:subtype=ARGB4444",
          "-define bmp:subtype=ARGB1555"}},
        // Five colours: a 4-bit table.
        {"five colours",
         7,
         4,
         [](int x, int y) {
             const std::uint32_t colours[] = {0xff0000ff, 0x00ff00ff, 0x0000ffff, 0xffff00ff, 0x402010ff};
             return colours[(x + 2 * y) % 5];
         },
         {"", "-compress RLE", "-compress None", "-type TrueColor"}},
        // Two colours, rows wider than 32 pixels: a 1-bit table with padded rows.
        {"two colours",
         37,
         3,
         [](int x, int y) { return (x * 7 + y) % 3 == 0 ? 0xffffffffu : 0x102030ffu; },
         {"", "-type TrueColor"}},
        {"greys",
         6,
         6,
         [](int x, int y) { return std::uint32_t(x * 40 + y * 7) * 0x01010100u | 255; },
         {"", "-type Grayscale"}},
    };
    return list;
}

// What ImageMagick wrote, from the headers: for the summary of what was covered.
struct Kind {
    std::uint32_t headerSize, bits, compression;
    bool operator<(const Kind& o) const {
        return std::tie(headerSize, bits, compression) < std::tie(o.headerSize, o.bits, o.compression);
    }
};

// Rows top row first, as ImageMagick dumps them, from rows bottom row first.
Bytes topRowFirst(const RawImage& image) {
    Bytes out;
    for (int r = image.height - 1; r >= 0; --r)
        out.insert(out.end(), image.pixels.begin() + long(r) * image.width * 4,
                   image.pixels.begin() + long(r + 1) * image.width * 4);
    return out;
}

// The width in bits of each of red, green, blue and alpha, where the file
// gives them in masks; 0 where it does not.
std::array<int, 4> maskWidths(const Bytes& file, const Kind& kind) {
    std::array<int, 4> widths{};
    if (kind.compression == 3 && kind.headerSize >= 52 && file.size() >= 70)
        for (std::size_t k = 0; k < (kind.headerSize >= 56 ? 4u : 3u); ++k)
            for (std::uint32_t mask = get32(file, 54 + 4 * k); mask != 0; mask >>= 1)
                widths[k] += int(mask & 1);
    return widths;
}

// The decoded pixels are ImageMagick's, exactly, except in channels of 1 to
// 4 bits: ImageMagick shifts those up (an opaque 1-bit alpha reads as 128,
// a 4-bit 15 as 240) where the reader repeats the bits to fill the byte
// (255 for both, as for every width); there the stored bits must agree.
void expectSamePixels(const Bytes& decoded, const Bytes& expected, const std::array<int, 4>& widths) {
    ASSERT_EQ(decoded.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int w = widths[i % 4];
        std::uint32_t wanted = expected[i];
        if (w > 0 && w < 5) {
            const std::uint32_t bits = wanted >> (8 - w);
            wanted = 0;
            for (int filled = 0; filled < 8; filled += w)
                wanted = wanted << w | bits;
            wanted >>= (8 / w * w + (8 % w ? w : 0)) - 8;
        }
        ASSERT_EQ(decoded[i], wanted) << "byte " << i % 4 << " of pixel " << i / 4
                                      << " (top row first); ImageMagick reads " << int(expected[i]);
    }
}

// Checks one file: the reader either gives ImageMagick's pixels, or refuses
// a file whose bit-field masks ImageMagick left out, with its line. Returns
// what the headers say the file is.
Kind checkAgainstImageMagick(const std::string& path, const Bytes& imageMagickReads) {
    const std::string text = readFile(path);
    const Bytes file(text.begin(), text.end());
    EXPECT_GE(file.size(), 30u);
    if (file.size() < 30)
        return {};
    const std::uint32_t size = get32(file, 14);
    const Kind kind{size, size == 12 ? std::uint32_t(file[24]) : std::uint32_t(file[28]),
                    size == 12 ? 0 : get32(file, 30)};
    const ReadResult r = read(path);
    if (kind.compression == 3 && size == 40 && get32(file, 10) < 66) {
        EXPECT_EQ(r.console, "[ERROR] Bad texture file: " + path + ": bit-field masks are missing\n");
        EXPECT_TRUE(r.image.pixels.empty());
    } else {
        EXPECT_EQ(r.console, "");
        EXPECT_FALSE(imageMagickReads.empty()) << "ImageMagick cannot read it back";
        expectSamePixels(topRowFirst(r.image), imageMagickReads, maskWidths(file, kind));
    }
    return kind;
}

Bytes rgbaOf(const Source& source) {
    Bytes rgba;
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const std::uint32_t p = source.rgba(x, y);
            rgba.insert(rgba.end(),
                        {std::uint8_t(p >> 24), std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
        }
    return rgba;
}

TEST(TextureReaderTest, ReadsWhatImageMagickWritesAsImageMagickReadsIt) {
    TempDir dir;
    std::vector<std::string> files, whats;
    for (const Source& source : sources()) {
        std::string stem = source.name;
        std::replace(stem.begin(), stem.end(), ' ', '_');
        const std::string png = dir.file(stem + ".png");
        ASSERT_TRUE(imageMagickSource(png, source.width, source.height, rgbaOf(source)));
        std::vector<ImageMagickVariant> variants;
        for (const char* version : {"BMP2", "BMP3", "BMP"})
            for (const std::string& options : source.options) {
                files.push_back(dir.file(stem + "_" + std::to_string(files.size()) + ".bmp"));
                whats.push_back(std::string(source.name) + ", " + version + " " + options);
                variants.push_back({options, std::string(version) + ":" + files.back()});
            }
        ASSERT_TRUE(imageMagickVariants(png, variants)) << source.name;
    }
    const std::vector<Bytes> imageMagickReads = imageMagickPixels(files);

    std::set<Kind> kinds;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(whats[i]);
        kinds.insert(checkAgainstImageMagick(files[i], imageMagickReads[i]));
    }
    // ImageMagick's variants reached every header and depth the reader is for.
    std::set<std::uint32_t> headers, depths, compressions;
    bool alphaMasks = false;
    for (const Kind& k : kinds) {
        headers.insert(k.headerSize), depths.insert(k.bits), compressions.insert(k.compression);
        alphaMasks = alphaMasks || (k.headerSize == 124 && k.compression == 3 && k.bits == 32);
    }
    EXPECT_EQ(headers, (std::set<std::uint32_t>{12, 40, 108, 124}));
    EXPECT_EQ(depths, (std::set<std::uint32_t>{1, 4, 8, 16, 24, 32}));
    EXPECT_EQ(compressions, (std::set<std::uint32_t>{0, 1, 3})); // RLE8 too: ImageMagick writes no RLE4
    EXPECT_TRUE(alphaMasks);
}

// Run-length-encoded files with the codes ImageMagick's writer does not use
// (RLE4, deltas, early ends of lines and of the picture, pixels one by one),
// read as ImageMagick reads them: also where the codes pass pixels over.
TEST(TextureReaderTest, ReadsEveryRunLengthCodeAsImageMagickDoes) {
    const struct {
        const char* what;
        int bits, width, height;
        Bytes codes;
    } cases[] = {
        {"RLE8: runs, one by one, delta, early ends",
         8,
         5,
         4,
         {2, 7, 0,  3,  1,  2,  3, 0,   0, 0, // row 0: 7 7 1 2 3, end of line
          1, 9, 0,  2,  2,  1,  2, 4,   0, 0, // row 1: 9, then 2 right and 1 on
          0, 4, 10, 11, 12, 13, 1, 200, 0, 0, // row 3 at x 0: four one by one, index 200
          0, 1}},
        {"RLE8 ending early, width 6", 8, 6, 3, {6, 5, 0, 0, 3, 6, 0, 1}},
        {"RLE4: runs, one by one, delta, early ends",
         4,
         7,
         4,
         {3, 0x12, 0,    3,    0x45, 0x60, 0, 0,    // row 0: 1 2 1 4 5 6
          0, 2,    3,    1,    2,    0xAB, 0, 0,    // 3 right and 1 on, A B
          0, 5,    0xCD, 0xEF, 0x70, 0,    3, 0x3C, // row 3: C D E F 7 (padded), 3 C, and a 3 in the row's padding
          0, 1}},
    };
    TempDir dir;
    std::vector<std::string> files;
    for (const auto& c : cases) {
        files.push_back(dir.file("rle" + std::to_string(files.size()) + ".bmp"));
        // Bytes after the end code are ignored; ImageMagick refuses a file that ends right at it.
        Bytes codes = c.codes;
        codes.insert(codes.end(), 4, 0xEE);
        ASSERT_TRUE(writeFileBytes(files.back(), runLengthBMP(c.bits, c.width, c.height, codes)));
    }
    const std::vector<Bytes> imageMagickReads = imageMagickPixels(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const ReadResult r = read(files[i]);
        EXPECT_EQ(r.console, "");
        ASSERT_FALSE(imageMagickReads[i].empty()) << "ImageMagick cannot read it";
        expectSamePixels(topRowFirst(r.image), imageMagickReads[i], {});
    }
}

// The 52- and 56-byte headers (masks inside the header) that ImageMagick does
// not write: its 124-byte true-colour files with the header's size changed
// read the same, as ImageMagick reads the originals.
TEST(TextureReaderTest, ReadsMasksInsideShorterHeaders) {
    TempDir dir;
    const std::string png = dir.file("source.png");
    ASSERT_TRUE(imageMagickSource(png, sources()[1].width, sources()[1].height, rgbaOf(sources()[1])));
    const struct {
        const char* options;
        std::uint32_t headerSize;
    } cases[] = {{"-type TrueColorAlpha", 56},
                 {"-define bmp:subtype=RGB565", 52},
                 {"-define bmp:subtype=ARGB4444", 56}};
    std::vector<ImageMagickVariant> variants;
    std::vector<std::string> originals;
    for (const auto& c : cases) {
        originals.push_back(dir.file("original" + std::to_string(originals.size()) + ".bmp"));
        variants.push_back({c.options, "BMP:" + originals.back()});
    }
    ASSERT_TRUE(imageMagickVariants(png, variants));
    const std::vector<Bytes> imageMagickReads = imageMagickPixels(originals);

    for (std::size_t i = 0; i < originals.size(); ++i) {
        SCOPED_TRACE(cases[i].options);
        const std::string text = readFile(originals[i]);
        Bytes file(text.begin(), text.end());
        ASSERT_EQ(get32(file, 14), 124u);
        ASSERT_EQ(get32(file, 30), 3u);
        put32(file, 14, cases[i].headerSize);
        const std::string edited = dir.file("edited" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(writeFileBytes(edited, file));
        const ReadResult r = read(edited);
        EXPECT_EQ(r.console, "");
        Bytes expected = imageMagickReads[i];
        if (cases[i].headerSize == 52) // no alpha mask in a 52-byte header: opaque
            for (std::size_t k = 3; k < expected.size(); k += 4)
                expected[k] = 255;
        expectSamePixels(topRowFirst(r.image), expected, maskWidths(file, {cases[i].headerSize, 16, 3}));
    }
}

} // namespace

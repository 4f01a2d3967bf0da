// The run-length decoder shared by the texture reader and the map loader:
// every code, at both depths, and each broken string of codes it refuses.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/bmp_run_length.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A depth of 8 selects the RLE8 codes and any other value RLE4, so callers pass 8 or 4. With the
// default offset of 0 the codes begin at the first byte of the buffer.
BMPLayout layoutOf(int bits, int width, int height, std::uint32_t pixelOffset = 0) {
    BMPLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = std::uint32_t(bits);
    layout.compression = bits == 8 ? bmpRunLength8 : bmpRunLength4;
    layout.pixelOffset = pixelOffset;
    return layout;
}

// Stored rows of pixel indices, one digit or letter (hex) a pixel, each row
// as long as its uncompressed form: 4 pixels for 8 bits and widths 1 to 4,
// 8 pixels for 4 bits and widths 1 to 8.
Bytes packed(int bits, const std::vector<std::string>& rows) {
    Bytes out;
    // At 8 bits each character becomes a byte. At 4 bits two characters share one, the left pixel
    // in the high half: "12" becomes 0x12. Such rows need an even length, or the last digit(i + 1)
    // hands stoi an empty string and it throws.
    for (const std::string& row : rows)
        for (std::size_t i = 0; i < row.size(); i += bits == 8 ? 1 : 2) {
            const auto digit = [&](std::size_t at) { return std::uint8_t(std::stoi(row.substr(at, 1), nullptr, 16)); };
            out.push_back(bits == 8 ? digit(i) : std::uint8_t(digit(i) << 4 | digit(i + 1)));
        }
    return out;
}

struct Decoded {
    const char* what;
    int bits, width, height;
    Bytes codes;
    std::vector<std::string> rows; // stored order: the bottom row first
};

// A pair is a count and a value; a count of 0 escapes to end of line (0), end of picture (1),
// delta (2) or that many single pixels (3 and up). In the first delta case, {1, 1} sets pixel 0,
// then {0, 2, 2, 1} moves from pixel 1 to pixel 3 of the next row, where {1, 2} writes: "1000",
// "0002". After the end of line, {0, 2, 3, 0} moves 3 along in the same row, giving "0003".
const Decoded decodedCases[] = {
    {"runs, end of line, end of picture",
     8,
     4,
     3,
     {4, 7, 0, 0, 1, 1, 3, 2, 0, 0, 4, 9, 0, 0, 0, 1},
     {"7777", "1222", "9999"}},
    {"the last row's end of line may be left out", 8, 4, 2, {2, 3, 2, 4, 0, 0, 4, 5, 0, 1}, {"3344", "5555"}},
    {"pixels one by one, an odd count padded to a word",
     8,
     4,
     2,
     {0, 3, 5, 6, 7, 0xEE, 1, 8, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1},
     {"5678", "1234"}},
    {"end of line early: the rest of the row is index 0",
     8,
     4,
     3,
     {1, 5, 0, 0, 2, 6, 0, 0, 1, 7, 0, 1},
     {"5000", "6600", "7000"}},
    {"end of picture early: the rest is index 0, bytes after it ignored",
     8,
     4,
     2,
     {2, 3, 0, 1, 9, 9, 9},
     {"3300", "0000"}},
    {"delta: right and on, the pixels passed over index 0",
     8,
     4,
     3,
     {1, 1, 0, 2, 2, 1, 1, 2, 0, 0, 0, 2, 3, 0, 1, 3, 0, 1},
     {"1000", "0002", "0003"}},
    {"delta to the row's very end, then end of line", 8, 4, 2, {2, 1, 0, 2, 2, 0, 0, 0, 4, 8, 0, 1}, {"1100", "8888"}},
    {"width 3: a run may fill the row's padding",
     8,
     3,
     2,
     {4, 6, 0, 0, 0, 4, 1, 2, 3, 4, 0, 0, 0, 1},
     {"6666", "1234"}},
    {"RLE4 runs alternate the high and low nibble", 4, 8, 2, {5, 0x12, 0, 0, 8, 0xAB, 0, 1}, {"12121000", "ABABABAB"}},
    {"RLE4 one by one: 3 pixels in 2 bytes, no padding", 4, 8, 1, {0, 3, 0x45, 0x60, 2, 0x77, 0, 1}, {"45677000"}},
    {"RLE4 one by one: 5 pixels in 3 bytes, padded",
     4,
     8,
     1,
     {0, 5, 0x12, 0x34, 0x50, 0xEE, 1, 0xF0, 0, 1},
     {"12345F00"}},
    {"RLE4 one by one: 8 pixels in 4 bytes", 4, 8, 1, {0, 8, 0x12, 0x34, 0x56, 0x78, 0, 1}, {"12345678"}},
    {"RLE4 delta to an odd pixel", 4, 8, 2, {1, 0x90, 0, 2, 2, 1, 2, 0xCD, 0, 1}, {"90000000", "000CD000"}},
    {"RLE4 width 5: runs fill the padding", 4, 5, 1, {8, 0x3C, 0, 1}, {"3C3C3C3C"}},
};

TEST(RunLength, EveryCodeExpandsIntoTheStoredRows) {
    for (const Decoded& c : decodedCases) {
        SCOPED_TRACE(c.what);
        Bytes rows;
        // The codes' vector is exactly as long as they are: a read past them shows under ASan.
        EXPECT_EQ(expandBMPRunLength(layoutOf(c.bits, c.width, c.height), c.codes.data(), c.codes.size(), rows),
                  nullptr);
        // Whole rows are compared, padding included, so a missing or extra row fails as well as a
        // wrong index.
        EXPECT_EQ(rows, packed(c.bits, c.rows));
    }
}

TEST(RunLength, ByteValuesReachTheRowsWhole) {
    // Indices above 15 in RLE8, where the table above cannot spell them.
    const Bytes codes = {2, 0xFF, 1, 0x80, 1, 0xA5, 0, 1};
    Bytes rows;
    // The counts 2, 1 and 1 fill the row of 4 exactly, and the end-of-picture code may follow
    // without an end of line.
    EXPECT_EQ(expandBMPRunLength(layoutOf(8, 4, 1), codes.data(), codes.size(), rows), nullptr);
    EXPECT_EQ(rows, (Bytes{0xFF, 0xFF, 0x80, 0xA5}));
}

TEST(RunLength, CodesStartAtThePixelOffset) {
    const Bytes file = {0xAA, 0xBB, 0xCC, 4, 3, 0, 1};
    Bytes rows;
    // The size passed is that of the whole buffer, counted from its start and not from the offset.
    // Read from byte 0, the 0xAA would be a run of 170 pixels and be refused.
    EXPECT_EQ(expandBMPRunLength(layoutOf(8, 4, 1, 3), file.data(), file.size(), rows), nullptr);
    EXPECT_EQ(rows, (Bytes{3, 3, 3, 3}));
}

constexpr const char* pastRow = "a run goes past the end of its row";
constexpr const char* pastLastRow = "run-length codes go on past the last row";
constexpr const char* deltaOut = "a delta moves out of the picture";
constexpr const char* cutOff = "run-length codes are cut off by the end of the file";
// Differs from cutOff in where the bytes stop: here after a complete code, there in the middle of
// one.
constexpr const char* noEnd = "run-length codes end without the end-of-picture code";

struct Refused {
    const char* what;
    int bits, width, height;
    Bytes codes;
    const char* reason;
};

// Row limits count the padded width: at width 3 a run of 4 passes, as decodedCases shows, and a
// run of 5 is refused. In the first delta case the position is 1 after the run, and 1 + 4 = 5 lies
// outside a row of 4. After the last row even a delta of (0, 0) is refused, since the position is
// already outside the picture.
const Refused refusedCases[] = {
    {"a run one pixel past the row", 8, 4, 2, {5, 1, 0, 1}, pastRow},
    {"a run past the row after others", 8, 4, 2, {3, 1, 2, 1, 0, 1}, pastRow},
    {"pixels one by one past the row", 8, 4, 2, {2, 1, 0, 3, 1, 2, 3, 0, 0, 1}, pastRow},
    {"a run past the padded row of width 3", 8, 3, 1, {5, 1, 0, 1}, pastRow},
    {"RLE4: a run of 9 in a row of 8", 4, 8, 1, {9, 0x11, 0, 1}, pastRow},
    {"RLE4: 9 pixels one by one in a row of 8", 4, 8, 1, {0, 9, 1, 2, 3, 4, 5, 0, 0, 1}, pastRow},
    {"a run after the last row's end of line", 8, 4, 2, {4, 1, 0, 0, 4, 1, 0, 0, 1, 1, 0, 1}, pastLastRow},
    {"pixels one by one after the last row", 8, 4, 1, {0, 0, 0, 3, 1, 2, 3, 0, 0, 1}, pastLastRow},
    {"an end of line past the last row", 8, 4, 1, {0, 0, 0, 0, 0, 1}, pastLastRow},
    {"a delta past the row's end", 8, 4, 2, {1, 1, 0, 2, 4, 0, 0, 1}, deltaOut},
    {"a delta below the last row", 8, 4, 2, {0, 2, 0, 2, 0, 1}, deltaOut},
    {"a delta after the last row", 8, 4, 1, {0, 0, 0, 2, 0, 0, 0, 1}, deltaOut},
    {"RLE4: a delta past the row's end", 4, 8, 1, {0, 2, 9, 0, 0, 1}, deltaOut},
    {"no codes at all", 8, 4, 1, {}, noEnd},
    {"the codes stop after the last end of line", 8, 4, 2, {4, 1, 0, 0, 4, 2, 0, 0}, noEnd},
    {"cut inside a run", 8, 4, 1, {4}, cutOff},
    {"cut after an escape", 8, 4, 1, {0}, cutOff},
    {"cut inside a delta", 8, 4, 2, {0, 2, 1}, cutOff},
    {"cut inside pixels one by one", 8, 4, 1, {0, 4, 1, 2, 3}, cutOff},
    {"the padding byte missing", 8, 4, 1, {0, 3, 1, 2, 3}, cutOff},
    {"RLE4: the padding byte missing", 4, 8, 1, {0, 5, 0x12, 0x34, 0x50}, cutOff},
};

TEST(RunLength, BrokenCodesAreRefusedWithWhy) {
    for (const Refused& c : refusedCases) {
        SCOPED_TRACE(c.what);
        Bytes rows;
        const char* why = expandBMPRunLength(layoutOf(c.bits, c.width, c.height), c.codes.data(), c.codes.size(), rows);
        // Compares the text and not the pointers, and a null from a decoder that accepted the
        // codes is reported as a mismatch.
        EXPECT_STREQ(why, c.reason);
    }
    // Pixels that would start past the end of the file.
    const Bytes file = {4, 1, 0, 1};
    Bytes rows;
    // The offset of 5 lies beyond the 4 bytes of the buffer, although the codes themselves are
    // well formed.
    EXPECT_STREQ(expandBMPRunLength(layoutOf(8, 4, 1, 5), file.data(), file.size(), rows),
                 "pixel data lies past the end of the file");
}

} // namespace

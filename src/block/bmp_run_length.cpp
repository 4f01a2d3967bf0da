/*
 * Expands run-length codes into the same padded rows an uncompressed file would hold, so that one
 * row decoder serves both. A cursor of row and x moves over the output while `at` moves through
 * the codes. Each step is checked before it reads or writes, which keeps `at` within the file and
 * x within the row; the unsigned subtractions below depend on that.
 */
#include "block/bmp_run_length.h"

#include <cstdlib>

const char* expandBMPRunLength(const BMPLayout& layout, const std::uint8_t* data, std::size_t size,
                               std::vector<std::uint8_t>& rows) {
    const bool fourBits = layout.compression == bmpRunLength4;
    const std::size_t stride = bmpRowStride(layout);
    // Counts the padding too: at 8 bits a row 3 pixels wide has a stride of 4, so a run may cover
    // a fourth pixel without being refused.
    const std::size_t rowPixels = fourBits ? stride * 2 : stride;
    const std::size_t height = std::size_t(std::abs(std::int64_t(layout.height)));
    // Pixels that a delta, an early end of line or an early end of picture skips keep index 0.
    rows.assign(stride * height, 0);
    if (layout.pixelOffset > size)
        return "pixel data lies past the end of the file";

    std::size_t at = layout.pixelOffset, row = 0, x = 0;
    // The i-th pixel's index in a code's byte: RLE4 packs two, high nibble first.
    auto indexIn = [fourBits](std::uint8_t byte, std::size_t i) {
        // A run of 3 with value 0x12 therefore yields 1, 2, 1.
        return !fourBits ? byte : i % 2 == 0 ? std::uint8_t(byte >> 4) : std::uint8_t(byte & 0x0f);
    };
    // Stores the pixel under the cursor; RLE4 rows too keep the leftmost of
    // two pixels in the high nibble.
    auto put = [&](std::uint8_t index) {
        std::uint8_t* line = &rows[row * stride];
        if (!fourBits)
            line[x] = index;
        else if (x % 2 == 0)
            line[x / 2] = std::uint8_t((line[x / 2] & 0x0f) | index << 4);
        else
            line[x / 2] = std::uint8_t((line[x / 2] & 0xf0) | index);
    };
    // Checks that `count` pixels fit from the cursor on; the reason when not.
    auto refuseRun = [&](std::size_t count) -> const char* {
        // The row can equal height here, because an end of line after the last row is accepted;
        // only pixels or another end of line are then refused.
        if (row >= height)
            return "run-length codes go on past the last row";
        if (count > rowPixels - x)
            return "a run goes past the end of its row";
        return nullptr;
    };
    for (;;) {
        if (size - at < 2)
            return at == size ? "run-length codes end without the end-of-picture code"
                              : "run-length codes are cut off by the end of the file";
        const std::uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            if (const char* why = refuseRun(count))
                return why;
            for (std::size_t i = 0; i < count; ++i, ++x)
                put(indexIn(value, i));
            continue;
        }
        // A count of 0 makes the second byte a command: 0, 1 and 2 have meanings of their own, and
        // from 3 up it is a number of literal pixels.
        switch (value) {
        case 0: // end of line
            if (row >= height)
                return "run-length codes go on past the last row";
            ++row, x = 0;
            break;
        case 1: // end of the picture
            return nullptr;
        case 2: { // delta
            if (size - at < 2)
                return "run-length codes are cut off by the end of the file";
            const std::size_t right = data[at], on = data[at + 1];
            at += 2;
            // A delta keeps the column and adds to it, unlike end of line, which resets x. It must
            // land on an existing row, even if no pixel follows.
            if (right > rowPixels - x || row + on >= height)
                return "a delta moves out of the picture";
            x += right, row += on;
            break;
        }
        default: { // pixels one by one
            const std::size_t bytes = fourBits ? (value + 1u) / 2 : value;
            // Literal pixels are padded to an even number of bytes: 5 pixels take 3 bytes in RLE4,
            // stored as 4. The padding must be present in the file and is stepped over, or the
            // next code would be read one byte early.
            const std::size_t padded = bytes + bytes % 2;
            if (size - at < padded)
                return "run-length codes are cut off by the end of the file";
            if (const char* why = refuseRun(value))
                return why;
            for (std::size_t i = 0; i < value; ++i, ++x)
                put(indexIn(data[at + (fourBits ? i / 2 : i)], i));
            at += padded;
        }
        }
    }
}

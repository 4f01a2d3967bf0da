/*
 * Turns the headers of a bitmap into a BMPLayout and then its stored rows into RGBA bytes. The
 * calls build on each other: readBMPLayout validates and fills the layout, findBMPRows uses it to
 * bound the pixel data or have it expanded, and decodeBMPRow converts one row without checking
 * bounds again. Failures come back as a fixed text, null meaning success, and the caller has to
 * check the picture's sizes between the first two steps.
 */
#include "block/bmp_header.h"

#include "block/bmp_run_length.h"

namespace {

constexpr std::size_t fileHeaderSize = 14;

// Zero passes, as a channel the file does not store. Otherwise the mask is shifted down to bit 0,
// and adding 1 must carry past all its bits: 0x7c00 becomes 0x1f and 0x1f & 0x20 is 0, while 5 & 6
// leaves 4 and is refused.
bool isRunOfBits(std::uint32_t mask) {
    if (mask == 0)
        return true;
    while ((mask & 1) == 0)
        mask >>= 1;
    return (mask & (mask + 1)) == 0;
}

// The channel that `mask` selects from `pixel`, as 8 bits: fewer bits are
// repeated to fill them (5-bit 31 and 4-bit 15 are 255), more are cut to
// their highest 8.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask) {
    // The mask must not be zero, or this search would never meet a set bit; decodeBMPRow tests for
    // that.
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    int bits = 0;
    while (bits < 32 && ((mask >> shift >> bits) & 1) != 0)
        ++bits;
    const std::uint64_t value = (pixel & mask) >> shift;
    std::uint64_t out = value;
    int filled = bits;
    // A 5-bit 16 becomes 16 << 5 | 16 = 528 with 10 bits filled, and dropping the lowest 2 gives
    // 132.
    while (filled < 8) {
        out = out << bits | value;
        filled += bits;
    }
    return std::uint8_t(out >> (filled - 8));
}

} // namespace

const char* readBMPLayout(const std::uint8_t* data, std::size_t size, BMPLayout& layout) {
    // The 4 extra bytes are the information header's own size, which is read before the rest can
    // be bounded.
    if (size < fileHeaderSize + 4)
        return "file ends inside its header";
    layout = BMPLayout{};
    layout.pixelOffset = readLE32(data + 10);
    layout.headerSize = readLE32(data + 14);
    const std::uint32_t h = layout.headerSize;
    if (h != 12 && h != 40 && h != 52 && h != 56 && h != 108 && h != 124)
        return "information header of unknown size (12, 40, 52, 56, 108 and 124 bytes are read)";
    if (size < fileHeaderSize + h)
        return "file ends inside its header";
    const std::uint8_t* info = data + fileHeaderSize;
    std::uint32_t colorsUsed = 0;
    if (h == 12) {
        // These sizes are unsigned 16-bit values, so the height cannot be negative and the rows
        // count as bottom row first.
        layout.width = std::int32_t(readLE16(info + 4));
        layout.height = std::int32_t(readLE16(info + 6));
        layout.bitsPerPixel = readLE16(info + 10);
        layout.tableEntrySize = 3;
    } else {
        layout.width = std::int32_t(readLE32(info + 4));
        layout.height = std::int32_t(readLE32(info + 8));
        layout.bitsPerPixel = readLE16(info + 14);
        layout.compression = readLE32(info + 16);
        colorsUsed = readLE32(info + 32);
    }

    const std::uint32_t bits = layout.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "only 1, 4, 8, 16, 24 and 32 bits per pixel are read";
    const std::uint32_t c = layout.compression;
    const bool bitFields = c == bmpBitFields || c == bmpAlphaBitFields;
    const bool runLength = c == bmpRunLength8 || c == bmpRunLength4;
    if (c != bmpUncompressed && !bitFields && !runLength)
        return "compressed pictures are not read";
    if (runLength && bits != (c == bmpRunLength8 ? 8u : 4u))
        return "run-length encoding of another depth (RLE8 is for 8 bits per pixel, RLE4 for 4)";
    if (bitFields && bits < 16)
        return "bit fields on a picture with a colour table";

    std::size_t afterHeader = fileHeaderSize + h;
    if (bits <= 8) {
        // The header's count of colours, or all that the depth can index.
        const std::uint32_t most = 1u << bits;
        layout.tableEntries = colorsUsed == 0 || colorsUsed > most ? most : colorsUsed;
    } else if (bitFields) {
        // A 40-byte header is followed by the masks; larger ones hold them.
        const std::size_t count = c == bmpAlphaBitFields ? 4 : 3;
        // Offset 54 serves both cases: right behind a 40-byte header, or inside a larger one.
        const std::size_t masksAt = fileHeaderSize + 40;
        if (h == 40) {
            afterHeader += 4 * count;
            if (size < afterHeader || layout.pixelOffset < afterHeader)
                return "bit-field masks are missing";
        }
        const std::size_t held = h == 40 ? count : h == 52 ? 3 : 4;
        for (std::size_t i = 0; i < held; ++i)
            layout.masks[i] = readLE32(data + masksAt + 4 * i);
        // Shifting a 32-bit value by 32 is undefined, hence the separate case.
        const std::uint32_t beyond = bits == 32 ? 0 : ~0u << bits;
        for (std::uint32_t mask : layout.masks)
            if (!isRunOfBits(mask) || (mask & beyond) != 0)
                return "bit-field masks are not runs of bits within a pixel";
    } else if (bits == 16) {
        layout.masks[0] = 0x7c00, layout.masks[1] = 0x03e0, layout.masks[2] = 0x001f;
    } else {
        layout.masks[0] = 0xff0000, layout.masks[1] = 0xff00, layout.masks[2] = 0xff;
        if (bits == 32)
            layout.masks[3] = 0xff000000u; // the game's own 32-bit files keep alpha there
    }
    layout.tableOffset = afterHeader;
    // The subtraction cannot wrap, since size was checked against afterHeader above.
    if (size - afterHeader < std::size_t(layout.tableEntries) * layout.tableEntrySize)
        return "colour table lies past the end of the file";
    return nullptr;
}

std::size_t bmpRowStride(const BMPLayout& layout) {
    if (layout.width <= 0)
        return 0;
    // Five 24-bit pixels are 120 bits, rounded up to four 32-bit words: 16 bytes.
    return (std::size_t(layout.width) * layout.bitsPerPixel + 31) / 32 * 4;
}

const char* findBMPRows(const BMPLayout& layout, const std::uint8_t* data, std::size_t size,
                        std::vector<std::uint8_t>& expanded, const std::uint8_t*& rows) {
    if (layout.compression == bmpRunLength8 || layout.compression == bmpRunLength4) {
        const char* why = expandBMPRunLength(layout, data, size, expanded);
        rows = expanded.data();
        return why;
    }
    const std::size_t stride = bmpRowStride(layout);
    // Widened before negating, so the lowest 32-bit height has a magnitude too.
    const std::size_t count = layout.height < 0 ? 0 - std::size_t(std::int64_t(layout.height))
                                                : std::size_t(layout.height);
    // Dividing the bytes left, instead of multiplying stride by count, avoids overflow; a zero
    // count skips the division.
    if (layout.pixelOffset > size || (count != 0 && stride > (size - layout.pixelOffset) / count))
        return "pixel data lies past the end of the file";
    rows = data + layout.pixelOffset;
    return nullptr;
}

void decodeBMPRow(const BMPLayout& layout, const std::uint8_t* file, const std::uint8_t* row, std::uint8_t* rgba) {
    const std::uint32_t bits = layout.bitsPerPixel;
    const int width = layout.width;
    if (bits <= 8) {
        const std::uint8_t* table = file + layout.tableOffset;
        const std::uint32_t perByte = 8 / bits, low = (1u << bits) - 1;
        for (int c = 0; c < width; ++c, rgba += 4) {
            // The leftmost pixel sits in the highest bits of its byte.
            const std::uint32_t slot = std::uint32_t(c) % perByte;
            // At 4 bits, column 0 shifts by 4 for the high nibble and column 1 by 0 for the low
            // one.
            const std::uint32_t index = (row[std::uint32_t(c) / perByte] >> (8 - bits * (slot + 1))) & low;
            if (index < layout.tableEntries) {
                const std::uint8_t* entry = table + index * layout.tableEntrySize;
                rgba[0] = entry[2], rgba[1] = entry[1], rgba[2] = entry[0];
            } else {
                rgba[0] = rgba[1] = rgba[2] = 0;
            }
            rgba[3] = 255;
        }
        return;
    }
    const std::uint32_t bytes = bits / 8;
    for (int c = 0; c < width; ++c, row += bytes, rgba += 4) {
        // Assembled lowest byte first, so 24-bit bytes blue, green, red become 0xRRGGBB and fit
        // the default masks.
        std::uint32_t pixel = 0;
        for (std::uint32_t i = 0; i < bytes; ++i)
            pixel |= std::uint32_t(row[i]) << (8 * i);
        for (int k = 0; k < 3; ++k)
            rgba[k] = layout.masks[k] ? channel(pixel, layout.masks[k]) : 0;
        rgba[3] = layout.masks[3] ? channel(pixel, layout.masks[3]) : 255;
    }
}

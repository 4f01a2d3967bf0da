/*
 * Draws one catalogue block as a cube from its top and side tiles in the book, and returns it as
 * PNG bytes.
 */
#include "icon.h"

#include "block/catalogue.h"
#include "png_image.h"
#include "sheet.h"

namespace texgen {

std::vector<std::uint8_t> drawIcon(const TileBook& book, int size) {
    const CatalogueEntry& grass = blockCatalogue()[iconBlockId];
    png::Image image;
    image.width = image.height = size;
    image.channels = 4;
    image.pixels.assign(std::size_t(size) * std::size_t(size) * 4, 0); // transparent
    drawCube(size, book.at(grass.top).tile, book.at(grass.side).tile, [&](int x, int y, Colour c) {
        // Rows are packed without padding: at size 16, pixel (3, 2) starts at byte (2 * 16 + 3) *
        // 4 = 140. Pixels never passed here keep alpha 0.
        std::uint8_t* pixel = &image.pixels[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
        pixel[0] = std::uint8_t(red(c));
        pixel[1] = std::uint8_t(green(c));
        pixel[2] = std::uint8_t(blue(c));
        pixel[3] = 255;
    });
    return png::encode(image);
}

} // namespace texgen

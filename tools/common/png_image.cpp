/*
 * Converts between raw pixel buffers and PNG files held in memory, using libpng's simplified API.
 * Both directions report failure through an empty result, and decoding can also pass on libpng's
 * message.
 */
#include "png_image.h"

#include <cstring>

#include <png.h>

namespace png {

std::vector<std::uint8_t> encode(const Image& image) {
    // The pixel count must match exactly because libpng gets only a pointer: a 2 by 3 RGBA image
    // needs 24 bytes. The zero row stride passed below means tightly packed rows.
    if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * std::size_t(image.channels))
        return {};
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    header.width = png_uint_32(image.width);
    header.height = png_uint_32(image.height);
    header.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;

    // The first call only measures, the second writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&header, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> file(size);
    if (!png_image_write_to_memory(&header, file.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        png_image_free(&header);
        return {};
    }
    // The second call stores the number of bytes really written in size, so the buffer is cut to
    // that.
    file.resize(size);
    return file;
}

Image decode(const std::vector<std::uint8_t>& file, std::string* error) {
    png_image header;
    std::memset(&header, 0, sizeof header);
    header.version = PNG_IMAGE_VERSION;
    Image image;
    if (png_image_begin_read_from_memory(&header, file.data(), file.size())) {
        // Set after the header is read and before the size is computed, so libpng converts any
        // input to four bytes per pixel.
        header.format = PNG_FORMAT_RGBA;
        image.width = int(header.width);
        image.height = int(header.height);
        image.pixels.resize(PNG_IMAGE_SIZE(header));
        if (png_image_finish_read(&header, nullptr, image.pixels.data(), 0, nullptr))
            return image;
    }
    if (error)
        *error = header.message;
    png_image_free(&header);
    return {};
}

} // namespace png

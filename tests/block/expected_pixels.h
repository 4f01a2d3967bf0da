// What a picture becomes once written at a depth and read back.
#pragma once

#include <cstdint>
#include <vector>

#include "block/bmp_encoder.h"

// The same RGBA bytes, alpha 255 unless the file stores its own (32 bits).
inline std::vector<std::uint8_t> pixelsReadBack(const Picture& p, int bits) {
    std::vector<std::uint8_t> out = p.rgba;
    if (bits != 32)
        for (std::size_t i = 3; i < out.size(); i += 4)
            out[i] = 255;
    return out;
}

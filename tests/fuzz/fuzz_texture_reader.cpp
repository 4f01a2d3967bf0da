// Arbitrary bytes through the texture decoder the game reads every picture with.
#include <cstdint>
#include <cstdlib>

#include "block/texture_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* reason = nullptr;
    const RawImage image = decodeBMP(data, size, &reason);
    // Either a refusal with a reason, or a picture whose pixels fill its size exactly.
    if (image.pixels.empty() != (reason != nullptr))
        std::abort();
    if (!image.pixels.empty() && image.pixels.size() != std::size_t(image.width) * image.height * 4)
        std::abort();
    return 0;
}

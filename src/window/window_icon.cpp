#include "window/window_icon.h"

#include <cstdint>
#include <vector>

#include <GL/gl.h>

#include "block/atlas.h"
#include "block/cube_picture.h"
#include "window/x_window.h"

namespace {

// The sizes window lists and task bars ask for most.
constexpr int iconSizes[] = {16, 32, 48, 64};

} // namespace

void giveWindowItsIcon(unsigned atlasTexture, const Skin& skin) {
    std::vector<unsigned char> atlas(std::size_t(atlasWidth) * atlasHeight * 4);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());

    // A slot holds its picture bottom row first.
    auto picture = [&atlas](const UVRect &rect) -> CubePicture {
        const int left = int(rect.uMin * atlasWidth), bottom = int(rect.vMin * atlasHeight);
        return [&atlas, left, bottom](int u, int v) {
            const unsigned char *p = &atlas[(std::size_t(bottom + slotSize - 1 - v) * atlasWidth + left + u) * 4];
            return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]);
        };
    };
    std::vector<unsigned long> property;
    for (int size : iconSizes) {
        property.push_back((unsigned long)size);
        property.push_back((unsigned long)size);
        for (std::uint32_t pixel : cubeIcon(size, picture(skin.top), picture(skin.side)))
            property.push_back(pixel);
    }
    setWindowIcon(property);
}

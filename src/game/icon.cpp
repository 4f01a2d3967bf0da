/*
 * Copies the whole atlas texture back from GL once, then hands out a function that draws the icon
 * block's cube at whatever size is asked. The pixel readers share ownership of that copy, so it
 * lives as long as the returned function does.
 */
#include "game/icon.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <GL/gl.h>

#include "block/atlas.h"
#include "block/catalogue.h"
#include "block/cube_picture.h"
#include "game/game.h"

IconPicture iconFromTheAtlas() {
    auto atlas = std::make_shared<std::vector<unsigned char>>(std::size_t(atlasWidth) * atlasHeight * 4);
    glBindTexture(GL_TEXTURE_2D, terrainAtlasID);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas->data());

    // A slot holds its picture bottom row first.
    auto picture = [atlas](const UVRect& rect) -> CubePicture {
        const int left = int(rect.uMin * atlasWidth), bottom = int(rect.vMin * atlasHeight);
        return [atlas, left, bottom](int u, int v) {
            // Flips the row: v = 0 reads the slot's last stored row, bottom + slotSize - 1.
            const unsigned char* p = &(*atlas)[(std::size_t(bottom + slotSize - 1 - v) * atlasWidth + left + u) * 4];
            return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]);
        };
    };
    const Skin skin = world->registry.get(iconBlockId).skin;
    return [picture, skin](int size) { return cubeIcon(size, picture(skin.top), picture(skin.side)); };
}

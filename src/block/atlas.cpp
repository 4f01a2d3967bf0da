/*
 * Fills the atlas texture one picture at a time and hands back where each one landed. The registry
 * constructor asks atlasLoader for a loader, which creates the texture at once and then adds a
 * file whenever the delegated constructor calls it. The slot counter and texture name belong to
 * the caller and are shared by reference.
 */
#include "block/atlas.h"

#include <cstdio>
#include <vector>

#include <GL/gl.h>

#include "block/texture_reader.h"

void initTextureAtlas(unsigned int& atlas) {
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    const std::vector<unsigned char> transparent(atlasWidth * atlasHeight * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlasWidth, atlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, transparent.data());
    // With only level 0 uploaded, GL's default mipmapped minification would leave the texture
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

UVRect addFileToAtlas(const char* path, int& slot, unsigned int& atlas) {
    const int column = slot % atlasColumns, row = slot / atlasColumns;
    RawImage image = loadBMPRaw(path);
    if (image.pixels.empty())
        return getUV(0, 0);
    if (image.width != slotSize || image.height != slotSize) {
        std::printf("[ERROR] Bad texture file: %s: %d x %d pixels, a texture is 8 x 8\n", path, image.width,
                    image.height);
        std::fflush(stdout);
        return getUV(0, 0);
    }
    // Checked after the file itself, so an unreadable or wrongly sized file takes the earlier
    // exits even when the atlas is full.
    if (slot < 0 || slot >= atlasSlots) {
        std::printf("[ERROR] Texture atlas is full, not added: %s\n", path);
        std::fflush(stdout);
        return getUV(0, 0);
    }
    // The world ignores alpha; the inventory draws its pictures blended, and
    // would show nothing of a picture whose writer left the alpha byte at 0.
    makeOpaqueWhenAlphaUnused(image);
    glBindTexture(GL_TEXTURE_2D, atlas);
    // Slot 33 is column 1, row 1, so its picture starts at texel (8, 8).
    glTexSubImage2D(GL_TEXTURE_2D, 0, column * slotSize, row * slotSize, image.width, image.height, GL_RGBA,
                    GL_UNSIGNED_BYTE, image.pixels.data());
    std::printf("[ATLAS] Added: %s to slot (%d,%d)\n", path, column, row);
    std::fflush(stdout);
    ++slot;
    return getUV(column, row);
}

namespace {

TextureLoader atlasLoader(int& slot, unsigned int& atlas, const std::string& folder) {
    initTextureAtlas(atlas);
    // Captures slot and atlas by reference, so both must outlive the loader; folder is copied.
    return [&slot, &atlas, folder](const std::string& path) {
        return addFileToAtlas((folder + path).c_str(), slot, atlas);
    };
}

} // namespace

// Here rather than with the rest of the registry, which needs no GL.
BlockRegistry::BlockRegistry(int& slot, unsigned int& atlas, const std::string& folder)
    : BlockRegistry(atlasLoader(slot, atlas, folder)) {}

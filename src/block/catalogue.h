// The fixed content of the game: the 256 block types and the texture files they show.
#pragma once

#include <string>
#include <vector>

// One block type as the catalogue describes it. A type's ID is its index.
struct CatalogueEntry {
    int id;
    std::string name;
    // Texture paths relative to the working directory ("img/grass/side.bmp").
    // Empty for "Air", which shows no file.
    std::string top, side, bottom;
    // First argument of the Skin constructor; see Skin in block.h.
    int skinType;
    bool solid, visible, opaque;
};

constexpr int blockTypeCount = 256;

// "Grass", the first thing a new world shows: the game's icon is its cube.
constexpr int iconBlockId = 2;

// The picture shown on faces whose own file could not be loaded.
constexpr const char* fallbackTexture = "img/nf/top.bmp";

// All 256 entries, in ID order.
const std::vector<CatalogueEntry>& blockCatalogue();

// The texture files in the order the registry loads them into the atlas,
// the fallback first: with every file present, a file's index is its slot.
const std::vector<std::string>& textureLoadOrder();

// The folder under img/ that holds a type's own pictures ("oak_log").
std::string blockFolder(int id);

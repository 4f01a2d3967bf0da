// Block types: their names, face pictures and behaviour flags, looked up by ID.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A rectangle of atlas texture coordinates; v grows towards higher atlas rows.
struct UVRect {
    float uMin = 0, vMin = 0, uMax = 0, vMax = 0;
};

struct Skin {
    UVRect top;    // +y
    UVRect side;   // +x, -x, +z, -z
    UVRect bottom; // -y

    // type 0: top everywhere; type 1: bottom = top; any other: as given.
    Skin(int type, UVRect top_, UVRect side_, UVRect bottom_);
};

struct Block {
    bool solid;   // stops the player and refuses placement over the player
    bool visible; // drawn, targeted, listed in the inventory
    bool opaque;  // hides the faces of its neighbours
    std::string name;
    Skin skin;

    Block(const std::string& name_, const Skin& skin_, bool solid_ = true, bool visible_ = true, bool opaque_ = true)
        : solid(solid_), visible(visible_), opaque(opaque_), name(name_), skin(skin_) {}
};

// Puts one texture file into the atlas and returns its rectangle.
using TextureLoader = std::function<UVRect(const std::string& path)>;

struct BlockRegistry {
    std::vector<Block> blocks; // element i is block ID i

    // Creates the atlas, loads every texture of the catalogue into it in
    // the catalogue's order and registers the 256 types. Needs a current GL
    // context. The catalogue's paths are read below `folder` ("" or ".../").
    BlockRegistry(int& slot, unsigned int& atlas, const std::string& folder = "");
    // The same catalogue with the pictures placed by `load` (no GL needed).
    explicit BlockRegistry(const TextureLoader& load);

    // IDs outside the table are air.
    const Block& get(int id) const { return id >= 0 && id < int(blocks.size()) ? blocks[id] : blocks[0]; }
    Block& get(int id) { return id >= 0 && id < int(blocks.size()) ? blocks[id] : blocks[0]; }
};

// A loader that places the files slot after slot without touching GL, as if
// every file were present: for tools, tests and benchmarks.
TextureLoader sequentialSlots();

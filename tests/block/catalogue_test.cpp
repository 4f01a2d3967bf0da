// The catalogue of 256 block types, the order of its texture files, and the
// registry built from it with the pictures placed slot after slot (no GL).
#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "block/atlas.h"
#include "block/block.h"
#include "block/catalogue.h"

// Beside UVRect in the global namespace, where the test macros find them.
static bool operator==(const UVRect& a, const UVRect& b) {
    // Exact comparison works even against rectangles written out by hand below, because multiples
    // of 1/32 and 1/16 are exact in a float and the inset is then added or subtracted in the same
    // way.
    return a.uMin == b.uMin && a.vMin == b.vMin && a.uMax == b.uMax && a.vMax == b.vMax;
}

// GoogleTest prints both sides of a failed comparison through this operator; without it a UVRect
// would show as raw bytes.
static std::ostream& operator<<(std::ostream& out, const UVRect& r) {
    return out << "(" << r.uMin << ", " << r.vMin << ", " << r.uMax << ", " << r.vMax << ")";
}

namespace {

std::string img(const std::string& folderAndFile) { return "img/" + folderAndFile + ".bmp"; }

// Saved maps store these IDs, and the names are what the player reads: a
// spread over every family, with the odd spellings kept as they are.
const std::map<int, std::string> names = {
    {0, "Air"},
    {1, "Soil"},
    {2, "Grass"},
    {3, "Stone"},
    {11, "Basalt"},
    {22, "Uranium"},
    {23, "Water"},
    {24, "Lava"},
    {25, "Brick"},
    {28, "Birch Log"},
    {32, "Birch Wood"},
    {33, "White Wool"},
    {34, "Light Gray Wool"},
    {44, "Sky Blue Wool"},
    {48, "Pink Wool"},
    {49, "White Concrete"},
    {60, "Sky Blue Concrete"},
    {64, "Pink Concrete"},
    {65, "Pitcher Plant"},
    {66, "Portuguese Man-of-War"},
    {67, "Amber"},
    {68, "Fossil"},
    {72, "X-Ray Photo"},
    {73, "Dice but all 1"},
    {74, "Dice but only 456"},
    {78, "Limited JangKeng Rock"},
    {83, "Totem Pole C"},
    {88, "Mountain Edge"},
    {100, "Designated Garbage Bag"},
    {105, "Mashroom Stem"},
    {109, "Veiled Lady Mashroom Cap"},
    {110, "Hydnellum Peckii"},
    {114, "Pixev"},
    {123, "Konororikondomome"},
    {127, "ZOLT"},
    {128, "Marvek"},
    {136, "Warden"},
    {137, "Tarot: The Fool"},
    {145, "Tarot: Strength"},
    {147, "Tarot: Wheel of Fortune"},
    {158, "Tarot: The World"},
    {159, "Good"},
    {160, "Bad"},
    {163, "PNP Transistor"},
    {171, "Grand"},
    {176, "Wire Cross with Dot"},
    {184, "Wire Corner Right Down"},
    {185, "Number '0'"},
    {194, "Number '9'"},
    {195, "Alphabet 'A'"},
    {220, "Alphabet 'Z'"},
    {221, "Symbol Space"},
    {231, "Symbol Parentesis Open"},
    {235, "Symbol Single Quatation"},
    {236, "Symbol Double Quatation"},
    {240, "Symbol Underbar"},
    {241, "Kanji Higashi"},
    {249, "Kanji Michi A"},
    {255, "Kanji Karada"},
};

TEST(CatalogueTest, TwoHundredFiftySixTypesWithTheirNames) {
    const std::vector<CatalogueEntry>& catalogue = blockCatalogue();
    // ASSERT, since the loops below index the catalogue without a bounds check.
    ASSERT_EQ(catalogue.size(), 256u);
    EXPECT_EQ(blockTypeCount, 256);
    std::set<std::string> seen;
    for (int id = 0; id < 256; ++id) {
        // An entry's position has to equal its ID: these tests look entries up as catalogue[id],
        // so one entry inserted in the middle would shift every later type.
        EXPECT_EQ(catalogue[id].id, id);
        EXPECT_FALSE(catalogue[id].name.empty()) << id;
        // insert reports false in `second` when the name is already in the set, which is how a
        // duplicate is found.
        EXPECT_TRUE(seen.insert(catalogue[id].name).second) << "name used twice: " << catalogue[id].name;
    }
    for (const auto& [id, name] : names)
        EXPECT_EQ(catalogue[id].name, name) << "ID " << id;
}

TEST(CatalogueTest, FlagsOnlyAirWaterAndLavaDiffer) {
    for (const CatalogueEntry& e : blockCatalogue()) {
        // Water is 23 and Lava 24. They are drawn, yet they neither stop movement nor count as
        // opaque, while Air has all three flags off.
        const bool liquid = e.id == 23 || e.id == 24;
        EXPECT_EQ(e.solid, e.id != 0 && !liquid) << e.name;
        EXPECT_EQ(e.visible, e.id != 0) << e.name;
        EXPECT_EQ(e.opaque, e.id != 0 && !liquid) << e.name;
    }
}

TEST(CatalogueTest, EachTypeReadsItsPicturesFromItsOwnFolder) {
    // Folders cannot be worked out from the names: ID 184 is "Wire Corner Right Down" but reads
    // from wire_rd, and ID 235 keeps "Quatation" in its name while its folder says quotation.
    // Correcting a spelling on one side must leave the other alone.
    const std::map<int, std::string> folders = {
        {1, "soil"},
        {26, "oak_log"},
        {33, "wool_white"},
        {34, "wool_lightgray"},
        {44, "wool_skyblue"},
        {50, "concrete_lightgray"},
        {60, "concrete_skyblue"},
        {66, "portuguese_man-of-war"},
        {72, "x-ray_photo"},
        {73, "dice_1"},
        {74, "dice_456"},
        {78, "limited_R"},
        {80, "limited_P"},
        {83, "totempole_c"},
        {105, "mashroom_stem"},
        {127, "zolt"},
        {137, "the_fool"},
        {147, "wheel_of_fortune"},
        {158, "the_world"},
        {162, "npn"},
        {172, "wire_terminal"},
        {175, "wire_cross"},
        {176, "wire_cross_dot"},
        {184, "wire_rd"},
        {185, "nl_0"},
        {194, "nl_9"},
        {195, "al_a"},
        {220, "al_z"},
        {221, "sl_space"},
        {231, "sl_parentesis_open"},
        {235, "sl_single_quotation"},
        {236, "sl_double_quotation"},
        {240, "sl_underbar"},
        {241, "cl_higashi"},
        {249, "cl_michi_a"},
        {255, "cl_karada"},
    };
    for (const auto& [id, folder] : folders)
        EXPECT_EQ(blockFolder(id), folder) << "ID " << id;
}

// Which file each face shows, and the skin type the registry is given.
struct FacesCase {
    int id;
    std::string top, side, bottom;
    // 0 puts the top picture on all faces, 1 gives the sides their own picture and reuses the top
    // one below, and 2 and 3 keep all three apart, as SkinTypeDecidesWhichFacesTakeWhichPicture
    // checks.
    int skinType;
};

TEST(CatalogueTest, EachFaceShowsItsFileAndTheSkinTypeSaysWhichFacesShare) {
    // Many rows borrow a picture from another folder: Grass shows soil/top below, the listed tarot
    // cards share the_fool/side, and totem poles B and C take their ends from totempole_a. ID 99
    // shows its side picture below as well, which needs type 2, because type 1 would put the top
    // picture there. ID 73 has type 1 although its three files are the same.
    const FacesCase cases[] = {
        {0, "", "", "", 0},
        {1, img("soil/top"), img("soil/top"), img("soil/top"), 0},
        {2, img("grass/top"), img("grass/side"), img("soil/top"), 2},
        {11, img("basalt/top"), img("basalt/side"), img("basalt/top"), 1},
        {23, img("water/top"), img("water/top"), img("water/top"), 0},
        {25, img("brick/top"), img("brick/side"), img("brick/bottom"), 2},
        {68, img("fossil/top"), img("fossil/side"), img("fossil/top"), 1},
        {73, img("dice_1/top"), img("dice_1/top"), img("dice_1/top"), 1},
        {74, img("dice_456/top"), img("dice_456/side"), img("dice_456/bottom"), 2},
        {76, img("west/top"), img("three_bamboos/side"), img("three_bamboos/bottom"), 2},
        {77, img("red_dragon/top"), img("three_bamboos/side"), img("three_bamboos/bottom"), 2},
        {82, img("totempole_a/top"), img("totempole_b/side"), img("totempole_a/top"), 1},
        {83, img("totempole_a/top"), img("totempole_c/side"), img("totempole_a/top"), 1},
        {87, img("mountain/top"), img("mountain_faith/side"), img("mountain/top"), 1},
        {99, img("garbage_bag/top"), img("garbage_bag/side"), img("garbage_bag/side"), 2},
        {100, img("designated_garbage_bag/top"), img("designated_garbage_bag/side"),
         img("designated_garbage_bag/bottom"), 3},
        {107, img("inedible_mashroom_cap/top"), img("inedible_mashroom_cap/top"), img("inedible_mashroom_cap/bottom"),
         2},
        {137, img("the_fool/top"), img("the_fool/side"), img("the_fool/side"), 2},
        {138, img("the_magician/top"), img("the_fool/side"), img("the_fool/side"), 2},
        {147, img("wheel_of_fortune/top"), img("the_fool/side"), img("the_fool/side"), 2},
        {158, img("the_world/top"), img("the_fool/side"), img("the_fool/side"), 2},
        {159, img("good/top"), img("good/top"), img("good/top"), 1},
        {160, img("bad/top"), img("bad/top"), img("bad/top"), 1},
        {162, img("npn/top"), img("npn/side"), img("npn/top"), 1},
        {163, img("pnp/top"), img("npn/side"), img("pnp/top"), 1},
        {169, img("switch/top"), img("wire_h/side"), img("switch/top"), 1},
        {172, img("wire_terminal/top"), img("wire_h/side"), img("wire_terminal/top"), 1},
        {173, img("wire_h/top"), img("wire_h/side"), img("wire_h/top"), 1},
        {175, img("wire_cross/top"), img("wire_h/side"), img("wire_cross/top"), 1},
        {184, img("wire_rd/top"), img("wire_h/side"), img("wire_rd/top"), 1},
        {255, img("cl_karada/top"), img("cl_karada/top"), img("cl_karada/top"), 0},
    };
    for (const FacesCase& c : cases) {
        // at() throws for an ID outside the catalogue, where operator[] would read past the end.
        const CatalogueEntry& e = blockCatalogue().at(c.id);
        EXPECT_EQ(e.top, c.top) << e.name;
        EXPECT_EQ(e.side, c.side) << e.name;
        EXPECT_EQ(e.bottom, c.bottom) << e.name;
        EXPECT_EQ(e.skinType, c.skinType) << e.name;
    }
}

TEST(CatalogueTest, EveryShownFileLoadsOnceIntoItsFixedSlot) {
    const std::vector<std::string>& order = textureLoadOrder();
    ASSERT_EQ(order.size(), 306u);
    // A file's slot is its position in the load order, which does not follow the IDs: Fossil (68)
    // holds 74 and 75 while Amber (67) comes after it at 76. A file inserted early in the list
    // moves all the later ones.
    const std::map<std::string, int> slots = {
        {"img/nf/top.bmp", 0},        {"img/soil/top.bmp", 1},        {"img/grass/top.bmp", 2},
        {"img/grass/side.bmp", 3},    {"img/stone/top.bmp", 4},       {"img/fossil/top.bmp", 74},
        {"img/fossil/side.bmp", 75},  {"img/amber/top.bmp", 76},      {"img/wire_h/top.bmp", 222},
        {"img/wire_h/side.bmp", 223}, {"img/cl_karada/top.bmp", 305},
    };
    for (const auto& [path, slot] : slots)
        EXPECT_EQ(order[slot], path);
    // The fallback has to be the first file loaded, because slot (0, 0) is the rectangle handed
    // out for a missing file.
    EXPECT_EQ(std::string(fallbackTexture), "img/nf/top.bmp");

    // Each file once; every file but the fallback is shown by some type, and
    // every file a type shows is loaded.
    const std::set<std::string> loaded(order.begin(), order.end());
    // A set drops repeats, so equal sizes mean that no path is listed twice.
    EXPECT_EQ(loaded.size(), order.size());
    std::set<std::string> shown;
    for (const CatalogueEntry& e : blockCatalogue())
        for (const std::string* face : {&e.top, &e.side, &e.bottom})
            if (!face->empty())
                shown.insert(*face);
    // Asked before the fallback is inserted on the next line, which would otherwise hide a type
    // that shows it.
    EXPECT_EQ(shown.count(fallbackTexture), 0u);
    shown.insert(fallbackTexture);
    // Equality works in both directions: it catches a file that is loaded but not shown as well as
    // one that is shown but not loaded.
    EXPECT_EQ(shown, loaded);

    // Every file is img/<folder>/top|side|bottom.bmp; every folder has a top
    // picture but the four that hold only a side picture.
    std::set<std::string> withoutTop;
    std::set<std::string> folders;
    for (const std::string& path : order) {
        // For "img/soil/top.bmp" the last slash is at index 8, so the folder is the 4 characters
        // from index 4, "soil", and the file is "top.bmp".
        const std::size_t slash = path.rfind('/');
        ASSERT_EQ(path.compare(0, 4, "img/"), 0) << path;
        const std::string folder = path.substr(4, slash - 4), file = path.substr(slash + 1);
        EXPECT_TRUE(file == "top.bmp" || file == "side.bmp" || file == "bottom.bmp") << path;
        // Splitting at the last slash leaves any deeper folder inside `folder`, so a slash found
        // here means a path with too many levels.
        EXPECT_EQ(folder.find('/'), std::string::npos) << path;
        folders.insert(folder);
    }
    for (const std::string& folder : folders)
        if (!loaded.count("img/" + folder + "/top.bmp"))
            withoutTop.insert(folder);
    // The types that use these folders take their top picture from another one, as totempole_c
    // does from totempole_a.
    EXPECT_EQ(withoutTop, (std::set<std::string>{"totempole_b", "totempole_c", "mountain_faith", "mountain_edge"}));
}

TEST(AtlasRectTest, SlotRectanglesLieJustInsideTheirSlots) {
    const float du = slotInsetU, dv = slotInsetV;
    // One slot is 1/32 = 0.03125 wide and 1/16 = 0.0625 high, and the inset is taken off on all
    // four sides.
    EXPECT_EQ(getUV(0, 0), (UVRect{du, dv, 0.03125f - du, 0.0625f - dv}));
    EXPECT_EQ(getUV(1, 1), (UVRect{1.0f / 32 + du, 1.0f / 16 + dv, 2.0f / 32 - du, 2.0f / 16 - dv}));
    EXPECT_EQ(getUV(17, 9), (UVRect{17.0f / 32 + du, 9.0f / 16 + dv, 18.0f / 32 - du, 10.0f / 16 - dv}));
    // The last slot ends at 1 in both directions, so its far edges also stay inside the texture.
    EXPECT_EQ(getUV(31, 15), (UVRect{31.0f / 32 + du, 15.0f / 16 + dv, 1 - du, 1 - dv}));
    // Every rectangle stays clear of its neighbours' texels, by no more than
    // a quarter of a texel, so each of its own 8 x 8 texels still shows.
    const float texelU = 1.0f / atlasWidth, texelV = 1.0f / atlasHeight;
    for (int row = 0; row < atlasRows; ++row)
        for (int col = 0; col < atlasColumns; ++col) {
            const UVRect r = getUV(col, row);
            const float left = float(col) / atlasColumns, right = float(col + 1) / atlasColumns;
            const float bottom = float(row) / atlasRows, top = float(row + 1) / atlasRows;
            // Strictly greater: a coordinate right on the shared edge could be rounded into the
            // neighbouring slot and show a line of its picture.
            EXPECT_GT(r.uMin, left) << col << "," << row;
            EXPECT_LT(r.uMax, right) << col << "," << row;
            EXPECT_GT(r.vMin, bottom) << col << "," << row;
            EXPECT_LT(r.vMax, top) << col << "," << row;
            // A quarter of a texel is 1/1024 of the atlas width, so for column 1 uMin may be at
            // most 1/32 + 1/1024, about 0.0322. The 1e-7 leaves room for float rounding, which is
            // of that order close to 1.
            EXPECT_LE(r.uMin - left, texelU / 4 + 1e-7f);
            EXPECT_LE(right - r.uMax, texelU / 4 + 1e-7f);
            EXPECT_LE(r.vMin - bottom, texelV / 4 + 1e-7f);
            EXPECT_LE(top - r.vMax, texelV / 4 + 1e-7f);
        }
}

// ---- the registry ----

TEST(BlockTest, SkinTypeDecidesWhichFacesTakeWhichPicture) {
    // Three different rectangles, so that a face given the wrong one cannot pass by chance.
    const UVRect r1 = getUV(1, 0), r2 = getUV(2, 3), r3 = getUV(4, 5);
    struct {
        int type;
        UVRect top, side, bottom;
    } const cases[] = {{0, r1, r1, r1}, {1, r1, r2, r1}, {2, r1, r2, r3}, {3, r1, r2, r3}, {-1, r1, r2, r3}};
    for (const auto& c : cases) {
        // The pictures go in as top, side, bottom. Type 0 ignores the last two and type 1 the
        // last; a type outside 0 to 3, here -1, keeps all three.
        const Skin skin(c.type, r1, r2, r3);
        EXPECT_EQ(skin.top, c.top) << "type " << c.type;
        EXPECT_EQ(skin.side, c.side) << "type " << c.type;
        EXPECT_EQ(skin.bottom, c.bottom) << "type " << c.type;
    }

    // Left out, the three flags are all true, so only blocks such as Air and the liquids have to
    // spell them out.
    const Block plain("Thing", Skin(1, r1, r2, r3));
    EXPECT_TRUE(plain.solid);
    EXPECT_TRUE(plain.visible);
    EXPECT_TRUE(plain.opaque);
    EXPECT_EQ(plain.name, "Thing");
    EXPECT_EQ(plain.skin.side, r2);
    EXPECT_EQ(plain.skin.bottom, r1);
    // The flags come in the order solid, visible, opaque. The mixed values would show the middle
    // one swapped with either neighbour.
    const Block liquid("Goo", Skin(0, r1, r2, r3), false, true, false);
    EXPECT_FALSE(liquid.solid);
    EXPECT_TRUE(liquid.visible);
    EXPECT_FALSE(liquid.opaque);
}

class RegistryTest : public testing::Test {
protected:
    // The registry takes a function that turns a path into a rectangle, so these tests need
    // neither picture files nor a GL context. GoogleTest makes a new registry for each test.
    BlockRegistry registry{sequentialSlots()};
};

TEST_F(RegistryTest, LooksUpByIdAndHandsOutAirOutside) {
    ASSERT_EQ(registry.blocks.size(), 256u);
    const Block& air = registry.blocks[0];
    EXPECT_EQ(air.name, "Air");
    EXPECT_EQ(&registry.get(0), &air);
    // A const registry may resolve get to another overload, so both ways of calling it are
    // checked.
    const BlockRegistry& constRegistry = registry;
    // Addresses are compared, not contents: an ID outside 0 to 255 has to give the Air entry
    // itself. 256 is the first one past the end, and the INT limits would expose arithmetic done
    // on the ID before the range check.
    for (int id : {-1, 256, 1000, INT_MIN, INT_MAX}) {
        EXPECT_EQ(&registry.get(id), &air) << id;
        EXPECT_EQ(&constRegistry.get(id), &air) << id;
    }
    for (int id = 0; id < 256; ++id) {
        EXPECT_EQ(&registry.get(id), &registry.blocks[id]);
        EXPECT_EQ(registry.get(id).name, blockCatalogue()[id].name);
    }
    EXPECT_EQ(registry.get(255).name, "Kanji Karada");
    EXPECT_EQ(&constRegistry.get(255), &registry.blocks[255]);

    struct {
        int id;
        bool solid, visible, opaque;
    } const flags[] = {{0, false, false, false}, {23, false, true, false}, {24, false, true, false},
                       {3, true, true, true},    {1, true, true, true},    {255, true, true, true}};
    for (const auto& f : flags) {
        const Block& b = registry.get(f.id);
        EXPECT_EQ(b.solid, f.solid) << b.name;
        EXPECT_EQ(b.visible, f.visible) << b.name;
        EXPECT_EQ(b.opaque, f.opaque) << b.name;
    }
    // All 256 types but Air.
    EXPECT_EQ(std::count_if(registry.blocks.begin(), registry.blocks.end(), [](const Block& b) { return b.visible; }),
              255);
}

// With every picture present, each face shows the slot of its own file.
TEST_F(RegistryTest, EveryFaceShowsTheSlotOfItsFile) {
    const std::vector<std::string>& order = textureLoadOrder();
    // Works out the rectangle from the file's place in the load order, so the expectation does not
    // come from the registry. An unknown path fails the check but does not stop: `at` is not
    // dereferenced, and the result is slot 306, which no file fills.
    auto slotRect = [&](const std::string& path) {
        const auto at = std::find(order.begin(), order.end(), path);
        EXPECT_NE(at, order.end()) << path;
        const int slot = int(at - order.begin());
        return getUV(slot % 32, slot / 32);
    };
    const UVRect fallback = getUV(0, 0);
    // Air names no files, so its faces fall back to slot 0; the loop below therefore starts at 1.
    EXPECT_EQ(registry.get(0).skin.top, fallback);
    EXPECT_EQ(registry.get(0).skin.side, fallback);
    EXPECT_EQ(registry.get(0).skin.bottom, fallback);
    for (int id = 1; id < 256; ++id) {
        const CatalogueEntry& e = blockCatalogue()[id];
        const Skin& skin = registry.get(id).skin;
        EXPECT_EQ(skin.top, slotRect(e.top)) << e.name;
        EXPECT_EQ(skin.side, slotRect(e.side)) << e.name;
        EXPECT_EQ(skin.bottom, slotRect(e.bottom)) << e.name;
        // Without this, a type whose own entry named the fallback file would still satisfy the
        // comparisons above.
        EXPECT_FALSE(skin.top == fallback) << e.name << " shows the fallback picture";
    }
    // Spot checks in plain slot numbers.
    EXPECT_EQ(registry.get(2).skin.bottom, getUV(1, 0));  // Grass: soil below
    // 75 = 2 * 32 + 11, so column 11, row 2.
    EXPECT_EQ(registry.get(68).skin.side, getUV(11, 2));  // Fossil side: slot 75
    EXPECT_EQ(registry.get(67).skin.top, getUV(12, 2));   // Amber: slot 76
    // 223 = 6 * 32 + 31, the last column of row 6. The file belongs to wire_h, which the switch
    // borrows for its sides.
    EXPECT_EQ(registry.get(169).skin.side, getUV(31, 6)); // Switch: wire side, slot 223
    EXPECT_EQ(registry.get(255).skin.top, getUV(17, 9));  // slot 305
}

TEST(RegistryLoadTest, LoadsEveryFileOnceInOrderBeforeAnyType) {
    std::vector<std::string> asked;
    // Records each request and returns the same rectangle for all of them, since only the calls
    // matter here.
    const BlockRegistry registry([&](const std::string& path) {
        asked.push_back(path);
        return getUV(3, 4);
    });
    // Comparing the whole list catches a file asked for twice, left out or out of order. The order
    // matters because the atlas gives out slots in the order of the calls.
    EXPECT_EQ(asked, textureLoadOrder());
    ASSERT_EQ(registry.blocks.size(), 256u);
}

TEST(RegistryLoadTest, WithEveryFileMissingAllFacesShowTheFallback) {
    // A loader that finds nothing hands back slot (0, 0) for every file.
    const BlockRegistry registry([](const std::string&) { return getUV(0, 0); });
    ASSERT_EQ(registry.blocks.size(), 256u);
    for (const Block& b : registry.blocks) {
        EXPECT_EQ(b.skin.top, getUV(0, 0)) << b.name;
        EXPECT_EQ(b.skin.side, getUV(0, 0)) << b.name;
        EXPECT_EQ(b.skin.bottom, getUV(0, 0)) << b.name;
    }
    // Names and flags come from the catalogue, so they stay right when no picture is found.
    EXPECT_EQ(registry.get(23).name, "Water");
    EXPECT_FALSE(registry.get(23).solid);
}

TEST(RegistryLoadTest, OneMissingFileOnlyAffectsItsOwnFaces) {
    // Slots as the atlas hands them out: a missing file gets slot (0, 0) and
    // does not use up a slot.
    int next = 0;
    const std::string missing = "img/grass/side.bmp";
    // Captures by reference, so `next` still holds the number of files placed once the registry is
    // built.
    const BlockRegistry registry([&](const std::string& path) {
        if (path == missing)
            return getUV(0, 0);
        const int slot = next++;
        return getUV(slot % 32, slot / 32);
    });
    // 306 files less the missing one.
    EXPECT_EQ(next, 305);
    EXPECT_EQ(registry.get(2).skin.side, getUV(0, 0));
    // Soil and grass/top come before the missing file in the load order, so they keep slots 1 and
    // 2.
    EXPECT_EQ(registry.get(2).skin.top, getUV(2, 0));
    EXPECT_EQ(registry.get(2).skin.bottom, getUV(1, 0));
    EXPECT_EQ(registry.get(3).skin.top, getUV(3, 0)); // Stone moved one slot down
    // Place 305 in the list becomes slot 304 = 9 * 32 + 16. The faces therefore have to use the
    // rectangles the loader returned; working them out from list positions would be one slot off
    // for each file after the gap.
    EXPECT_EQ(registry.get(255).skin.top, getUV(16, 9));
}

} // namespace

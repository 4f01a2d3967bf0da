/*
 * Expands a hand-written table of block types into full entries with picture paths, a skin type
 * and behaviour flags, and derives from them the order in which the pictures are loaded.
 * blockCatalogue runs makeEntry over the rows; makeEntry gets the type's folder from blockFolder,
 * which works it out mostly from the display name, and looks up borrowed faces in sharedFaces.
 * textureLoadOrder then walks the finished entries and lists each file once. Both lists are built
 * on first use and kept. IDs double as positions, and the load order decides the atlas slots, so
 * neither may be shuffled.
 */
#include "block/catalogue.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace {

// How a type's faces use the files of its own folder.
//   OnePicture   top.bmp everywhere
//   Column       top.bmp on top and bottom, side.bmp on the four sides
//   ThreeFiles   top.bmp, side.bmp, bottom.bmp
//   TopAndBottom top.bmp on top and sides, bottom.bmp below
//   TopAndSide   top.bmp on top, side.bmp on the sides and below
//   Shared       some faces show another type's file: see sharedFaces
//   NoFaces      air: no file at all
enum Faces { OnePicture, Column, ThreeFiles, TopAndBottom, TopAndSide, Shared, NoFaces };

// Empty: nothing, invisible. Liquid: drawn but walked through. Solid: everything else.
enum Flags { Empty, Liquid, Solid };

// One line of the catalogue, from which makeEntry derives everything else about a type.
struct Row {
    // Must equal the row's position in `rows`: blockFolder finds the name with rows[id], and
    // textureLoadOrder picks entries by ID in the same way. The ID ranges in blockFolder,
    // sharedFaces and the exception maps are written against these numbers too.
    int id;
    // Also the source of the folder name, unless folderExceptions lists the ID, so its spelling is
    // part of a file path. "Symbol Parentesis Open" is read from the folder sl_parentesis_open,
    // and changing the name means renaming the folder or adding an exception.
    const char* name;
    // Decides both which files makeEntry puts on the faces and which skin type the entry gets.
    Faces faces;
    // Becomes three booleans in makeEntry: Solid sets all of them, Liquid only the visible one,
    // Empty none.
    Flags flags;
};

// The block catalogue. A saved map stores these IDs, so rows are never
// reordered, and names are shown to the player exactly as written here.
// Laid out by hand, row by row.
// clang-format off
const Row rows[blockTypeCount] = {
    {  0, "Air",                               NoFaces,      Empty},
    {  1, "Soil",                              OnePicture,   Solid},
    {  2, "Grass",                             Shared,       Solid},
    {  3, "Stone",                             OnePicture,   Solid},
    {  4, "Cobblestone",                       OnePicture,   Solid},
    {  5, "Deepslate",                         OnePicture,   Solid},
    {  6, "Obsidian",                          OnePicture,   Solid},
    {  7, "Granite",                           OnePicture,   Solid},
    {  8, "Diorite",                           OnePicture,   Solid},
    {  9, "Gabbro",                            OnePicture,   Solid},
    { 10, "Rhyolite",                          OnePicture,   Solid},
    { 11, "Basalt",                            Column,       Solid},
    { 12, "Andesite",                          OnePicture,   Solid},
    { 13, "Sand",                              OnePicture,   Solid},
    { 14, "Sandstone",                         OnePicture,   Solid},
    { 15, "Mud",                               OnePicture,   Solid},
    { 16, "Mudstone",                          OnePicture,   Solid},
    { 17, "Iron",                              OnePicture,   Solid},
    { 18, "Copper",                            OnePicture,   Solid},
    { 19, "Gold",                              OnePicture,   Solid},
    { 20, "Tin",                               OnePicture,   Solid},
    { 21, "Platinum",                          OnePicture,   Solid},
    { 22, "Uranium",                           OnePicture,   Solid},
    { 23, "Water",                             OnePicture,   Liquid},
    { 24, "Lava",                              OnePicture,   Liquid},
    { 25, "Brick",                             ThreeFiles,   Solid},
    { 26, "Oak Log",                           Column,       Solid},
    { 27, "Spruce Log",                        Column,       Solid},
    { 28, "Birch Log",                         Column,       Solid},
    { 29, "Leaf",                              OnePicture,   Solid},
    { 30, "Oak Wood",                          OnePicture,   Solid},
    { 31, "Spruce Wood",                       OnePicture,   Solid},
    { 32, "Birch Wood",                        OnePicture,   Solid},
    { 33, "White Wool",                        OnePicture,   Solid},
    { 34, "Light Gray Wool",                   OnePicture,   Solid},
    { 35, "Gray Wool",                         OnePicture,   Solid},
    { 36, "Black Wool",                        OnePicture,   Solid},
    { 37, "Brown Wool",                        OnePicture,   Solid},
    { 38, "Red Wool",                          OnePicture,   Solid},
    { 39, "Orange Wool",                       OnePicture,   Solid},
    { 40, "Yellow Wool",                       OnePicture,   Solid},
    { 41, "Lime Wool",                         OnePicture,   Solid},
    { 42, "Green Wool",                        OnePicture,   Solid},
    { 43, "Cyan Wool",                         OnePicture,   Solid},
    { 44, "Sky Blue Wool",                     OnePicture,   Solid},
    { 45, "Blue Wool",                         OnePicture,   Solid},
    { 46, "Magenta Wool",                      OnePicture,   Solid},
    { 47, "Purple Wool",                       OnePicture,   Solid},
    { 48, "Pink Wool",                         OnePicture,   Solid},
    { 49, "White Concrete",                    OnePicture,   Solid},
    { 50, "Light Gray Concrete",               OnePicture,   Solid},
    { 51, "Gray Concrete",                     OnePicture,   Solid},
    { 52, "Black Concrete",                    OnePicture,   Solid},
    { 53, "Brown Concrete",                    OnePicture,   Solid},
    { 54, "Red Concrete",                      OnePicture,   Solid},
    { 55, "Orange Concrete",                   OnePicture,   Solid},
    { 56, "Yellow Concrete",                   OnePicture,   Solid},
    { 57, "Lime Concrete",                     OnePicture,   Solid},
    { 58, "Green Concrete",                    OnePicture,   Solid},
    { 59, "Cyan Concrete",                     OnePicture,   Solid},
    { 60, "Sky Blue Concrete",                 OnePicture,   Solid},
    { 61, "Blue Concrete",                     OnePicture,   Solid},
    { 62, "Magenta Concrete",                  OnePicture,   Solid},
    { 63, "Purple Concrete",                   OnePicture,   Solid},
    { 64, "Pink Concrete",                     OnePicture,   Solid},
    { 65, "Pitcher Plant",                     OnePicture,   Solid},
    { 66, "Portuguese Man-of-War",             OnePicture,   Solid},
    { 67, "Amber",                             OnePicture,   Solid},
    { 68, "Fossil",                            Column,       Solid},
    { 69, "French Bread",                      ThreeFiles,   Solid},
    { 70, "Cambodian School",                  ThreeFiles,   Solid},
    { 71, "Eden",                              Column,       Solid},
    { 72, "X-Ray Photo",                       Column,       Solid},
    { 73, "Dice but all 1",                    OnePicture,   Solid},
    { 74, "Dice but only 456",                 ThreeFiles,   Solid},
    { 75, "Three Bamboos",                     ThreeFiles,   Solid},
    { 76, "West",                              Shared,       Solid},
    { 77, "Red Dragon",                        Shared,       Solid},
    { 78, "Limited JangKeng Rock",             ThreeFiles,   Solid},
    { 79, "Limited JangKeng Scissors",         ThreeFiles,   Solid},
    { 80, "Limited JangKeng Paper",            ThreeFiles,   Solid},
    { 81, "Totem Pole A",                      Column,       Solid},
    { 82, "Totem Pole B",                      Shared,       Solid},
    { 83, "Totem Pole C",                      Shared,       Solid},
    { 84, "Dogu",                              OnePicture,   Solid},
    { 85, "Haniwa",                            OnePicture,   Solid},
    { 86, "Mountain",                          OnePicture,   Solid},
    { 87, "Mountain Faith",                    Shared,       Solid},
    { 88, "Mountain Edge",                     Shared,       Solid},
    { 89, "Shinto",                            OnePicture,   Solid},
    { 90, "Buddhism",                          OnePicture,   Solid},
    { 91, "Taoism",                            OnePicture,   Solid},
    { 92, "Hinduism",                          OnePicture,   Solid},
    { 93, "Judaism",                           OnePicture,   Solid},
    { 94, "Christianity",                      OnePicture,   Solid},
    { 95, "Islam",                             OnePicture,   Solid},
    { 96, "Atheist",                           OnePicture,   Solid},
    { 97, "Outdoor Unit",                      Column,       Solid},
    { 98, "Gas Meter",                         Column,       Solid},
    { 99, "Garbage Bag",                       TopAndSide,   Solid},
    {100, "Designated Garbage Bag",            ThreeFiles,   Solid},
    {101, "Turntable",                         Column,       Solid},
    {102, "Mirrorball",                        OnePicture,   Solid},
    {103, "Microwave Oven",                    Column,       Solid},
    {104, "Refrigerator",                      Column,       Solid},
    {105, "Mashroom Stem",                     OnePicture,   Solid},
    {106, "Poisonous Mashroom Cap",            OnePicture,   Solid},
    {107, "Inedible Mashroom Cap",             TopAndBottom, Solid},
    {108, "Veiled Lady Mashroom Stem",         OnePicture,   Solid},
    {109, "Veiled Lady Mashroom Cap",          OnePicture,   Solid},
    {110, "Hydnellum Peckii",                  OnePicture,   Solid},
    {111, "Octopus Fungus",                    OnePicture,   Solid},
    {112, "Cordyceps Sinensis",                OnePicture,   Solid},
    {113, "Peke",                              TopAndBottom, Solid},
    {114, "Pixev",                             TopAndBottom, Solid},
    {115, "Discard",                           TopAndBottom, Solid},
    {116, "Nikoniko",                          TopAndBottom, Solid},
    {117, "Reply",                             OnePicture,   Solid},
    {118, "Repost",                            OnePicture,   Solid},
    {119, "Like",                              OnePicture,   Solid},
    {120, "Bookmark",                          OnePicture,   Solid},
    {121, "Eyeball Dad",                       OnePicture,   Solid},
    {122, "Hair Eyeball",                      OnePicture,   Solid},
    {123, "Konororikondomome",                 OnePicture,   Solid},
    {124, "Mokumokuren",                       OnePicture,   Solid},
    {125, "Japan",                             OnePicture,   Solid},
    {126, "Rising Sun",                        OnePicture,   Solid},
    {127, "ZOLT",                              Column,       Solid},
    {128, "Marvek",                            OnePicture,   Solid},
    {129, "Allay",                             OnePicture,   Solid},
    {130, "Bogged",                            OnePicture,   Solid},
    {131, "Creeper",                           OnePicture,   Solid},
    {132, "Phantom",                           OnePicture,   Solid},
    {133, "Pillager",                          OnePicture,   Solid},
    {134, "Sniffer",                           OnePicture,   Solid},
    {135, "Vex",                               OnePicture,   Solid},
    {136, "Warden",                            OnePicture,   Solid},
    {137, "Tarot: The Fool",                   TopAndSide,   Solid},
    {138, "Tarot: The Magician",               Shared,       Solid},
    {139, "Tarot: The High Priestess",         Shared,       Solid},
    {140, "Tarot: The Empress",                Shared,       Solid},
    {141, "Tarot: The Emperor",                Shared,       Solid},
    {142, "Tarot: The Hierophant",             Shared,       Solid},
    {143, "Tarot: The Lovers",                 Shared,       Solid},
    {144, "Tarot: The Chariot",                Shared,       Solid},
    {145, "Tarot: Strength",                   Shared,       Solid},
    {146, "Tarot: The Hermit",                 Shared,       Solid},
    {147, "Tarot: Wheel of Fortune",           Shared,       Solid},
    {148, "Tarot: Justice",                    Shared,       Solid},
    {149, "Tarot: The Hanged Man",             Shared,       Solid},
    {150, "Tarot: Death",                      Shared,       Solid},
    {151, "Tarot: Temperance",                 Shared,       Solid},
    {152, "Tarot: The Devil",                  Shared,       Solid},
    {153, "Tarot: The Tower",                  Shared,       Solid},
    {154, "Tarot: The Star",                   Shared,       Solid},
    {155, "Tarot: The Moon",                   Shared,       Solid},
    {156, "Tarot: The Sun",                    Shared,       Solid},
    {157, "Tarot: Judgement",                  Shared,       Solid},
    {158, "Tarot: The World",                  Shared,       Solid},
    {159, "Good",                              OnePicture,   Solid},
    {160, "Bad",                               OnePicture,   Solid},
    {161, "Diode",                             Column,       Solid},
    {162, "NPN Transistor",                    Column,       Solid},
    {163, "PNP Transistor",                    Shared,       Solid},
    {164, "Source",                            Column,       Solid},
    {165, "Oscillator",                        Column,       Solid},
    {166, "Resistance",                        Column,       Solid},
    {167, "Capacitance",                       Column,       Solid},
    {168, "Inductance",                        Column,       Solid},
    {169, "Switch",                            Shared,       Solid},
    {170, "Blackbox",                          Column,       Solid},
    {171, "Grand",                             Column,       Solid},
    {172, "Terminal",                          Shared,       Solid},
    {173, "Wire Horizontal",                   Column,       Solid},
    {174, "Wire Vertical",                     Shared,       Solid},
    {175, "Wire Cross",                        Shared,       Solid},
    {176, "Wire Cross with Dot",               Shared,       Solid},
    {177, "Wire T Up",                         Shared,       Solid},
    {178, "Wire T Down",                       Shared,       Solid},
    {179, "Wire T Left",                       Shared,       Solid},
    {180, "Wire T Right",                      Shared,       Solid},
    {181, "Wire Corner Left Up",               Shared,       Solid},
    {182, "Wire Corner Left Down",             Shared,       Solid},
    {183, "Wire Corner Right Up",              Shared,       Solid},
    {184, "Wire Corner Right Down",            Shared,       Solid},
    {185, "Number '0'",                        OnePicture,   Solid},
    {186, "Number '1'",                        OnePicture,   Solid},
    {187, "Number '2'",                        OnePicture,   Solid},
    {188, "Number '3'",                        OnePicture,   Solid},
    {189, "Number '4'",                        OnePicture,   Solid},
    {190, "Number '5'",                        OnePicture,   Solid},
    {191, "Number '6'",                        OnePicture,   Solid},
    {192, "Number '7'",                        OnePicture,   Solid},
    {193, "Number '8'",                        OnePicture,   Solid},
    {194, "Number '9'",                        OnePicture,   Solid},
    {195, "Alphabet 'A'",                      OnePicture,   Solid},
    {196, "Alphabet 'B'",                      OnePicture,   Solid},
    {197, "Alphabet 'C'",                      OnePicture,   Solid},
    {198, "Alphabet 'D'",                      OnePicture,   Solid},
    {199, "Alphabet 'E'",                      OnePicture,   Solid},
    {200, "Alphabet 'F'",                      OnePicture,   Solid},
    {201, "Alphabet 'G'",                      OnePicture,   Solid},
    {202, "Alphabet 'H'",                      OnePicture,   Solid},
    {203, "Alphabet 'I'",                      OnePicture,   Solid},
    {204, "Alphabet 'J'",                      OnePicture,   Solid},
    {205, "Alphabet 'K'",                      OnePicture,   Solid},
    {206, "Alphabet 'L'",                      OnePicture,   Solid},
    {207, "Alphabet 'M'",                      OnePicture,   Solid},
    {208, "Alphabet 'N'",                      OnePicture,   Solid},
    {209, "Alphabet 'O'",                      OnePicture,   Solid},
    {210, "Alphabet 'P'",                      OnePicture,   Solid},
    {211, "Alphabet 'Q'",                      OnePicture,   Solid},
    {212, "Alphabet 'R'",                      OnePicture,   Solid},
    {213, "Alphabet 'S'",                      OnePicture,   Solid},
    {214, "Alphabet 'T'",                      OnePicture,   Solid},
    {215, "Alphabet 'U'",                      OnePicture,   Solid},
    {216, "Alphabet 'V'",                      OnePicture,   Solid},
    {217, "Alphabet 'W'",                      OnePicture,   Solid},
    {218, "Alphabet 'X'",                      OnePicture,   Solid},
    {219, "Alphabet 'Y'",                      OnePicture,   Solid},
    {220, "Alphabet 'Z'",                      OnePicture,   Solid},
    {221, "Symbol Space",                      OnePicture,   Solid},
    {222, "Symbol Period",                     OnePicture,   Solid},
    {223, "Symbol Comma",                      OnePicture,   Solid},
    {224, "Symbol Question",                   OnePicture,   Solid},
    {225, "Symbol Exclamation",                OnePicture,   Solid},
    {226, "Symbol Plus",                       OnePicture,   Solid},
    {227, "Symbol Minus",                      OnePicture,   Solid},
    {228, "Symbol Cross",                      OnePicture,   Solid},
    {229, "Symbol Slash",                      OnePicture,   Solid},
    {230, "Symbol Equal",                      OnePicture,   Solid},
    {231, "Symbol Parentesis Open",            OnePicture,   Solid},
    {232, "Symbol Parentesis Close",           OnePicture,   Solid},
    {233, "Symbol Colon",                      OnePicture,   Solid},
    {234, "Symbol Semicolon",                  OnePicture,   Solid},
    {235, "Symbol Single Quatation",           OnePicture,   Solid},
    {236, "Symbol Double Quatation",           OnePicture,   Solid},
    {237, "Symbol At",                         OnePicture,   Solid},
    {238, "Symbol Tilde",                      OnePicture,   Solid},
    {239, "Symbol Hat",                        OnePicture,   Solid},
    {240, "Symbol Underbar",                   OnePicture,   Solid},
    {241, "Kanji Higashi",                     OnePicture,   Solid},
    {242, "Kanji Minami",                      OnePicture,   Solid},
    {243, "Kanji Nishi",                       OnePicture,   Solid},
    {244, "Kanji Kita",                        OnePicture,   Solid},
    {245, "Kanji Naka",                        OnePicture,   Solid},
    {246, "Kanji Yama",                        OnePicture,   Solid},
    {247, "Kanji Ishi",                        OnePicture,   Solid},
    {248, "Kanji Ki",                          OnePicture,   Solid},
    {249, "Kanji Michi A",                     OnePicture,   Solid},
    {250, "Kanji Michi B",                     OnePicture,   Solid},
    {251, "Kanji Michi C",                     OnePicture,   Solid},
    {252, "Kanji Michi D",                     OnePicture,   Solid},
    {253, "Kanji Kokoro",                      OnePicture,   Solid},
    {254, "Kanji Waza",                        OnePicture,   Solid},
    {255, "Kanji Karada",                      OnePicture,   Solid},
};
// clang-format on

// Faces that show another type's file. A null top or side means the
// type's own top.bmp or side.bmp; a null bottom means the same as the top.
struct SharedFaces {
    // Both ends are included, so a range for one type repeats its ID. The ranges do not overlap;
    // if two did, the earlier one in the array would win.
    int firstId, lastId;
    // Written as folder and file without the leading "img/" and the ".bmp" ending, which path()
    // adds: "grass/top" becomes "img/grass/top.bmp".
    const char* top;
    const char* side;
    // A type's own bottom.bmp is not a fallback here: to show it, the file has to be named. With
    // null, PNP Transistor gets pnp/top.bmp below as well as above.
    const char* bottom;
};

// Every row marked Shared needs a range here, because makeEntry dereferences the lookup's result
// without a null test. The folders are spelled out and do not pass through blockFolder, so a
// lending type whose folder changes, such as the_fool for the 21 types 138 to 158, has to be
// changed here as well.
const SharedFaces sharedFaces[] = {
    {2, 2, "grass/top", "grass/side", "soil/top"},
    {76, 77, nullptr, "three_bamboos/side", "three_bamboos/bottom"},
    {82, 83, "totempole_a/top", nullptr, "totempole_a/top"},
    {87, 88, "mountain/top", nullptr, "mountain/top"},
    {138, 158, nullptr, "the_fool/side", "the_fool/side"},
    {163, 163, nullptr, "npn/side", nullptr},
    {169, 169, nullptr, "wire_h/side", nullptr},
    {172, 172, nullptr, "wire_h/side", nullptr},
    {174, 184, nullptr, "wire_h/side", nullptr},
};

// Folders that the naming rules do not give.
// Laid out by hand, row by row.
// clang-format off
const std::map<int, const char*> folderExceptions = {
    {73, "dice_1"},       {74, "dice_456"},       {78, "limited_R"},
    {79, "limited_S"},    {80, "limited_P"},      {81, "totempole_a"},
    {82, "totempole_b"},  {83, "totempole_c"},    {162, "npn"},
    {163, "pnp"},         {172, "wire_terminal"}, {173, "wire_h"},
    {174, "wire_v"},      {176, "wire_cross_dot"}, {177, "wire_t_u"},
    {178, "wire_t_d"},    {179, "wire_t_l"},      {180, "wire_t_r"},
    {181, "wire_lu"},     {182, "wire_ld"},       {183, "wire_ru"},
    {184, "wire_rd"},     {235, "sl_single_quotation"},
    {236, "sl_double_quotation"},
};
// clang-format on

// Types built with a skin type other than their pattern's; their faces
// come out the same either way.
const std::map<int, int> skinTypeExceptions = {{73, 1}, {159, 1}, {160, 1}, {100, 3}};

// Lower case, spaces to underscores: "Oak Log" -> "oak_log".
std::string folderFromWords(const std::string& words) {
    std::string folder;
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char can hold. Punctuation passes through unchanged, so "X-Ray Photo" gives
    // "x-ray_photo".
    for (char c : words)
        folder += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folder;
}

// Returns the string unchanged when it does not start with the prefix. A string shorter than the
// prefix is handled too: compare then looks at the characters there are and reports a difference.
std::string withoutPrefix(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0 ? s.substr(prefix.size()) : s;
}

// Takes its argument by value and edits that copy, so the caller's string stays as it was. The
// colour folders use it to join words before folderFromWords could turn their spaces into
// underscores: "Sky Blue" becomes "SkyBlue" and then "skyblue".
std::string withoutSpaces(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// Has to give exactly the text that makeEntry builds for a type's own files, since
// textureLoadOrder recognises a repeated picture by its path alone. "three_bamboos/side" gives
// "img/three_bamboos/side.bmp", the same string that type 75 has for its own side, so the file
// takes one slot.
std::string path(const std::string& folderAndFile) { return "img/" + folderAndFile + ".bmp"; }

// Searches the ranges in order and returns a pointer into the constant array, which stays valid
// and is not to be freed. An ID outside all the ranges gives null.
const SharedFaces* sharedFacesOf(int id) {
    for (const SharedFaces& shared : sharedFaces)
        if (id >= shared.firstId && id <= shared.lastId)
            return &shared;
    return nullptr;
}

// Works in three steps: choose the path for each face, choose the skin type that makes Skin show
// those faces, then apply any exception to the skin type. The paths are only text here; no file is
// opened, so a missing picture comes to light when the loader runs.
CatalogueEntry makeEntry(const Row& row) {
    // The three paths start empty and the skin type at 0, to be filled in below. Water, being
    // Liquid, gets false, true, false for the flags.
    CatalogueEntry entry{row.id, row.name, "", "", "", 0, row.flags == Solid, row.flags != Empty, row.flags == Solid};
    const std::string own = "img/" + blockFolder(row.id) + "/";
    // All three paths are made whatever the pattern. Those the type does not use never reach the
    // entry, so they are not loaded and the files need not exist.
    const std::string top = own + "top.bmp", side = own + "side.bmp", bottom = own + "bottom.bmp";
    switch (row.faces) {
    // Air keeps its empty paths. textureLoadOrder skips them, and the registry gives such faces
    // the rectangle of slot (0, 0).
    case NoFaces:
        break;
    case OnePicture:
        entry.top = entry.side = entry.bottom = top;
        break;
    case Column:
        entry.top = top, entry.side = side, entry.bottom = top;
        break;
    case ThreeFiles:
        entry.top = top, entry.side = side, entry.bottom = bottom;
        break;
    // The side repeats the top's path, which adds no file to the load order but lets skin type 2
    // take all three faces as given.
    case TopAndBottom:
        entry.top = top, entry.side = top, entry.bottom = bottom;
        break;
    case TopAndSide:
        entry.top = top, entry.side = side, entry.bottom = side;
        break;
    case Shared: {
        // Relies on sharedFaces covering the ID of each row marked Shared.
        const SharedFaces& shared = *sharedFacesOf(row.id);
        entry.top = shared.top ? path(shared.top) : top;
        entry.side = shared.side ? path(shared.side) : side;
        // Must follow the assignment of entry.top, which may itself be borrowed. For type 82 the
        // range names totempole_a/top for both, with its own side between them; for type 163 the
        // bottom takes over pnp/top.bmp.
        entry.bottom = shared.bottom ? path(shared.bottom) : entry.top;
        break;
    }
    }
    // The skin type tells the registry and Skin which faces to read. Too low a number would hide a
    // picture: type 0 spreads the top over everything, and type 1 replaces the bottom by the top.
    switch (row.faces) {
    case NoFaces:
    case OnePicture:
        entry.skinType = 0;
        break;
    case Column:
        entry.skinType = 1;
        break;
    // Compares the resolved paths, so borrowed and own files count alike. Type 82 has the same
    // file above and below and gets 1; Grass has grass/top.bmp above and soil/top.bmp below and
    // gets 2.
    case Shared:
        entry.skinType = entry.top == entry.bottom ? 1 : 2;
        break;
    // Covers ThreeFiles, TopAndBottom and TopAndSide, whose bottom differs from their top. A new
    // pattern would land here too, which shows its faces as given.
    default:
        entry.skinType = 2;
        break;
    }
    // Comes last so that it overrides the pattern's choice. Type 73 goes from 0 to 1, yet its side
    // path already equals its top, so Skin ends with the same three rectangles. Type 100 goes from
    // 2 to 3, and Skin takes both as given.
    auto exception = skinTypeExceptions.find(row.id);
    if (exception != skinTypeExceptions.end())
        entry.skinType = exception->second;
    return entry;
}

} // namespace

// Returns the folder name alone, without "img/" or a slash. The ID must lie within the table, from
// 0 to blockTypeCount - 1, because it indexes `rows` unchecked.
std::string blockFolder(int id) {
    // Looked up before the ranges below, since several exceptions lie inside them: 235 would
    // otherwise follow the symbol rule and become "sl_single_quatation" instead of
    // "sl_single_quotation".
    auto exception = folderExceptions.find(id);
    if (exception != folderExceptions.end())
        return exception->second;
    const std::string name = rows[id].name;
    // Cuts the 5 characters of " Wool", so names in this range must end that way: "Light Gray
    // Wool" gives "Light Gray", then "LightGray", and finally "wool_lightgray".
    if (id >= 33 && id <= 48)
        return "wool_" + folderFromWords(withoutSpaces(name.substr(0, name.size() - 5)));
    // The same with the 9 characters of " Concrete": "Sky Blue Concrete" gives "concrete_skyblue".
    if (id >= 49 && id <= 64)
        return "concrete_" + folderFromWords(withoutSpaces(name.substr(0, name.size() - 9)));
    // Only the prefix goes and the spaces become underscores: "Tarot: Wheel of Fortune" gives
    // "wheel_of_fortune".
    if (id >= 137 && id <= 158)
        return folderFromWords(withoutPrefix(name, "Tarot: "));
    // Position 8 is the character after the opening quote, counting from 0, so "Number '7'" gives
    // "nl_7". A change to the wording before the quote would pick another character.
    if (id >= 185 && id <= 194)
        return std::string("nl_") + name[8]; // Number 'd'
    // Here the letter stands at position 10: "Alphabet 'Q'" gives "al_q".
    if (id >= 195 && id <= 220)
        return std::string("al_") + static_cast<char>(std::tolower(name[10])); // Alphabet 'X'
    if (id >= 221 && id <= 240)
        return "sl_" + folderFromWords(withoutPrefix(name, "Symbol "));
    // Needs no upper bound, as these types run to the end of the table. "Kanji Michi A" gives
    // "cl_michi_a".
    if (id >= 241)
        return "cl_" + folderFromWords(withoutPrefix(name, "Kanji "));
    return folderFromWords(name);
}

// Element i describes ID i, because the rows are converted in table order. The list is built by
// the first call, and later calls return a reference to the same one. That first call needs the
// two exception maps to be constructed already, so it must not come from another file's static
// initialisation.
const std::vector<CatalogueEntry>& blockCatalogue() {
    static const std::vector<CatalogueEntry> entries = [] {
        std::vector<CatalogueEntry> list;
        for (const Row& row : rows)
            list.push_back(makeEntry(row));
        return list;
    }();
    return entries;
}

// Position in this list is the slot number when every file loads, as sequentialSlots assumes.
// Adding a type's new picture therefore moves each file listed after it. With addFileToAtlas a
// file that fails does not use up a slot, and the ones after it move down by one.
const std::vector<std::string>& textureLoadOrder() {
    static const std::vector<std::string> order = [] {
        const std::vector<CatalogueEntry>& entries = blockCatalogue();
        // The fallback goes first so that it takes slot 0, whose rectangle getUV(0, 0) stands in
        // for empty paths and failed files.
        std::vector<std::string> files{fallbackTexture};
        // Starts with the fallback already in it, so a type that names the same file does not load
        // it again.
        std::set<std::string> loaded(files.begin(), files.end());
        // Appends a file only on its first appearance: insert reports false in `second` for a path
        // already in the set. The set answers that question, while the vector keeps the order,
        // which the sorted set would lose.
        auto load = [&](const std::string& file) {
            if (!file.empty() && loaded.insert(file).second)
                files.push_back(file);
        };
        // Must match the path in the entries letter for letter, or the test in the loop would stop
        // holding this file back.
        const std::string wireSide = "img/wire_h/side.bmp";
        for (int id = 0; id < blockTypeCount; ++id) {
            // Two historical quirks fix the slots: Fossil's files come before
            // Amber's, and the wire side picture is loaded with "Wire Horizontal",
            // not with the first type that shows it.
            const int visit = id == 67 ? 68 : id == 68 ? 67 : id;
            // Indexed by ID, which works because blockCatalogue keeps its entries in ID order.
            const CatalogueEntry& entry = entries[visit];
            // The order top, side, bottom is part of the slot numbering. Basalt adds its top and
            // side, and its bottom is dropped as a repeat of the top. Switch (169) is the first
            // type to show the wire side but adds only its own top; the side follows directly
            // after wire_h/top.bmp when 173 is visited.
            for (const std::string* file : {&entry.top, &entry.side, &entry.bottom})
                if (*file != wireSide || visit == 173)
                    load(*file);
        }
        return files;
    }();
    return order;
}

// Earth, stone, ores, water, lava, brick, wood, leaves and mountains.
// Natural materials: stored 24-bit.

#include <cmath>
#include <string>

#include "tile.h"

namespace texgen {

namespace {

// Passed with every picture this file adds; texgen.cpp casts it to the bits per pixel of the BMP
// it writes.
constexpr Depth depth = Depth::Rgb;

// ---- speckled ground and rock ------------------------------------------
// Each pixel picks a palette letter by hash; letters repeated in `choices`
// come up more often. Then a little grain roughens the shades.

struct Speckled {
    // Names the folder under img/. drawNature files each of these pictures as the "top" face and
    // seeds its noise from the whole path, so renaming a folder also changes the pattern.
    const char* folder;
    Palette palette;
    // A letter's share of this string is its chance at each pixel: in "aaaabbbbcd", a and b get
    // about 4 pixels in 10 each, c and d about 1 in 10. Each letter needs an ink in the palette,
    // but a missing one throws only when some pixel picks it.
    const char* choices;
    int grainPercent;
};

// Plain stone and the ground of the ore tiles both use this palette and the choices below, so a
// change here recolours them together.
const Palette stoneGrey = {{'a', 0x8a8a8a}, {'b', 0x7d7d7d}, {'c', 0x6b6b6b}, {'d', 0x9b9b9b}};
const char* const stoneChoices = "aaaabbbbcd";

// Laid out by hand, row by row.
// clang-format off
const std::vector<Speckled> speckled = {
    {"soil", {{'a', 0x7a5232}, {'b', 0x6a4428}, {'c', 0x8a6040}, {'d', 0x57371f}, {'p', 0x9a8c7a}},
     "aaaabbbccdp", 5},
    {"grass", {{'a', 0x5c9c34}, {'b', 0x4f8c2b}, {'c', 0x6cb03e}, {'d', 0x417a24}}, "aaabbbccd", 4},
    {"stone", stoneGrey, stoneChoices, 4},
    {"andesite", {{'a', 0x8f8c86}, {'b', 0x827f79}, {'w', 0xcfcbc2}, {'k', 0x54524d}, {'c', 0x9d9a93}},
     "aaabbbcwwk", 3},
    {"diorite", {{'w', 0xdedcd6}, {'W', 0xeeece6}, {'g', 0xaaa8a2}, {'k', 0x3a3a3c}}, "wwwWWggkk", 2},
    {"gabbro", {{'d', 0x34383a}, {'g', 0x485246}, {'k', 0x1f2123}, {'w', 0xa4aca2}}, "ddddgggkkw", 4},
    {"granite",
     {{'p', 0xb27b66}, {'q', 0x9c6553}, {'l', 0xd9ab92}, {'k', 0x3b302c}, {'g', 0x8c8179}},
     "pppqqqllkg", 3},
    {"obsidian", {{'a', 0x17111f}, {'b', 0x221933}, {'c', 0x0d0a13}, {'p', 0x4d3675}}, "aaaabbbccp", 3},
    {"sand", {{'a', 0xdccf9c}, {'b', 0xd1c38d}, {'c', 0xe7ddb0}, {'d', 0xc2b27d}}, "aaabbbccd", 2},
    {"mud", {{'a', 0x3f3229}, {'b', 0x4b3d31}, {'c', 0x2f261f}, {'s', 0x64574b}}, "aaabbbccs", 3},
    {"leaf", {{'a', 0x2f6b23}, {'b', 0x3f7f2b}, {'c', 0x1d4b17}, {'d', 0x53963a}, {'g', 0x12300d}},
     "aaabbbcddg", 5},
};
// clang-format on

// ---- drawn rock, liquids, brick and mountains ----------------------------

struct Drawn {
    // Folder, face, palette and eight rows of eight letters, top row first. paint throws on a
    // missing row, a wrong length or a letter without an ink.
    Drawing drawing;
    int grainPercent;
};

const Palette grassSide = {{'G', 0x5c9c34}, {'g', 0x4f8c2b}, {'h', 0x6cb03e}, {'a', 0x7a5232},
                           {'b', 0x6a4428}, {'c', 0x8a6040}, {'p', 0x9a8c7a}};
const Palette brick = {{'r', 0xa3452f}, {'R', 0xb6583b}, {'q', 0x8b3827}, {'m', 0xcbc2b1}, {'M', 0xa9a192}};
// Shared by the peak and its two building blocks, so sky, snow and rock keep the same colours
// where the blocks meet.
const Palette mountain = {{'s', 0x8ec4f0}, {'S', 0xa8d4f6}, {'w', 0xf4f8fc}, {'W', 0xc6d6e8},
                          {'r', 0x7b7169}, {'R', 0x5b534d}, {'g', 0x4e7a3a}};

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawn> drawn = {
    {{"grass", "side", grassSide, {"hGgGhGgG",   // a green fringe over the soil
                                   "GgGGgGGh",
                                   "GaGgbGgG",
                                   "abGacGba",
                                   "acbaaGab",
                                   "baacbaac",
                                   "acpbaacb",
                                   "abaacbpa"}}, 4},
    {{"cobblestone", "top", {{'a', 0x8c8c8c}, {'b', 0x717171}, {'c', 0x9e9e9e}, {'d', 0x7e7e7e},
                             {'.', 0x474747}},
      {"aaa.bbbb",
       "aaa.bbbb",
       "a...bbb.",
       ".ccc...d",
       "cccc.ddd",
       "ccc.dddd",
       "..b.ddd.",
       "bbbb...a"}}, 6},
    {{"deepslate", "top", {{'a', 0x4d4d55}, {'b', 0x3f3f47}, {'c', 0x5c5c64}, {'d', 0x303039}},
      {"aaacaaaa",
       "dbbbbddb",
       "aaaaaaca",
       "bbdbbbbb",
       "caaaaaaa",
       "bbbbdbbd",
       "aacaaaaa",
       "dbbbbbdb"}}, 4},
    {{"rhyolite", "top", {{'a', 0xc5ab9f}, {'b', 0xb09489}, {'c', 0xdac6ba}, {'d', 0x997d73}},
      {"aaccaaaa",
       "aaaaccaa",
       "bbaaaacb",
       "aabbaaaa",
       "aaaabbaa",
       "ccaaaadd",
       "aaccaaaa",
       "ddaaddaa"}}, 3},
    {{"basalt", "top", {{'a', 0x45454b}, {'b', 0x3a3a40}, {'c', 0x505057}, {'k', 0x1f1f24}},
      {"aaakbbbb",
       "aaakbbbb",
       "aaakbbbk",
       "kkkcckkk",
       "bbkccccb",
       "bbkccccb",
       "bbbkcckb",
       "kkkkkkkk"}}, 4},
    {{"basalt", "side", {{'a', 0x45454b}, {'b', 0x3a3a40}, {'c', 0x505057}, {'k', 0x1f1f24}},
      {"aakbbbkc",   // columns standing side by side
       "aakbbbkc",
       "aakbbbkc",
       "kakbbbkc",
       "aakkkbkc",
       "aakbbbkk",
       "aakbbbkc",
       "aakbbbkc"}}, 4},
    {{"sandstone", "top", {{'a', 0xd9c58b}, {'b', 0xcdb77b}, {'c', 0xe3d19d}, {'d', 0xbba367}},
      {"cccccccc",   // beds of sand pressed into stone
       "aaaaaaaa",
       "aaaabaaa",
       "bbbbbbbb",
       "dddddddd",
       "cccccccc",
       "aaabaaaa",
       "bbbbbbbb"}}, 2},
    {{"mudstone", "top", {{'a', 0x7f6f61}, {'b', 0x6f5f51}, {'c', 0x8f7f71}, {'k', 0x4b3f35}},
      {"aaaaaaaa",
       "bbbbbbbb",
       "aaakaaaa",
       "cccckccc",
       "aaaaaaaa",
       "bbbbbkbb",
       "aaaaaaka",
       "cccccccc"}}, 3},
    {{"water", "top", {{'b', 0x2b5bd8}, {'d', 0x2349b6}, {'l', 0x4d7ee9}, {'L', 0x9cc0ff}},
      {"bbbbbbdb",
       "bLLlbbbb",
       "lbbbLbbb",
       "bbdbbbbd",
       "bbbbbLLl",
       "dbbbLbbb",
       "bblbbbbb",
       "bbbbbdbb"}}, 3},
    {{"lava", "top", {{'o', 0xe2520c}, {'r', 0xb3300b}, {'d', 0x7c1c08}, {'y', 0xffb428},
                      {'Y', 0xfff07c}},
      {"drrroydd",   // a dark crust split by glowing cracks
       "drroYorr",
       "ooyyorrd",
       "yYyorrdd",
       "oorrrroy",
       "rrdrroyY",
       "drrroyoo",
       "rroyYorr"}}, 4},
    {{"brick", "top", brick, {"rrRrmrrr",    // the top course: bricks seen end and length on
                              "qrrrmrqr",
                              "mmmmmmmm",
                              "rmrrRrrr",
                              "rmrqrrrq",
                              "mmmmmmmm",
                              "rrrrrmRr",
                              "mmmmmmmm"}}, 4},
    {{"brick", "side", brick, {"rRrmrrRr",   // courses in running bond
                               "rrrmrqrr",
                               "qrrmrrrq",
                               "mmmmmmmm",
                               "rrRrrrrm",
                               "rqrrRrrm",
                               "rrrrrqrm",
                               "mmmmmmmm"}}, 4},
    {{"brick", "bottom", brick, {"MMMmMMMM",  // the mortar bed the bricks were laid in
                                 "MrrMMqrM",
                                 "MMMMMMMM",
                                 "mMMMrqMM",
                                 "MMqMMMMm",
                                 "MMMMMMMM",
                                 "rMMMMrrM",
                                 "MMMmMMMM"}}, 4},
    {{"mountain", "top", mountain, {"ssSsssss",   // a snowy peak against the sky
                                    "sssswsss",
                                    "sssWwwss",
                                    "ssWwrwws",
                                    "sWrwrRws",
                                    "srrRrrRr",
                                    "rrRrrRRr",
                                    "gRrgRrgg"}}, 2},
    // The mountain's building blocks: its face, a wall of rock streaked
    // with snow, and its edge, the slope against the sky.
    {{"mountain_faith", "side", mountain, {"wWwrwwWr",
                                           "rwrRwrwr",
                                           "rrRrrWrR",
                                           "RrrwrrrW",
                                           "rWrrRrrr",
                                           "rrrRrwrR",
                                           "RrWrrrRr",
                                           "rrrrRrrr"}}, 3},
    {{"mountain_edge", "side", mountain, {"sssssssw",
                                          "ssSsssWr",
                                          "sssssWrr",
                                          "sssswrrR",
                                          "sssWrrRr",
                                          "sswrRrrr",
                                          "sWrrrRrr",
                                          "wrRrrrrR"}}, 3},
};
// clang-format on

// ---- logs ----------------------------------------------------------------

struct Log {
    // Holds both faces: "top" is computed by logEnd, "side" is painted from barkRows.
    const char* folder;
    // These three colour the cut end only: bark for the rim, light and dark for the rings. The
    // side takes its colours from barkPalette, whose first ink repeats bark in each row of the
    // table, so the two need changing together.
    Colour bark, light, dark;
    // Read only by logEnd, for the rim; the marks on the side are letters in barkRows.
    bool spottedBark; // birch: white bark with black marks
    Palette barkPalette;
    Rows barkRows;
};

// Laid out by hand, row by row.
// clang-format off
const std::vector<Log> logs = {
    {"oak_log", 0x5e4428, 0xbb9763, 0x9a7648, false,
     {{'B', 0x5e4428}, {'b', 0x4b351f}, {'c', 0x705434}, {'k', 0x36260f}},
     {"BkBcBbkB",
      "BkBcbBkB",
      "BkcBbBkB",
      "BbkBbBkc",
      "BbkBcBbk",
      "cBkBcBbk",
      "cBkbBBbk",
      "BBkbBcBk"}},
    {"spruce_log", 0x3b2816, 0x9e7a52, 0x7a5634, false,
     {{'D', 0x3b2816}, {'d', 0x2e1e10}, {'e', 0x4b3521}, {'f', 0x1f1407}},
     {"DdeDfDdD",   // dark, scaly bark
      "DfDDdeDf",
      "eDdfDDdD",
      "DdDeDfeD",
      "fDeDdDDd",
      "DdDfeDdD",
      "DeDdDfDe",
      "dDfDeDdD"}},
    {"birch_log", 0xe6e2d6, 0xdccb9f, 0xc3ae7f, true,
     {{'w', 0xe6e2d6}, {'W', 0xf5f3ec}, {'g', 0xbab4a6}, {'k', 0x27231f}},
     {"wWwwwWww",   // white bark with black marks
      "wkkkwwww",
      "wwwwwwgw",
      "wWwwkkkw",
      "gwwwwwww",
      "wwkkwwwW",
      "wwwwwwgw",
      "Wkwwwwkk"}},
};
// clang-format on

// A log's cut end: bark round the rim, growth rings about the pith.
Tile logEnd(const Log& log, std::uint32_t seed) {
    Tile tile;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            // The rim is one pixel wide, which leaves a 6 x 6 square for the rings.
            const bool rim = x == 0 || y == 0 || x == tileSize - 1 || y == tileSize - 1;
            if (rim) {
                // Marks about three rim pixels in ten. The shade below swaps x and y to get a
                // noise value of its own: with the same one, unmarked birch pixels would all have
                // noise of 0.3 or more and so never a factor below 0.96. Only where x equals y are
                // the two values the same.
                const bool mark = log.spottedBark && noise01(seed, x, y) < 0.3;
                tile.set(x, y, mark ? 0x27231f : scale(log.bark, 0.9 + 0.2 * noise01(seed, y, x)));
                continue;
            }
            // Rings by distance from the pith: the pith itself, then light
            // and dark wood by turns.
            const int ring = static_cast<int>(std::hypot(x - 3.5, y - 3.5));
            // The tile's middle lies between pixels, hence 3.5, which keeps the rings symmetrical.
            // The four pixels round it are 0.71 away and truncate to ring 0; (2, 3) at 1.58 is
            // ring 1, light; (1, 3) at 2.55 is ring 2, dark; the corner (1, 1) at 3.54 is ring 3,
            // light again. The pith is the dark wood taken a quarter of the way to black.
            const Colour pith = mix(log.dark, 0x000000, 0.25);
            tile.set(x, y, ring == 0 ? pith : ring % 2 ? log.light : log.dark);
        }
    return tile;
}

// ---- planks ----------------------------------------------------------------

struct Planks {
    const char* folder;
    // The middle shade; planksTile derives the seams, streaks and lighter rows from it.
    Colour wood;
};

const Planks planks[] = {{"oak_wood", 0xb08a52}, {"spruce_wood", 0x7a583a}, {"birch_wood", 0xd8c68f}};

// Two boards, three pixels wide, each with a dark seam under it, a butt
// joint somewhere along it, and a few streaks of grain.
Tile planksTile(const Planks& p, std::uint32_t seed) {
    // Gives the letters L, l, m, d and D, so rowShade and the streaks below may use only these.
    const Palette shades = shadesOf(p.wood);
    // One letter for each row of the tile, indexed by y without a check, so its length must match
    // tileSize. The D in rows 3 and 7 is the seam that closes each board.
    const char* const rowShade = "lmmDmlmD";
    Tile tile;
    for (int y = 0; y < tileSize; ++y) {
        const int board = y / 4;
        // Rows 0 to 3 are board 0 and rows 4 to 7 board 1; different columns keep the two joints
        // from lining up.
        const int joint = board == 0 ? 5 : 1;
        for (int x = 0; x < tileSize; ++x) {
            char shade = rowShade[y];
            // Seam rows pass through unchanged. The joint is tested before the streaks, because a
            // streak there would lighten it from D, 40 percent towards black, to d, 22 percent. Of
            // the other pixels about 22 in 100 become streaks.
            if (shade != 'D' && x == joint)
                shade = 'D';
            else if (shade != 'D' && noise01(seed, x, y) < 0.22)
                shade = 'd';
            tile.set(x, y, inkOf(shades, shade, p.folder));
        }
    }
    // The same seed serves here because grain alters it before use, so the jitter does not follow
    // the streaks.
    grain(tile, seed, 3);
    return tile;
}

// ---- ores ------------------------------------------------------------------

struct Ore {
    const char* folder;
    // A fleck takes one pixel of shine, two of metal and one of shadow. The shadow need not be a
    // darker metal: copper's is a green.
    Colour metal, shine, shadow;
    bool glows; // uranium tints the stone round its flecks green
};

// Laid out by hand, row by row.
// clang-format off
const Ore ores[] = {
    {"iron", 0xd8a27c, 0xf2cdb0, 0x9c6640, false},
    {"copper", 0xdb6c30, 0xf5a466, 0x3c9c7c, false},
    {"gold", 0xf2c41e, 0xfff27c, 0xb08010, false},
    {"tin", 0xcfcdc2, 0xf3f1e8, 0x3a3a38, false},
    {"platinum", 0xe4ecfa, 0xffffff, 0x8c9ab8, false},
    {"uranium", 0x6cf03a, 0xc8ff8a, 0x2a8a1a, true},
};
// clang-format on

// Grey stone with four flecks of the metal, one in each quarter of the
// block at a hashed spot: a shiny pixel, two of metal and a shadowed one.
Tile oreTile(const Ore& ore, std::uint32_t seed) {
    const std::string what = imgPath(ore.folder, "top");
    // Stone's palette but the ore's own seed, so each ore has its own pattern of ground.
    Tile tile = speckle(stoneGrey, stoneChoices, seed, what);
    // Grain comes before the flecks, so that the metal keeps the exact colours of the table. The 4
    // matches the grain of plain stone.
    grain(tile, seed, 4);
    // Indexed [y][x], the other way round from Tile::set. It remembers where the metal lies for
    // the glow further down.
    bool fleck[tileSize][tileSize] = {};
    for (int quarter = 0; quarter < 4; ++quarter) {
        // The offset is 0 to 2, so a fleck two pixels wide stays inside its quarter of four:
        // quarter 1 with offset 2 starts at x = 6 and ends at 7. The last argument of mixHash, 1,
        // 2 or 3, gives x, y and the missing pixel separate hashes.
        const int fx = (quarter % 2) * 4 + static_cast<int>(mixHash(seed, quarter, 1) % 3);
        const int fy = (quarter / 2) * 4 + static_cast<int>(mixHash(seed, quarter, 2) % 3);
        const Colour look[4] = {ore.shine, ore.metal, ore.metal, ore.shadow};
        const int missing = static_cast<int>(mixHash(seed, quarter, 3) % 5); // 4: none missing
        for (int i = 0; i < 4; ++i) {
            // The shiny pixel is kept whatever the hash says, so both 0 and 4 leave the fleck
            // whole, while 1, 2 or 3 drops that pixel and lets the stone show.
            if (i == missing && i != 0)
                continue;
            // Index 0 is the upper left pixel, 1 the upper right, 2 the lower left and 3 the lower
            // right, so the light seems to fall from the upper left.
            tile.set(fx + i % 2, fy + i / 2, look[i]);
            fleck[fy + i / 2][fx + i % 2] = true;
        }
    }
    // Runs after all four flecks are set, since a pixel may border a fleck of another quarter.
    // Only the fleck map decides what is tinted, so the tint cannot spread from one tinted pixel
    // to the next.
    if (ore.glows)
        for (int y = 0; y < tileSize; ++y)
            for (int x = 0; x < tileSize; ++x) {
                if (fleck[y][x])
                    continue;
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // Diagonal neighbours count too. The bounds have to be tested before fleck
                        // is read, as a pixel on the edge has neighbours outside the array.
                        near = near || (nx >= 0 && ny >= 0 && nx < tileSize && ny < tileSize && fleck[ny][nx]);
                    }
                if (near)
                    tile.set(x, y, mix(tile.at(x, y), ore.metal, 0.35));
            }
    return tile;
}

} // namespace

// Adds every picture of this file to the book. The path serves as key, as label in error messages
// and as seed, so each run draws the same pictures and blocks that share a palette still differ. A
// path already in the book, or a faulty table, ends the run of tables with a DrawingError.
void drawNature(TileBook& book) {
    for (const Speckled& s : speckled) {
        const std::string path = imgPath(s.folder, "top");
        Tile tile = speckle(s.palette, s.choices, hashOf(path), path);
        grain(tile, hashOf(path), s.grainPercent);
        book.add(path, depth, tile);
    }
    for (const Drawn& d : drawn) {
        const std::string path = imgPath(d.drawing.folder, d.drawing.face);
        Tile tile = paint(d.drawing.palette, d.drawing.rows, path);
        // Grain goes over the painted letters, so two pixels with the same letter can end up
        // slightly different.
        grain(tile, hashOf(path), d.grainPercent);
        book.add(path, depth, tile);
    }
    for (const Log& log : logs) {
        const std::string top = imgPath(log.folder, "top"), side = imgPath(log.folder, "side");
        // Top and side are seeded from their own paths. The cut end gets no grain, as logEnd
        // already varies the rim and the rings are meant to stay flat; only the bark is roughened
        // below.
        book.add(top, depth, logEnd(log, hashOf(top)));
        Tile bark = paint(log.barkPalette, log.barkRows, side);
        grain(bark, hashOf(side), 4);
        book.add(side, depth, bark);
    }
    for (const Planks& p : planks) {
        const std::string path = imgPath(p.folder, "top");
        // planksTile and oreTile put on their own grain, so none is added here or in the loop
        // below.
        book.add(path, depth, planksTile(p, hashOf(path)));
    }
    for (const Ore& ore : ores) {
        const std::string path = imgPath(ore.folder, "top");
        book.add(path, depth, oreTile(ore, hashOf(path)));
    }
}

} // namespace texgen

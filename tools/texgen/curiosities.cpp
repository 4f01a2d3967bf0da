// Odd things of the world: plants and finds, food, buildings, clay figures,
// totem poles and religions. Made things: stored 32-bit, alpha 255.

#include <string>

#include "tile.h"

namespace texgen {

namespace {

constexpr Depth depth = Depth::Rgba;

const Palette fossilStone = {{'s', 0xc8b898}, {'S', 0xb4a482}, {'b', 0xf0e6cc}, {'B', 0x8a7a5a}};
const Palette xray = {{'k', 0x0f1726}, {'g', 0x2c3c56}, {'w', 0xdce6f0}, {'W', 0x9aaac0}};
const Palette totem = {{'n', 0x8a5a30}, {'N', 0x6a4220}, {'k', 0x1c1410}, {'w', 0xf0ead8},
                       {'r', 0xb82a1a}, {'t', 0x2a8a8a}, {'y', 0xe8b83a}, {'g', 0x3a7a3a}};

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> finds = {
    {"pitcher_plant", "top",
     {{'b', 0x263a1c}, {'g', 0x6aa83a}, {'G', 0x4a8a2a}, {'r', 0xb02a3a}, {'R', 0x8a1a2a},
      {'k', 0x1a1208}},
     {"bRRRRbbb",   // a red lid over the mouth of a green pitcher
      "bbbRRbbb",
      "brkkkkrb",
      "bgrrrrgb",
      "bgGgrgGb",
      "bgGrgGgb",
      "bbgGgGbb",
      "bbbggbbb"}},
    {"portuguese_man-of-war", "top",
     {{'B', 0x1f5f9a}, {'p', 0x9ab4f0}, {'P', 0xc6b4f4}, {'m', 0xd45ab4}, {'t', 0x5a4ab0},
      {'T', 0x8a6ad0}},
     {"BBBmmBBB",   // the violet float and its crest, tentacles trailing in the sea
      "BBmmPmBB",
      "BpPPPPpB",
      "ppppppPB",
      "BtTtBtBB",
      "BtBTBtTB",
      "TBtBtBtB",
      "BtBBTBBt"}},
    {"amber", "top",
     {{'o', 0xe08a1a}, {'O', 0xf6b848}, {'d', 0xb0600c}, {'k', 0x3a1e08}, {'w', 0xf8dc9c}},
     {"oOOooood",   // a fly caught in the resin
      "Oookkooo",
      "wwokkoww",
      "owwkkwwo",
      "ookkkkoo",
      "okokkoko",
      "odokkooo",
      "ddooooOd"}},
    {"fossil", "top", fossilStone,
     {"sSssssSs",   // an ammonite's coiled shell in the rock
      "ssbbbbss",
      "sbBBBBbs",
      "bBbbbbBb",
      "bBbBBbBb",
      "bBbBbbBb",
      "sbBbBBbs",
      "ssbbbbSs"}},
    {"fossil", "side", fossilStone,
     {"sSssssss",   // a fish's bones: skull, spine, ribs and tail
      "sssbsbsb",
      "bbsbsbsb",
      "bBbbbbbb",
      "bbsbsbsb",
      "sssbsbsb",
      "sssssssS",
      "sSssSsss"}},
    {"x-ray_photo", "top", xray,
     {"kkggggkk",   // a skull on the film
      "kgwwwwgk",
      "gwwwwwwg",
      "gwkwwkwg",
      "gwwwwwwg",
      "kgwkkwgk",
      "kgwWWwgk",
      "kkgwwgkk"}},
    {"x-ray_photo", "side", xray,
     {"kgggwggk",   // a chest: the spine and the ribs
      "gwwwWwwg",
      "wgggWggw",
      "gwwwWwwg",
      "wgggWggw",
      "gwwwWwwg",
      "wgggWggw",
      "kgggWggk"}},
    {"dogu", "top",
     {{'b', 0x3a2a1e}, {'c', 0xa86c40}, {'C', 0x8a5430}, {'o', 0xc88a5a}, {'k', 0x2a1a10}},
     {"bCccccCb",   // the clay figure's great goggle eyes
      "cooccooc",
      "okkookko",
      "cooccooc",
      "ccccCccc",
      "cCcCCcCc",
      "ccCccCcc",
      "bccccccb"}},
    {"haniwa", "top",
     {{'b', 0xc9b88a}, {'h', 0xc8703c}, {'H', 0xa85a2c}, {'k', 0x2a1a10}},
     {"bhhhhhhb",   // a terracotta face: hollow eyes and mouth
      "hhHhhHhh",
      "hkkhhkkh",
      "hhhhhhhh",
      "hhhHHhhh",
      "hhhkkhhh",
      "bhhkkhhb",
      "bbhhhhbb"}},
    {"totempole_a", "top", totem,
     {"rrrrrrrr",   // the pole's painted, cut top
      "rnNnnNnr",
      "rNnNNnNr",
      "rnNkkNnr",
      "rnNkkNnr",
      "rNnNNnNr",
      "rnNnnNnr",
      "rrrrrrrr"}},
    {"totempole_a", "side", totem,
     {"tnkkkknt",   // the thunderbird: wide eyes, hooked beak, wings
      "tnwkkwnt",
      "tkwkkwkt",
      "tnnyynnt",
      "tnyyyynt",
      "tnnyyynt",
      "tnnnyynt",
      "kkkkkkkk"}},
    {"totempole_b", "side", totem,
     {"rrnnnnrr",   // the bear: round ears and a mouth full of teeth
      "rkwnnwkr",
      "nkwnnwkn",
      "nnnkknnn",
      "nrrrrrrn",
      "nrwwwwrn",
      "nrrrrrrn",
      "kkkkkkkk"}},
    {"totempole_c", "side", totem,
     {"nwwnnwwn",   // the frog: bulging eyes over a wide green mouth
      "wkwnnwkw",
      "nwwnnwwn",
      "gggggggg",
      "grrrrrrg",
      "gkkkkkkg",
      "gggggggg",
      "kkkkkkkk"}},
    {"eden", "top",
     {{'g', 0x3a8a2a}, {'G', 0x2a6a1e}, {'h', 0x5aaa3a}, {'r', 0xd8202a}, {'R', 0xff8080}},
     {"gGghgGgh",   // the tree of the garden, hung with apples
      "GRrgGgGg",
      "grrGhgGg",
      "hgGgGgRr",
      "gGhgGgrr",
      "GgRrgGhg",
      "ggrrGhgG",
      "hGgGgGgg"}},
    {"eden", "side",
     {{'g', 0x3a8a2a}, {'G', 0x2a6a1e}, {'n', 0x6a4a2a}, {'N', 0x4a321a}, {'e', 0x3aa83a},
      {'E', 0xc8d84a}, {'k', 0x101010}, {'r', 0xe02020}},
     {"gGnnNngG",   // its trunk, and the serpent wound about it
      "GgnNnnGg",
      "geeeeeeg",
      "GgnNnekr",
      "gGnNneeG",
      "GgEEEEgg",
      "gGnnNngG",
      "GgnNnnGg"}},
    {"cambodian_school", "top",
     {{'t', 0xc05a2a}, {'T', 0x9a4020}, {'l', 0xd8784a}},
     {"lttltttl",   // the school's tiled roof
      "TTTTTTTT",
      "ttlttltt",
      "TTTTTTTT",
      "lttltttl",
      "TTTTTTTT",
      "ttlttltt",
      "TTTTTTTT"}},
    {"cambodian_school", "side",
     {{'T', 0x9a4020}, {'w', 0xf4f0e4}, {'y', 0xe8cc6a}, {'b', 0x3a6ab0}, {'n', 0x6a4020},
      {'g', 0x5a8a3a}},
     {"TTTTTTTT",   // yellow walls, blue shutters, a wooden door
      "wwwwwwww",
      "ybbyybby",
      "ybbyybby",
      "yyyyyyyy",
      "ybbynnyy",
      "ybbynnyy",
      "ggggnngg"}},
    {"cambodian_school", "bottom",
     {{'a', 0xd8c8a8}, {'b', 0xa89878}},
     {"aaaabbbb",   // the floor tiles of the classroom
      "aaaabbbb",
      "aaaabbbb",
      "aaaabbbb",
      "bbbbaaaa",
      "bbbbaaaa",
      "bbbbaaaa",
      "bbbbaaaa"}},
    {"french_bread", "top",
     {{'c', 0xc8862e}, {'C', 0xa8661a}, {'l', 0xf0c87a}},
     {"lcccClcc",   // the golden crust and its slashed scores
      "llcccllc",
      "cllcccll",
      "ccllcccl",
      "Cccllccc",
      "lcccllcc",
      "llcccllc",
      "cllcccll"}},
    {"french_bread", "side",
     {{'c', 0xb87420}, {'C', 0x8e5614}, {'w', 0xf2e2b8}, {'h', 0xd6bc88}},
     {"CcCCcCCc",   // cut: soft crumb with its holes, inside the crust
      "cwwhwwwc",
      "cwwwwhwc",
      "chwwwwwc",
      "cwwhwwhc",
      "cwwwwwwc",
      "cwhwwhwc",
      "CCcCCCcC"}},
    {"french_bread", "bottom",
     {{'f', 0xe0b878}, {'F', 0xd0a060}, {'k', 0x8a5a24}},
     {"fFffffFf",   // the floury underside, dotted by the oven
      "ffkfffkf",
      "Ffffffff",
      "ffffkfff",
      "fkfffffF",
      "fffFffkf",
      "ffkfffff",
      "Ffffkfff"}},
};
// clang-format on

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> religions = {
    {"shinto", "top", {{'.', 0xf6f4ee}, {'k', 0x222222}, {'r', 0xd83a1e}},
     {"kkkkkkkk",   // a torii gate
      ".rrrrrr.",
      "..r..r..",
      "rrrrrrrr",
      "..r..r..",
      "..r..r..",
      "..r..r..",
      ".rr..rr."}},
    {"buddhism", "top", {{'.', 0x7a1f1f}, {'y', 0xf0c040}, {'o', 0xb88a20}},
     {"..yyyy..",   // the wheel of the dharma, eight spokes
      ".yy..yy.",
      "y.y..y.y",
      "y..oo..y",
      "yyyooyyy",
      "y.y..y.y",
      ".yy..yy.",
      "..yyyy.."}},
    {"taoism", "top", {{'.', 0x8a9ab0}, {'k', 0x141414}, {'w', 0xf8f8f8}},
     {"..kkkk..",   // yin and yang
      ".kkkkkw.",
      "kkwkkwww",
      "kkkkwwww",
      "kkkkwwww",
      "kkkwwkww",
      ".kwwwww.",
      "..wwww.."}},
    {"hinduism", "top", {{'.', 0xf59a2e}, {'r', 0x8a1010}},
     {"......r.",   // Om
      "....r..r",
      ".....rr.",
      "rrr.....",
      "...r.rr.",
      ".rr.r..r",
      "...r...r",
      "rrr..rr."}},
    {"judaism", "top", {{'.', 0xf8f8fc}, {'b', 0x1f48b0}},
     {"...bb...",   // the star of David
      "..b..b..",
      "bbbbbbbb",
      ".b....b.",
      ".b....b.",
      "bbbbbbbb",
      "..b..b..",
      "...bb..."}},
    {"christianity", "top", {{'.', 0xe8e0f0}, {'y', 0xc8961e}, {'Y', 0x8a6410}},
     {"...yY...",   // the cross
      "...yY...",
      ".yyyyYY.",
      "...yY...",
      "...yY...",
      "...yY...",
      "...yY...",
      "...yY..."}},
    {"islam", "top", {{'.', 0x1f7a3a}, {'w', 0xf6f6f6}},
     {"..ww....",   // the crescent and the star
      ".ww.....",
      "ww....w.",
      "ww...www",
      "ww....w.",
      "ww......",
      ".ww.....",
      "..ww...."}},
    {"atheist", "top", {{'.', 0x1e2a4a}, {'c', 0x7ad0f0}, {'r', 0xf05a3a}},
     {"..cccc..",   // an atom: the world explained without gods
      "..c..c..",
      ".cccccc.",
      "c.crrc.c",
      "c.crrc.c",
      ".cccccc.",
      "..c..c..",
      "..cccc.."}},
};
// clang-format on

} // namespace

void drawCuriosities(TileBook& book) {
    addDrawings(book, depth, finds);
    addDrawings(book, depth, religions);
}

} // namespace texgen

// Creatures, spirits and yokai, and the fungi of the deep woods.
// Living things with faces: stored 32-bit, alpha 255.

#include "tile.h"

namespace texgen {

namespace {

constexpr Depth depth = Depth::Rgba;

const Palette eyeball = {{'b', 0x2a1e18}, {'w', 0xf6f2ee}, {'r', 0xd84040}, {'i', 0x8a4a1a},
                         {'k', 0x101010}, {'c', 0xb0281a}, {'s', 0xf0c8a0}, {'y', 0xe0b030}};

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> creatures = {
    {"eyeball_dad", "top", eyeball,
     {"bbwwwwbb",   // a father who is all eye, in a little red vest
      "bwrwwwwb",
      "wwwiiwww",
      "wwikkiww",
      "wwikkiwr",
      "bwwiiwwb",
      "bbwwwwbb",
      "bbscycsb"}},
    {"hair_eyeball", "top", eyeball,
     {"kbkkbkbk",   // an eye under a thatch of black hair
      "kkkkkkkk",
      "kwwwwwwk",
      "wwwiiwww",
      "wrikkiww",
      "wwwiiwrw",
      "bwwwwwwb",
      "bbwwwwbb"}},
    {"konororikondomome", "top",
     {{'b', 0x2a1a3a}, {'p', 0xd070c0}, {'P', 0xa04a98}, {'w', 0xffffff}, {'k', 0x1a0a1a},
      {'y', 0xf0e060}},
     {"ybbbbbby",   // a round pink yokai: feelers, three eyes, a wide grin
      "bybbbbyb",
      "bppppppb",
      "pwkpwkpp",
      "ppppwkpp",
      "pkkkkkkp",
      "bpkPPkpb",
      "bbPppPbb"}},
    {"mokumokuren", "top",
     {{'n', 0x8a6a40}, {'p', 0xf2ecd8}, {'w', 0xffffff}, {'k', 0x1a1a1a}},
     {"nnnnnnnn",   // eyes staring out of a torn paper screen
      "npppnppp",
      "nwkwnwkw",
      "npppnppp",
      "nnnnnnnn",
      "npppnppp",
      "nwkwnppp",
      "npppnppp"}},
    {"allay", "top",
     {{'a', 0x4ac8f0}, {'A', 0x9ae8ff}, {'k', 0x1a2a5a}, {'d', 0x2a98c8}},
     {"AAaaaaAA",   // a small blue spirit's face
      "Aaaaaaaa",
      "aakaakaa",
      "aakaakaa",
      "aaaaaaaa",
      "aaaddaaa",
      "AaaaaaaA",
      "aAaaaaAa"}},
    {"bogged", "top",
     {{'w', 0xc8c8b0}, {'g', 0x4a7a30}, {'G', 0x6a9a40}, {'k', 0x1a1a14}, {'r', 0xc03a2a}},
     {"grwwwwGg",   // a skull overgrown with moss and a red mushroom
      "gwwwwwwg",
      "wkkwwkkw",
      "wkgwwkkw",
      "wwwkkwww",
      "gwkwkwkw",
      "wwwwwwgw",
      "GgwggwgG"}},
    {"creeper", "top",
     {{'g', 0x5cb04a}, {'G', 0x7cc86a}, {'d', 0x3e8a30}, {'k', 0x101410}},
     {"gGgdgGgg",   // the green face that hisses before it bursts
      "gkkggkkd",
      "dkkgdkkg",
      "gggkkggG",
      "gGkkkkgg",
      "dgkkkkdg",
      "ggkgGkgg",
      "gdgggdgG"}},
    {"phantom", "top",
     {{'p', 0x4a5a8a}, {'P', 0x34406a}, {'g', 0x8aff6a}, {'w', 0x9aa8c8}},
     {"PpppppPP",   // the flyer of sleepless nights, green-eyed
      "pPwppwPp",
      "pggpPggp",
      "ppgpPgpp",
      "pppPPppp",
      "PpwwwwpP",
      "pPppppPp",
      "PPpPPpPP"}},
    {"pillager", "top",
     {{'k', 0x2a2a2a}, {'s', 0x9aa0a0}, {'d', 0x6a7070}, {'w', 0xe8e8e8}, {'e', 0x3a6a5a},
      {'n', 0x7a8080}},
     {"kkkkkkkk",   // grey skin, one long brow, a long nose
      "kssssssk",
      "skkkkkks",
      "swessews",
      "sssnnsss",
      "sdsnnsds",
      "ssssssss",
      "ssdddsss"}},
    {"sniffer", "top",
     {{'g', 0x5a8a3a}, {'G', 0x7aaa4a}, {'r', 0xa84a2a}, {'R', 0x8a3a1e}, {'k', 0x101010},
      {'n', 0xc8b040}, {'N', 0x9a8428}},
     {"gGgggGgg",   // the old mossy sniffer and its great nose
      "ggGgGggG",
      "rrRrrRrr",
      "rkrrrrkr",
      "rrnnnnrr",
      "rnnNNnnr",
      "rnnnnnnr",
      "RrrrrrrR"}},
    {"vex", "top",
     {{'b', 0x3a2a5a}, {'v', 0xa8b8d0}, {'w', 0xdce4f0}, {'k', 0x1a1a2a}, {'r', 0x8a2a3a}},
     {"wbvvvvbw",   // a spiteful little winged spirit
      "wvvvvvvw",
      "vkkvvkkv",
      "vvvvvvvv",
      "vvrrrrvv",
      "wvvrrvvw",
      "wbvvvvbw",
      "bwbvvbwb"}},
    {"warden", "top",
     {{'t', 0x0e3a44}, {'T', 0x1a5260}, {'c', 0x4af0f0}},
     {"cTtttTTc",   // the blind keeper of the deep, its chest aglow
      "ccTttTcc",
      "tTttttTt",
      "TttTTttT",
      "ttTccTtt",
      "tTcccctT",
      "ttTccTtt",
      "TttTTttT"}},
};
// clang-format on

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> fungi = {
    {"mashroom_stem", "top", {{'w', 0xe8dcc4}, {'f', 0xd0c0a0}, {'F', 0xf4ecdc}},
     {"wfwFwfwF",   // pale, fibrous flesh
      "wfwwFfww",
      "Ffwwwfwf",
      "wfFwwfww",
      "wwfwFwfw",
      "wFfwwwfw",
      "wwfwwFfw",
      "fwfwwwfF"}},
    {"poisonous_mashroom_cap", "top", {{'r', 0xd01818}, {'R', 0xa81010}, {'w', 0xf8f4ec}},
     {"rrrrrwwr",   // red, spotted white: leave it alone
      "rwwrrwwR",
      "rwwrrrrr",
      "rrrRrrwr",
      "rrrrrwwr",
      "wrwwrrrR",
      "rrwwrrrr",
      "RrrrrwRr"}},
    {"inedible_mashroom_cap", "top", {{'o', 0xa07a3a}, {'O', 0x806028}, {'l', 0xc09a5a}},
     {"oooOoooo",   // a dull brown cap, scaly
      "olooolOo",
      "oOoooooo",
      "ooolOooO",
      "Oooooolo",
      "oolOoooo",
      "oooooOlo",
      "oOoloooo"}},
    {"inedible_mashroom_cap", "bottom", {{'g', 0xe8dcc0}, {'l', 0xb8a880}, {'s', 0xd8ccb0}},
     {"lglglglg",   // its gills, round the stem
      "glglglgl",
      "lglssglg",
      "glsssslg",
      "glsssslg",
      "lglssglg",
      "glglglgl",
      "lglglglg"}},
    {"veiled_lady_mashroom_stem", "top", {{'w', 0xf6f4ea}, {'h', 0x6a5a3a}},
     {"wwhwwwhw",   // the white lace veil hanging round the stem
      "whwhwhww",
      "wwwwhwwh",
      "hwhwwwhw",
      "wwwhwhww",
      "whwwwwwh",
      "hwwhwhww",
      "wwhwwwhw"}},
    {"veiled_lady_mashroom_cap", "top",
     {{'o', 0x4a4a1e}, {'O', 0x62602c}, {'k', 0x23230e}, {'w', 0xf0ecd8}},
     {"oOokoOko",   // the dark, pitted cap
      "kooOkooO",
      "OkoooOko",
      "ooOkooOk",
      "kOoowkoo",
      "ooOkoOko",
      "OkooOkoO",
      "ooOkoooo"}},
    {"hydnellum_peckii", "top",
     {{'w', 0xf0e4e0}, {'p', 0xd8b0b0}, {'r', 0xc80a1a}, {'R', 0xff6a7a}},
     {"wwpwwwpw",   // pale flesh weeping drops of red
      "wRwwpwww",
      "wrwwwRwp",
      "pwwpwrww",
      "wwRwwwwp",
      "wwrwpwRw",
      "pwwwwwrw",
      "wwpwRwww"}},
    {"octopus_fungus", "top",
     {{'d', 0x3a2a1a}, {'r', 0xd8301a}, {'R', 0xa81e0e}, {'k', 0x1a1a1a}, {'w', 0xf0e8e0}},
     {"Rddrdddr",   // red arms spread from a white egg, spotted black
      "drdrddrd",
      "ddrrkrdd",
      "drrwwrrr",
      "rrrwwrrd",
      "ddrkrrdd",
      "drdrddrd",
      "rdddrddR"}},
    {"cordyceps_sinensis", "top",
     {{'d', 0x5a4030}, {'D', 0x4a3224}, {'c', 0xd8b070}, {'C', 0xa88048}, {'k', 0x3a2a14},
      {'K', 0x7a5a2a}},
     {"dDddKdDd",   // a caterpillar in the soil, the fungus rising from its head
      "ddddkddD",
      "dDddkddd",
      "dddkdDdd",
      "ddDkdddd",
      "dCcCcCdd",
      "cCcCcCcD",
      "dDddDddd"}},
};
// clang-format on

} // namespace

void drawCreatures(TileBook& book) {
    addDrawings(book, depth, creatures);
    addDrawings(book, depth, fungi);
}

} // namespace texgen

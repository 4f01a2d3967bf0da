// Things of the house and the street: appliances, rubbish bags, brand-like
// marks, flags and the little icons under a post. Made things: stored
// 32-bit, alpha 255.

#include <cmath>

#include "tile.h"

namespace texgen {

namespace {

constexpr Depth depth = Depth::Rgba;

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> appliances = {
    {"outdoor_unit", "top", {{'c', 0xd8d8cc}, {'l', 0xa8a89c}, {'k', 0x55554e}},
     {"kcccccck",   // the casing's top, slotted for air
      "cllllllc",
      "cccccccc",
      "cllllllc",
      "cccccccc",
      "cllllllc",
      "cccccccc",
      "kcccccck"}},
    {"outdoor_unit", "side", {{'c', 0xd8d8cc}, {'d', 0x3c3c3c}, {'g', 0x9a9a9a}, {'l', 0xa8a89c}},
     {"cccccccc",   // the fan behind its round grille, the service panel beside
      "cddddccc",
      "ddgdddcl",
      "dddggdcc",
      "dggdddcl",
      "dddgddcc",
      "cddddccl",
      "cccccccc"}},
    {"gas_meter", "top", {{'g', 0xc8c4b4}, {'G', 0xa8a494}, {'y', 0xc8a040}, {'k', 0x3a3020}},
     {"gggggggg",   // the two pipe unions on its top
      "gyyggyyg",
      "ykkyykky",
      "ykkyykky",
      "gyyggyyg",
      "gggggggg",
      "GGGGGGGG",
      "gggggggg"}},
    {"gas_meter", "side",
     {{'g', 0xd8d4c4}, {'G', 0xb0ac9c}, {'k', 0x1a1a1a}, {'w', 0xf0f0f0}, {'r', 0xd02020},
      {'y', 0xf0e8c8}},
     {"gggggggg",   // the counter's digits and the round test dial
      "gkkkkkkg",
      "gkwkwkrg",
      "gkkkkkkg",
      "ggGyyGgg",
      "ggyykyyg",
      "ggGyyGgg",
      "GGGGGGGG"}},
    {"microwave_oven", "top", {{'w', 0xe8e8e4}, {'g', 0xa0a0a0}, {'s', 0xc8c8c4}},
     {"wwwwwwww",   // the cabinet's top with its vent holes at the back
      "wgwgwgww",
      "wwwwwwww",
      "wwwwwwww",
      "wwwwwwww",
      "wwwwwwww",
      "wwwwwwww",
      "ssssssss"}},
    {"microwave_oven", "side",
     {{'w', 0xe8e8e4}, {'k', 0x1a1a1e}, {'K', 0x44444e}, {'b', 0x4a4a50}, {'G', 0x3ae05a},
      {'g', 0xa0a0a0}},
     {"wwwwwwww",   // the dark glass door, the display and the buttons
      "kkkkkwGw",
      "kKkkkwww",
      "kkKkkwbw",
      "kkkKkwbw",
      "kkkkkwbw",
      "wwwwwwww",
      "gwwwwwwg"}},
    {"refrigerator", "top", {{'w', 0xf0f2f4}, {'s', 0xc8ccd0}, {'k', 0x8a8e92}},
     {"ssssssss",   // the plain white top, hinges at the corners
      "swwwwwws",
      "swwwwwws",
      "swwwwwws",
      "swwwwwws",
      "swwwwwws",
      "kwwwwwwk",
      "ssssssss"}},
    {"refrigerator", "side", {{'w', 0xf0f2f4}, {'s', 0xc0c6cc}, {'h', 0x9aa0a8}},
     {"wwwwwwhw",   // freezer door above, fridge door below, and their handles
      "wwwwwwhw",
      "wwwwwwww",
      "ssssssss",
      "wwwwwwhw",
      "wwwwwwhw",
      "wwwwwwhw",
      "wwwwwwww"}},
    {"turntable", "top",
     {{'s', 0xb8b8c0}, {'k', 0x141416}, {'K', 0x34343a}, {'r', 0xd02a2a}, {'w', 0xf0f0f0}},
     {"sskkkksw",   // a record spinning, label in the middle, the arm on the groove
      "skKKKKws",
      "kKkkkwKk",
      "kKkrrkKk",
      "kKkrrkKk",
      "kKkkkkKk",
      "skKKKKks",
      "sskkkkss"}},
    {"turntable", "side",
     {{'s', 0xc0c0c8}, {'n', 0x4a2e1a}, {'N', 0x3a2212}, {'g', 0x3ae05a}, {'b', 0x202020}},
     {"ssssssss",   // the wooden plinth, its buttons and the light
      "nnnnnnnn",
      "nNnnnnNn",
      "nnnnnnnn",
      "nbsnnngn",
      "nnnnnnnn",
      "NNNNNNNN",
      "bnbbbbnb"}},
    {"mirrorball", "top",
     {{'a', 0xd8d8e0}, {'b', 0x9a9aa8}, {'c', 0x5a5a6a}, {'w', 0xffffff}, {'p', 0xff7ac8},
      {'y', 0xfff07a}, {'u', 0x7ab8ff}},
     {"cbcbcbcb",   // little mirrors, catching the lights
      "bawababc",
      "cabpbaub",
      "babawbac",
      "cawbabab",
      "babuayac",
      "cbabawbc",
      "bcbcbcbc"}},
    {"garbage_bag", "top", {{'k', 0x1c1c20}, {'K', 0x4a4a54}, {'g', 0x2e2e36}},
     {"kKkkkkKk",   // the bag's two tied ears and the folds gathered under them
      "kKKkkKKk",
      "kkKKKKkk",
      "kkkKKkkk",
      "kkgKKgkk",
      "kgkggkgk",
      "gkgkkgkg",
      "kgkkkkgk"}},
    {"garbage_bag", "side", {{'k', 0x1c1c20}, {'K', 0x4a4a54}, {'g', 0x2e2e36}},
     {"kgkkkgkk",   // black plastic, wrinkled and shiny
      "gKkkgKkk",
      "kKgkkKgk",
      "kkKgkkKg",
      "gkkKgkkK",
      "kgkkKgkk",
      "kkgkkKgk",
      "gkkgkkgk"}},
    {"designated_garbage_bag", "top",
     {{'w', 0xe8ecea}, {'W', 0xc8d0ce}, {'g', 0x2a8a4a}},
     {"wwWwwWww",   // the tied ears of a bag the town sells
      "wggWwggw",
      "WwggggwW",
      "wWwggwWw",
      "WwWggWwW",
      "wWwWWwWw",
      "WwWwwWwW",
      "wwWwwWww"}},
    {"designated_garbage_bag", "side",
     {{'w', 0xe8ecea}, {'W', 0xc8d0ce}, {'g', 0x2a8a4a}, {'p', 0xc8a890}, {'b', 0x98b8d8}},
     {"wWwwwwWw",   // see-through plastic, the town's green print, rubbish inside
      "gggggggg",
      "gwgwwgwg",
      "gggggggg",
      "wpwbwwWw",
      "Wwbwpwpw",
      "wpwwbwWw",
      "WwWwwWwW"}},
    {"designated_garbage_bag", "bottom",
     {{'w', 0xe8ecea}, {'W', 0xc8d0ce}, {'p', 0xc8a890}},
     {"wwwwWwww",   // the flat bottom, folded
      "wWwwWwpw",
      "wwWwWwww",
      "WWWWWWWW",
      "wwwwWwWw",
      "wpwwWwwW",
      "wwwwWwww",
      "wwwwWwww"}},
};
// clang-format on

// Marks of made-up brands and services, and the icons under a post.
// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> marks = {
    {"peke", "top", {{'k', 0x0c0c0c}, {'w', 0xf4f4f4}},
     {"wkkkkkkw",   // a white X on black
      "wwkkkkww",
      "kwwkkwwk",
      "kkwwwwkk",
      "kkwwwwkk",
      "kwwkkwwk",
      "wwkkkkww",
      "wkkkkkkw"}},
    {"peke", "bottom", {{'k', 0x0c0c0c}, {'w', 0xf4f4f4}},
     {"kwwwwwwk",   // the same X, black on white
      "kkwwwwkk",
      "wkkwwkkw",
      "wwkkkkww",
      "wwkkkkww",
      "wkkwwkkw",
      "kkwwwwkk",
      "kwwwwwwk"}},
    {"pixev", "top", {{'b', 0x0a8ae6}, {'w', 0xffffff}},
     {"bbbbbbbb",   // a white P on blue
      "bwwwwbbb",
      "bwbbbwbb",
      "bwbbbwbb",
      "bwwwwbbb",
      "bwbbbbbb",
      "bwbbbbbb",
      "bbbbbbbb"}},
    {"pixev", "bottom", {{'b', 0x0a8ae6}, {'w', 0xffffff}},
     {"wwwwwwww",   // a blue P on white
      "wbbbbwww",
      "wbwwwbww",
      "wbwwwbww",
      "wbbbbwww",
      "wbwwwwww",
      "wbwwwwww",
      "wwwwwwww"}},
    {"discard", "top", {{'p', 0x5a66ee}, {'w', 0xffffff}},
     {"pppppppp",   // a white game-pad face on blurple
      "ppwwwwpp",
      "pwwwwwwp",
      "pwpwwpwp",
      "pwpwwpwp",
      "pwwwwwwp",
      "ppwppwpp",
      "pppppppp"}},
    {"discard", "bottom", {{'p', 0x5a66ee}, {'w', 0xffffff}},
     {"wwwwwwww",   // the face in blurple on white
      "wwppppww",
      "wppppppw",
      "wpwppwpw",
      "wpwppwpw",
      "wppppppw",
      "wwpwwpww",
      "wwwwwwww"}},
    {"nikoniko", "top", {{'g', 0xd0d0d0}, {'k', 0x1a1a1a}, {'w', 0xf8f8f8}},
     {"ggkggkgg",   // a television with a smile on its screen
      "gggkkggg",
      "kkkkkkkk",
      "kwkwwkwk",
      "kwwwwwwk",
      "kwkwwkwk",
      "kwwkkwwk",
      "kkkkkkkk"}},
    {"nikoniko", "bottom", {{'g', 0x2a2a2a}, {'k', 0xf8f8f8}, {'w', 0x1a1a1a}},
     {"ggkggkgg",   // the same in negative
      "gggkkggg",
      "kkkkkkkk",
      "kwkwwkwk",
      "kwwwwwwk",
      "kwkwwkwk",
      "kwwkkwwk",
      "kkkkkkkk"}},
    {"reply", "top", {{'w', 0xf4f6f8}, {'b', 0x536471}},
     {"wwwwwwww",   // an arrow turning back
      "wwbwwwww",
      "wbbbbbbw",
      "bbbbbbbb",
      "wbbwwwbb",
      "wwbwwwbb",
      "wwwwwwbb",
      "wwwwwwww"}},
    {"repost", "top", {{'w', 0xf4f6f8}, {'g', 0x00ac72}},
     {"wwwwwwww",   // two arrows, passing it on and coming back
      "wwwwwgww",
      "gggggggg",
      "wwwwwgww",
      "wwgwwwww",
      "gggggggg",
      "wwgwwwww",
      "wwwwwwww"}},
    {"like", "top", {{'w', 0xf4f6f8}, {'r', 0xf0187a}},
     {"wwwwwwww",   // a heart
      "wrrwwrrw",
      "rrrrrrrr",
      "rrrrrrrr",
      "wrrrrrrw",
      "wwrrrrww",
      "wwwrrwww",
      "wwwwwwww"}},
    {"bookmark", "top", {{'w', 0xf4f6f8}, {'b', 0x1d8ee0}},
     {"wwwwwwww",   // a ribbon with a notch
      "wwbbbbww",
      "wwbbbbww",
      "wwbbbbww",
      "wwbbbbww",
      "wwbbbbww",
      "wwbwwbww",
      "wwwwwwww"}},
    {"japan", "top", {{'w', 0xf8f8f8}, {'r', 0xbc002d}, {'p', 0xe08098}},
     {"wwwwwwww",   // the red sun disc on white, its rim softened
      "wwprrpww",
      "wprrrrpw",
      "wrrrrrrw",
      "wrrrrrrw",
      "wprrrrpw",
      "wwprrpww",
      "wwwwwwww"}},
    {"zolt", "top", {{'k', 0x1a1a1a}, {'y', 0xffd820}},
     {"kkkkyyyk",   // the brand's lightning bolt
      "kkkyyykk",
      "kkyyykkk",
      "kyyyyyyk",
      "kkkyyykk",
      "kkyyykkk",
      "kyyykkkk",
      "kyykkkkk"}},
    {"zolt", "side", {{'k', 0x1a1a1a}, {'y', 0xffd820}},
     {"yykkyykk",   // its yellow and black hazard stripes
      "ykkyykky",
      "kkyykkyy",
      "kyykkyyk",
      "yykkyykk",
      "ykkyykky",
      "kkyykkyy",
      "kyykkyyk"}},
    {"marvek", "top", {{'r', 0xe2232a}, {'w', 0xffffff}},
     {"rrrrrrrr",   // a bold white M on red
      "rwrrrrwr",
      "rwwrrwwr",
      "rwrwwrwr",
      "rwrrrrwr",
      "rwrrrrwr",
      "rwrrrrwr",
      "rrrrrrrr"}},
};
// clang-format on

// The rising sun: a red disc left of the middle, sixteen rays about it,
// red and white by turns.
Tile risingSun() {
    const double pi = 3.14159265358979;
    Tile tile;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            const double dx = x + 0.5 - 3.2, dy = y + 0.5 - 4.0;
            const double angle = std::atan2(dy, dx) + pi; // 0 .. 2 pi
            const int ray = static_cast<int>(angle / (2 * pi) * 16) % 16;
            const bool disc = std::hypot(dx, dy) < 1.9;
            tile.set(x, y, disc || ray % 2 == 0 ? 0xbc002d : 0xf8f8f8);
        }
    return tile;
}

} // namespace

void drawHousehold(TileBook& book) {
    addDrawings(book, depth, appliances);
    addDrawings(book, depth, marks);
    book.add("img/rising_sun/top.bmp", depth, risingSun());
}

} // namespace texgen

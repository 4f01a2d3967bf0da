// Circuit blocks: the top of a part shows its schematic symbol on paper,
// with leads two pixels thick in rows 3-4 so parts and wires join up when
// laid in a row; the side shows the real part. Wires are drawn from a table
// of the directions they run. Flat ink on plain ground: 8-bit indexed.

#include <string>

#include "tile.h"

namespace texgen {

namespace {

// Draws the pictures of the circuit blocks and hands them to a TileBook. Parts are spelled out as
// letter rows, symbols for the tops and sides for the sides, while the tops of the wires are
// computed by wireTile from the wires table. Both ways take paper and ink from the same two
// constants and keep to the same two middle rows, so a part meets a wire without a step.
// drawCircuits is the one way in and passes this depth along with the pictures. The tables are
// vectors filled at start-up, so it must not be called from another file's static initialiser.
constexpr Depth depth = Depth::Indexed;

// Schematic paper and ink.
constexpr Colour paperColour = 0xf3efdf, inkColour = 0x1d2540;

// The real parts, seen from the side, lying on the same paper.
// Laid out by hand, row by row.
// clang-format off
const Palette parts = {
    {'p', paperColour}, {'k', 0x1a1a1e}, {'K', 0x3a3a42}, {'s', 0xa0a0a8}, {'S', 0xd6d6de},
    {'b', 0xd9c08c}, {'r', 0xb8262a}, {'n', 0x6a3a1a}, {'y', 0xd4a017}, {'u', 0x2a4aa8},
    {'U', 0x6f8fe0}, {'c', 0xc87533}, {'C', 0x8a4a1a}, {'g', 0x2e6b3a}, {'G', 0x4f9a5c},
    {'o', 0xe0a050}, {'w', 0xf8f8f8}, {'e', 0x3c9a3c}, {'Y', 0xe6d23a},
};
// clang-format on

const Palette schematic = {{'.', paperColour}, {'k', inkColour}};

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> symbols = {
    {"diode", "top", schematic, {"........",
                                 "..k..k..",
                                 "..kk.k..",
                                 "kkkkkkkk",
                                 "kkkkkkkk",
                                 "..kk.k..",
                                 "..k..k..",
                                 "........"}},
    {"npn", "top", schematic, {".....k..",     // arrow leaves on the emitter
                               "..k.k...",
                               "..kk....",
                               "kkk.....",
                               "kkk.....",
                               "..kk....",
                               "..k.kk..",
                               "....kk.."}},
    {"pnp", "top", schematic, {".....k..",     // arrow enters toward the base
                               "..k.k...",
                               "..kk....",
                               "kkk.....",
                               "kkk.....",
                               "..kkk...",
                               "..kk.k..",
                               ".....k.."}},
    {"source", "top", schematic, {"........",  // a cell: long plate +, short plate -
                                  "..k.....",
                                  "..k.k...",
                                  "kkk.kkkk",
                                  "kkk.kkkk",
                                  "..k.k...",
                                  "..k.....",
                                  "........"}},
    {"oscillator", "top", schematic, {"........", // a crystal between two plates
                                      ".k.kk.k.",
                                      ".k.kk.k.",
                                      "kk.kk.kk",
                                      "kk.kk.kk",
                                      ".k.kk.k.",
                                      ".k.kk.k.",
                                      "........"}},
    {"resistance", "top", schematic, {"........",
                                      "........",
                                      "..k...k.",
                                      "kk.k.k.k",
                                      "kk.k.k.k",
                                      "....k...",
                                      "........",
                                      "........"}},
    {"capacitance", "top", schematic, {"........",
                                       "..k..k..",
                                       "..k..k..",
                                       "kkk..kkk",
                                       "kkk..kkk",
                                       "..k..k..",
                                       "..k..k..",
                                       "........"}},
    {"inductance", "top", schematic, {"........",
                                      "........",
                                      ".k.k.k..",
                                      "k.k.k.kk",
                                      "k.k.k.kk",
                                      "........",
                                      "........",
                                      "........"}},
    {"switch", "top", schematic, {"........",
                                  "....k...",
                                  "...k....",
                                  "kkk...kk",
                                  "kkk...kk",
                                  "........",
                                  "........",
                                  "........"}},
    {"blackbox", "top", schematic, {"........",
                                    ".kkkkkk.",
                                    ".kkkkkk.",
                                    "kkkkkkkk",
                                    "kkkkkkkk",
                                    ".kkkkkk.",
                                    ".kkkkkk.",
                                    "........"}},
    {"grand", "top", schematic, {"...kk...",
                                 "...kk...",
                                 "...kk...",
                                 "kkkkkkkk",
                                 "........",
                                 ".kkkkkk.",
                                 "........",
                                 "..kkkk.."}},
    {"wire_terminal", "top", schematic, {"........",
                                         "........",
                                         "....kk..",
                                         "kkkk..k.",
                                         "kkkk..k.",
                                         "....kk..",
                                         "........",
                                         "........"}},
};
// clang-format on

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> sides = {
    {"diode", "side", parts, {"pppppppp",      // black glass body, silver cathode band
                              "pppppppp",
                              "ppkkkSpp",
                              "sskkkSss",
                              "ssKkkSss",
                              "ppkkkSpp",
                              "pppppppp",
                              "pppppppp"}},
    {"npn", "side", parts, {"pppppppp",        // a small plastic case on three legs
                            "ppkkkkpp",
                            "pkKKkkkp",
                            "pkkkkkkp",
                            "pkkkkkkp",
                            "pkkkkkkp",
                            "psppspps",
                            "psppspps"}},
    {"source", "side", parts, {"pppppppp",     // a dry cell, copper cap and nub
                               "pppppppp",
                               "kkkkkccp",
                               "kkkkkccs",
                               "KKKKKccs",
                               "kkkkkccp",
                               "pppppppp",
                               "pppppppp"}},
    {"oscillator", "side", parts, {"pppppppp", // a crystal in its silver can
                                   "pSSSSSSp",
                                   "pSssssSp",
                                   "pSsSSsSp",
                                   "pSssssSp",
                                   "pSSSSSSp",
                                   "ppsppspp",
                                   "ppsppspp"}},
    {"resistance", "side", parts, {"pppppppp", // brown, black, red, gold bands
                                   "pppppppp",
                                   "pbnbkrby",
                                   "snbkbrby",
                                   "snbkbrby",
                                   "pbnbkrby",
                                   "pppppppp",
                                   "pppppppp"}},
    {"capacitance", "side", parts, {"pUuuuuUp", // an electrolytic can with its stripe
                                    "puuuuwUp",
                                    "puuuuwup",
                                    "puuuuwup",
                                    "puuuuwup",
                                    "puuuuwup",
                                    "ppsppspp",
                                    "ppsppspp"}},
    {"inductance", "side", parts, {"pppppppp", // copper wound on a dark core
                                   "pKKKKKKp",
                                   "cCcCcCcC",
                                   "CcCcCcCc",
                                   "cCcCcCcC",
                                   "CcCcCcCc",
                                   "pKKKKKKp",
                                   "pppppppp"}},
    {"blackbox", "side", parts, {"psspsspp",   // a chip with its rows of pins
                                 "kkkkkkkk",
                                 "kKkkkkkk",
                                 "kkkkkkkk",
                                 "kkkkkkkk",
                                 "kkkkkkkk",
                                 "kkkkkkkk",
                                 "psspsspp"}},
    {"grand", "side", parts, {"eeYYeeYY",      // the green and yellow of the earth wire
                              "eYYeeYYe",
                              "YYeeYYee",
                              "YeeYYeeY",
                              "eeYYeeYY",
                              "eYYeeYYe",
                              "YYeeYYee",
                              "YeeYYeeY"}},
    {"wire_h", "side", parts, {"gggggggg",     // the board's edge and its copper track
                               "gGgggggg",
                               "gggggGgg",
                               "oooooooo",
                               "cccccccc",
                               "gggggggg",
                               "ggGggggg",
                               "gggggggg"}},
};
// clang-format on

// Wires: which way each one runs (L left, R right, U up, D down) and
// whether a dot marks a joint.
struct Wire {
    // Must differ from wire to wire: the path is made from this and the fixed face "top", so two
    // equal folders would give two pictures one path.
    const char* folder;
    // The letters may come in any order and a repeated one changes nothing, since wireTile only
    // asks whether a letter is present. An empty string is accepted and draws no arms; a small
    // letter is refused. Must not be null, as a std::string is built from it.
    const char* arms;
    // Adds a square of four by four pixels in the middle. On a full cross that is just four more
    // inked pixels, (2, 2), (5, 2), (2, 5) and (5, 5), because the arms already cover the rest.
    bool dot;
};

// Laid out by hand, row by row.
// clang-format off
const Wire wires[] = {
    {"wire_h", "LR", false},          {"wire_v", "UD", false},
    {"wire_cross", "LRUD", false},    {"wire_cross_dot", "LRUD", true},
    {"wire_t_u", "LRU", false},       {"wire_t_d", "LRD", false},
    {"wire_t_l", "LUD", false},       {"wire_t_r", "RUD", false},
    {"wire_lu", "LU", false},         {"wire_ld", "LD", false},
    {"wire_ru", "RU", false},         {"wire_rd", "RD", false},
};
// clang-format on

Tile wireTile(const Wire& wire) {
    const std::string arms = wire.arms;
    auto has = [&arms](char arm) { return arms.find(arm) != std::string::npos; };
    // Without this check a wrong letter would go unnoticed, because has is only asked about the
    // four known ones: "LX" would come out as a wire with a single arm. The message names the
    // folder, so the faulty row of the table can be found.
    for (char arm : arms)
        if (std::string("LRUD").find(arm) == std::string::npos)
            throw DrawingError(std::string(wire.folder) + ": unknown wire direction " + arm);
    Tile tile;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            // These are the middle two of eight pixels. The 3 and 4, like the 2 and 5 of the dot,
            // are plain numbers that do not follow tileSize.
            const bool row = y == 3 || y == 4, column = x == 3 || x == 4;
            // The limits 4 and 3 make opposite arms overlap. If L stopped at x 2 and U at y 2,
            // wire_lu would have a hole in its corner. At (7, 3) of wire_lu the row matches, but x
            // is past 4 and there is no R, so the pixel stays paper.
            const bool inked = (row && ((x <= 4 && has('L')) || (x >= 3 && has('R')))) ||
                               (column && ((y <= 4 && has('U')) || (y >= 3 && has('D')))) ||
                               (wire.dot && x >= 2 && x <= 5 && y >= 2 && y <= 5);
            tile.set(x, y, inked ? inkColour : paperColour);
        }
    return tile;
}

} // namespace

// Adds 34 pictures: 12 symbols, 10 sides and 12 wire tops. A DrawingError is not caught here but
// goes on to the caller.
void drawCircuits(TileBook& book) {
    addDrawings(book, depth, symbols);
    addDrawings(book, depth, sides);
    for (const Wire& wire : wires)
        book.add(imgPath(wire.folder, "top"), depth, wireTile(wire));
}

} // namespace texgen

// Digits, letters, symbols and kanji, and the "not found" picture.
// All of them flat ink on a plain ground: stored 8-bit indexed.

#include <cstring>
#include <string>

#include "font.h"
#include "tile.h"

namespace texgen {

namespace {

constexpr Depth depth = Depth::Indexed;

// Each family of glyph blocks has its own ground, so a wall of text shows
// at a glance which blocks are letters, digits or symbols.
struct GlyphStyle {
    Colour ground, ink, shadow;
};
constexpr GlyphStyle letterStyle{0xf0e8d0, 0x1e1e22, 0xc6b998};
constexpr GlyphStyle digitStyle{0xd4e0f2, 0x132848, 0xa3b4cf};
constexpr GlyphStyle symbolStyle{0xd6ebd2, 0x183818, 0xa2c09e};

struct GlyphBlock {
    const char* folder;
    char character;
};

// Laid out by hand, row by row.
// clang-format off
const GlyphBlock glyphBlocks[] = {
    {"nl_0", '0'}, {"nl_1", '1'}, {"nl_2", '2'}, {"nl_3", '3'}, {"nl_4", '4'},
    {"nl_5", '5'}, {"nl_6", '6'}, {"nl_7", '7'}, {"nl_8", '8'}, {"nl_9", '9'},
    {"al_a", 'A'}, {"al_b", 'B'}, {"al_c", 'C'}, {"al_d", 'D'}, {"al_e", 'E'}, {"al_f", 'F'},
    {"al_g", 'G'}, {"al_h", 'H'}, {"al_i", 'I'}, {"al_j", 'J'}, {"al_k", 'K'}, {"al_l", 'L'},
    {"al_m", 'M'}, {"al_n", 'N'}, {"al_o", 'O'}, {"al_p", 'P'}, {"al_q", 'Q'}, {"al_r", 'R'},
    {"al_s", 'S'}, {"al_t", 'T'}, {"al_u", 'U'}, {"al_v", 'V'}, {"al_w", 'W'}, {"al_x", 'X'},
    {"al_y", 'Y'}, {"al_z", 'Z'},
    {"sl_space", ' '}, {"sl_period", '.'}, {"sl_comma", ','}, {"sl_question", '?'},
    {"sl_exclamation", '!'}, {"sl_plus", '+'}, {"sl_minus", '-'}, {"sl_cross", '*'},
    {"sl_slash", '/'}, {"sl_equal", '='}, {"sl_parentesis_open", '('},
    {"sl_parentesis_close", ')'}, {"sl_colon", ':'}, {"sl_semicolon", ';'},
    {"sl_single_quotation", '\''}, {"sl_double_quotation", '"'}, {"sl_at", '@'},
    {"sl_tilde", '~'}, {"sl_hat", '^'}, {"sl_underbar", '_'},
};
// clang-format on

// A font glyph in the tile's columns 1-5 and rows 0-6, with a soft shadow
// one pixel right and down. The space shows only a faint frame.
Tile glyphTile(const GlyphBlock& block) {
    const std::string folder = block.folder;
    const GlyphStyle style = folder[0] == 'n' ? digitStyle : folder[0] == 'a' ? letterStyle : symbolStyle;
    const auto* rows = glyphRows(block.character);
    if (!rows)
        throw DrawingError(folder + ": the font has no '" + std::string(1, block.character) + "'");
    Tile tile;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            const bool edge = x == 0 || y == 0 || x == tileSize - 1 || y == tileSize - 1;
            tile.set(x, y, block.character == ' ' && edge ? style.shadow : style.ground);
        }
    auto inked = [rows](int x, int y) {
        return x >= 0 && y >= 0 && x < glyphWidth && y < glyphHeight && (*rows)[std::size_t(y)][x] == '#';
    };
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            if (inked(x - 1, y))
                tile.set(x, y, style.ink);
            else if (inked(x - 2, y - 1))
                tile.set(x, y, style.shadow);
        }
    return tile;
}

// Kanji: black sumi on washi paper.
const Palette paper = {{'.', 0xf6f1e3}, {'k', 0x17130f}};

struct Kanji {
    const char* folder;
    Rows rows;
};

// Laid out by hand, row by row.
// clang-format off
const Kanji kanji[] = {
    {"cl_higashi", {"...k....",   // 東 east
                    "kkkkkkk.",
                    ".k.k.k..",
                    ".kkkkk..",
                    ".k.k.k..",
                    ".kkkkk..",
                    "..kkk...",
                    "kk.k.kk."}},
    {"cl_minami", {"...k....",    // 南 south
                   "kkkkkkk.",
                   "...k....",
                   "kkkkkkk.",
                   "kk...kk.",
                   "k.kkk.k.",
                   "k.kkk.k.",
                   "k..k.kk."}},
    {"cl_nishi", {"kkkkkkk.",     // 西 west
                  "..k.k...",
                  "kkkkkkk.",
                  "k.k.k.k.",
                  "k.k.k.k.",
                  "kk...kk.",
                  "k.....k.",
                  "kkkkkkk."}},
    {"cl_kita", {"..k.k...",      // 北 north
                 "..k.k.k.",
                 "kkk.kk..",
                 "..k.k...",
                 "..k.k...",
                 "..k.k...",
                 ".kk.k..k",
                 "k.k..kkk"}},
    {"cl_naka", {"...k....",      // 中 middle
                 "kkkkkkk.",
                 "k..k..k.",
                 "k..k..k.",
                 "kkkkkkk.",
                 "...k....",
                 "...k....",
                 "...k...."}},
    {"cl_yama", {"........",      // 山 mountain
                 "...k....",
                 "...k....",
                 "k..k..k.",
                 "k..k..k.",
                 "k..k..k.",
                 "k..k..k.",
                 "kkkkkkk."}},
    {"cl_ishi", {"kkkkkkk.",      // 石 stone
                 "...k....",
                 "..k.....",
                 ".kkkkkk.",
                 "k.k...k.",
                 "..k...k.",
                 "..k...k.",
                 "..kkkkk."}},
    {"cl_ki", {"...k....",        // 木 tree
               "...k....",
               "kkkkkkk.",
               "..kkk...",
               ".k.k.k..",
               "k..k..k.",
               "...k....",
               "...k...."}},
    {"cl_kokoro", {"........",    // 心 heart
                   "...k....",
                   "....k...",
                   "..k...k.",
                   "k.k...k.",
                   "k.k.....",
                   "..k...k.",
                   "..kkkk.."}},
    {"cl_waza", {".k....k.",      // 技 skill
                 "kkk.kkkk",
                 ".k....k.",
                 ".k..kkkk",
                 ".kk..k.k",
                 "kk....k.",
                 ".k...k.k",
                 "kk..k..k"}},
    {"cl_karada", {".k...k..",    // 体 body
                   "k....k..",
                   "kk.kkkkk",
                   ".k..kkk.",
                   ".k.k.k.k",
                   ".k...k..",
                   ".k..kkk.",
                   ".k...k.."}},
};
// clang-format on

// 道 (way) is too intricate for one block, so four blocks build it on a
// 2 x 2 wall, seen from the front:
//     A (top left)     B (top right)
//     C (bottom left)  D (bottom right)
// Laid out by hand, row by row.
// clang-format off
const char* const michi[16] = {
    "................",
    ".k......k...k...",
    "..k......k.k....",
    "......kkkkkkkkk.",
    "..........k.....",
    "kkkk....kkkkkk..",
    "...k....k....k..",
    "..k.....kkkkkk..",
    ".kk.....k....k..",
    "..k.....kkkkkk..",
    "..k.....k....k..",
    "..k.....kkkkkk..",
    "..k.............",
    "...k............",
    "....kkkkkkkkkkkk",
    "................",
};
// clang-format on

Tile michiQuarter(int quarterX, int quarterY, const std::string& what) {
    for (const char* row : michi)
        if (std::strlen(row) != 16)
            throw DrawingError(what + ": a row of the large kanji is not 16 letters");
    Tile tile;
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x)
            tile.set(x, y, inkOf(paper, michi[quarterY * tileSize + y][quarterX * tileSize + x], what));
    return tile;
}

} // namespace

void drawGlyphs(TileBook& book) {
    // The fallback for a picture that could not be loaded: a loud
    // magenta and black checker that no block would ever wear.
    book.add("img/nf/top.bmp", depth,
             paint({{'m', 0xff00ff}, {'k', 0x000000}},
                   {"mmkkmmkk", "mmkkmmkk", "kkmmkkmm", "kkmmkkmm", "mmkkmmkk", "mmkkmmkk", "kkmmkkmm", "kkmmkkmm"},
                   "img/nf/top.bmp"));

    for (const GlyphBlock& block : glyphBlocks)
        book.add(imgPath(block.folder, "top"), depth, glyphTile(block));

    for (const Kanji& k : kanji) {
        const std::string path = imgPath(k.folder, "top");
        book.add(path, depth, paint(paper, k.rows, path));
    }
    const struct {
        const char* folder;
        int x, y;
    } quarters[] = {{"cl_michi_a", 0, 0}, {"cl_michi_b", 1, 0}, {"cl_michi_c", 0, 1}, {"cl_michi_d", 1, 1}};
    for (const auto& q : quarters) {
        const std::string path = imgPath(q.folder, "top");
        book.add(path, depth, michiQuarter(q.x, q.y, path));
    }
}

} // namespace texgen

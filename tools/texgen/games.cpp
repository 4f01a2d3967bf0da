// Games and signs: dice, mahjong tiles, the hands of jan-ken, the tarot's
// major arcana and the thumbs of Good and Bad. Made things: stored 32-bit,
// alpha 255.

#include <string>

#include "font.h"
#include "tile.h"

namespace texgen {

namespace {

// Fills the book in two ways. Tables of Drawing pair rows of letters with a palette and go in
// whole through addDrawings. Tiles that repeat a shape in other colours, or carry a letter of the
// font, are built one by one in drawGames with paint and letterCard. A Rows constant holds letters
// alone, so the palette handed to paint decides what they look like. drawGames is the way in from
// outside; the tables and letterCard are private to this file. A card letter the font lacks ends
// the run of drawGames with a DrawingError.
constexpr Depth depth = Depth::Rgba;

// Shared by both dice, so a change of shade here reaches every face drawn below. 'e' darkens only
// the four corner pixels, which makes the square look rounded; 'r' inks the one and the four, 'k'
// the five and the six.
const Palette die = {{'w', 0xf6f2ea}, {'e', 0xd2cabc}, {'r', 0xc8101e}, {'k', 0x1a1a1a}};
// A Palette despite its name, shared by the whole mahjong table. 'i' is the ivory face and 'e' its
// worn edge, used for the corners on top and for the band between face and back on the side. 'g'
// and 'G' colour the bamboo sticks, while 'b' and 'B' are kept for the green back, so either green
// can change without the other.
const Palette tile = {{'i', 0xf4eedc}, {'e', 0xd8d0b8}, {'g', 0x2a8a4a}, {'G', 0x1a5a2a},
                      {'b', 0x2a7a5a}, {'B', 0x1e5e44}, {'k', 0x1a2a5a}, {'r', 0xc81e1e}};

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> dice = {
    {"dice_1", "top", die, {"ewwwwwwe",   // one big red pip, on every face
                            "wwwwwwww",
                            "wwwrrwww",
                            "wwrrrrww",
                            "wwrrrrww",
                            "wwwrrwww",
                            "wwwwwwww",
                            "ewwwwwwe"}},
    {"dice_456", "top", die, {"ewwwwwwe",  // four, in red as on the dice of home
                              "wrrwwrrw",
                              "wrrwwrrw",
                              "wwwwwwww",
                              "wwwwwwww",
                              "wrrwwrrw",
                              "wrrwwrrw",
                              "ewwwwwwe"}},
    {"dice_456", "side", die, {"ewwwwwwe", // five
                               "wkkwwkkw",
                               "wkkwwkkw",
                               "wwwkkwww",
                               "wwwkkwww",
                               "wkkwwkkw",
                               "wkkwwkkw",
                               "ewwwwwwe"}},
    {"dice_456", "bottom", die, {"ekkwwkke", // six
                                 "wkkwwkkw",
                                 "wwwwwwww",
                                 "wkkwwkkw",
                                 "wkkwwkkw",
                                 "wwwwwwww",
                                 "wkkwwkkw",
                                 "ekkwwkke"}},
};
// clang-format on

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> mahjong = {
    {"three_bamboos", "top", tile, {"eiiiiiie", // three green sticks on ivory
                                    "iiigGiii",
                                    "iiiGGiii",
                                    "iiigGiii",
                                    "igGiigGi",
                                    "iGGiiGGi",
                                    "igGiigGi",
                                    "eiiiiiie"}},
    {"three_bamboos", "side", tile, {"iiiiiiii", // the ivory face over the green back
                                     "iiiiiiii",
                                     "iiiiiiii",
                                     "iiiiiiii",
                                     "eeeeeeee",
                                     "bbbbbbbb",
                                     "bbbbbbbb",
                                     "BBBBBBBB"}},
    {"three_bamboos", "bottom", tile, {"BBBBBBBB", // the tile's back
                                       "BbbbbbbB",
                                       "BbbbbbbB",
                                       "BbbbbbbB",
                                       "BbbbbbbB",
                                       "BbbbbbbB",
                                       "BbbbbbbB",
                                       "BBBBBBBB"}},
    {"west", "top", tile, {"kkkkkkki",     // 西, the west wind
                           "iikikiii",
                           "kkkkkkki",
                           "kikikiki",
                           "kikikiki",
                           "kkiiikki",
                           "kiiiiiki",
                           "kkkkkkki"}},
    {"red_dragon", "top", tile, {"iiiriiii", // 中 in red, the red dragon
                                 "rrrrrrri",
                                 "riiriiri",
                                 "riiriiri",
                                 "rrrrrrri",
                                 "iiiriiii",
                                 "iiiriiii",
                                 "iiiriiii"}},
};
// clang-format on

// Jan-ken hands on white cards.
const Palette hand = {{'w', 0xfafafa}, {'k', 0x5a3a2a}, {'s', 0xf0c8a0}, {'S', 0xd0a07a}};

// Laid out by hand, row by row.
// clang-format off
const std::vector<Drawing> hands = {
    {"limited_R", "top", hand, {"wwwwwwww",  // rock: a fist
                                "wwkkkkkw",
                                "wkskskSk",
                                "wkssssSk",
                                "wkkkkssk",
                                "wkssssSk",
                                "wwkssSkw",
                                "wwwkkkww"}},
    {"limited_S", "top", hand, {"wkwwwkww",  // scissors: two fingers
                                "kskwkskw",
                                "kskwkskw",
                                "wkskskww",
                                "wkssskkw",
                                "wksssSkw",
                                "wwkssSkw",
                                "wwwkkkww"}},
    {"limited_P", "top", hand, {"wkwkwkww",  // paper: the open hand
                                "kskskskw",
                                "kskskskk",
                                "ksssssks",
                                "ksssssSk",
                                "kssssSkw",
                                "wkssSSkw",
                                "wwkkkkww"}},
};
// clang-format on

// The sides of a jan-ken card carry its letter, the bottom a star, in the
// card's colour.
struct CardColour {
    // Must be spelt exactly as in the hands table: the top comes from there and the side and
    // bottom from here, and only this name brings the three together. Nothing in this file
    // compares the two spellings.
    const char* folder;
    // Has to be a character the font can draw, or letterCard throws.
    char letter;
    // The ground behind both the letter and the star. Their ink is the fixed near-white 0xfafafa,
    // so a very pale colour here would make both of them fade away.
    Colour colour;
};
// Laid out by hand, row by row.
// clang-format off
const CardColour cardColours[] = {
    {"limited_R", 'R', 0xc83a3a}, {"limited_S", 'S', 0x3a5ac8}, {"limited_P", 'P', 0x3a9a4a}};

// Holds no colours of its own: drawGames gives '.' the card's colour and 'w' the white for each
// card, so this one shape serves all three. Every row reads the same from left and right, so a
// mirrored bottom face looks no different.
const Rows star = {"........",
                   "...ww...",
                   "...ww...",
                   "wwwwwwww",
                   ".wwwwww.",
                   "..wwww..",
                   ".ww..ww.",
                   "ww....ww"};

// Draws white on colour straight from the font's rows instead of going through paint, because the
// glyph is smaller than the tile and needs a margin. The argument what is used only to open the
// error message, so that it tells which image could not be made.
Tile letterCard(const CardColour& card, const std::string& what) {
    // A pointer to an array of seven row strings, hence the (*rows) further down. The font keeps
    // the array; nothing is to be freed here.
    const auto* rows = glyphRows(card.letter);
    // Tested before the loop, since following a null pointer there would be undefined behaviour.
    // As what is a std::string, each + joins text, and the letter is appended as a character and
    // not added as a number.
    if (!rows)
        throw DrawingError(what + ": the font has no " + card.letter);
    // Called t because the name tile already stands for the mahjong palette in this file.
    Tile t;
    // Goes over the whole tile and not just the glyph's box, so the margin gets the card's colour
    // in the same pass and no pixel is left unset.
    for (int y = 0; y < tileSize; ++y)
        for (int x = 0; x < tileSize; ++x) {
            // Shifts the glyph one column to the right. Its five columns land on x = 1 to 5,
            // leaving one clear column on the left and two on the right of an eight-pixel tile.
            // Rows are not shifted, so the glyph fills y = 0 to 6 and the last row stays clear.
            const int gx = x - 1, gy = y;
            // The range tests must come before the lookup, as && stops at the first false one. At
            // x = 0, gx is -1 and would read before the string; at x = 7, gx is 6 and would read
            // past its end; at y = 7 there is no eighth row in the array. All of these count as
            // not inked.
            const bool inked = gx >= 0 && gx < glyphWidth && gy < glyphHeight &&
                               (*rows)[std::size_t(gy)][gx] == '#';
            // The white is the same 0xfafafa that drawGames uses for the star, so side and bottom
            // match; change them together.
            t.set(x, y, inked ? 0xfafafa : card.colour);
        }
    return t;
}

// Good and Bad: a thumb up on green; Bad is the same hand turned down, on red.
const Rows thumbUp = {"ggkkgggg",
                      "gksskggg",
                      "gksskggg",
                      "kksskkkk",
                      "ksssssSk",
                      "kssSSSSk",
                      "ksssssSk",
                      "kkkkkkkk"};

// The tarot: each top is a card in a bronze frame with the arcanum's
// emblem; all share one card back on their sides and bottoms.
const Palette card = {{'F', 0x8a5a1e}, {'c', 0xf4ead0}, {'n', 0x1a2048}, {'k', 0x1a1a1a},
                      {'w', 0xfaf8f0}, {'y', 0xf0c828}, {'o', 0xe87818}, {'r', 0xc02020},
                      {'b', 0x2a50c0}, {'g', 0x3a9a3a}, {'s', 0xf0c8a0}, {'p', 0x7a3aa0},
                      {'e', 0x8a8a8a}, {'t', 0x7a4a20}, {'l', 0x9ad0f0}};

// Each drawing keeps 'F' all round its border, which leaves six by six pixels for the emblem. The
// card back is listed once, as the side of the_fool, and the other arcana have only a top here.
// The back reads the same mirrored or upside down, so it has no wrong way up. A new arcanum needs
// one "top" entry, with letters taken from the card palette.
const std::vector<Drawing> tarot = {
    {"the_fool", "side", card, {"FFFFFFFF", // the card back
                                "FnnyynnF",
                                "FnyrrynF",
                                "FyrnnryF",
                                "FyrnnryF",
                                "FnyrrynF",
                                "FnnyynnF",
                                "FFFFFFFF"}},
    {"the_fool", "top", card, {"FFFFFFFF", // a wanderer with his bundle at a cliff's edge
                               "FllllrrF",
                               "FlsltllF",
                               "FyyslllF",
                               "FlyllllF",
                               "FylylllF",
                               "FggggllF",
                               "FFFFFFFF"}},
    {"the_magician", "top", card, {"FFFFFFFF", // the endless loop over his table
                                   "FyyccyyF",
                                   "FycyycyF",
                                   "FyyccyyF",
                                   "FccrrccF",
                                   "FttttttF",
                                   "FtcccctF",
                                   "FFFFFFFF"}},
    {"the_high_priestess", "top", card, {"FFFFFFFF", // between the black and the white pillar
                                         "FkcyycwF",
                                         "FkcsscwF",
                                         "FkbbbbwF",
                                         "FkcbbcwF",
                                         "FkbbbbwF",
                                         "FkbbbbwF",
                                         "FFFFFFFF"}},
    {"the_empress", "top", card, {"FFFFFFFF", // the sign of Venus
                                  "FcgggccF",
                                  "FgcccgcF",
                                  "FgcccgcF",
                                  "FcgggccF",
                                  "FgggggcF",
                                  "FccgcccF",
                                  "FFFFFFFF"}},
    {"the_emperor", "top", card, {"FFFFFFFF", // a crown over the red robe
                                  "FyryyryF",
                                  "FyyyyyyF",
                                  "FybyybyF",
                                  "FyyyyyyF",
                                  "FrrrrrrF",
                                  "FrrrrrrF",
                                  "FFFFFFFF"}},
    {"the_hierophant", "top", card, {"FFFFFFFF", // the triple cross
                                     "FppyyppF",
                                     "FpyyyypF",
                                     "FppyyppF",
                                     "FyyyyyyF",
                                     "FppyyppF",
                                     "FppyyppF",
                                     "FFFFFFFF"}},
    {"the_lovers", "top", card, {"FFFFFFFF", // a heart over two
                                 "FrrccrrF",
                                 "FrrrrrrF",
                                 "FcrrrrcF",
                                 "FccrrccF",
                                 "FsccccsF",
                                 "FbccccpF",
                                 "FFFFFFFF"}},
    {"the_chariot", "top", card, {"FFFFFFFF", // the warrior in his car, on its great wheel
                                   "FccccscF",
                                   "FcccbbcF",
                                   "FrrrrrrF",
                                   "FcrkkkrF",
                                   "FcckekcF",
                                   "FcckkkcF",
                                   "FFFFFFFF"}},
    {"strength", "top", card, {"FFFFFFFF", // the lion
                               "FooooooF",
                               "FoyyyyoF",
                               "FykyykyF",
                               "FoyttyoF",
                               "FoyyyyoF",
                               "FooooooF",
                               "FFFFFFFF"}},
    {"the_hermit", "top", card, {"FFFFFFFF", // the hooded old man and his lantern
                                 "FneennnF",
                                 "FesennkF",
                                 "FeeeeyyF",
                                 "FeeenyyF",
                                 "FeeennnF",
                                 "FeeeentF",
                                 "FFFFFFFF"}},
    {"wheel_of_fortune", "top", card, {"FFFFFFFF", // the turning wheel
                                       "FlyyyylF",
                                       "FyolloyF",
                                       "FyloolyF",
                                       "FyloolyF",
                                       "FyolloyF",
                                       "FlyyyylF",
                                       "FFFFFFFF"}},
    {"justice", "top", card, {"FFFFFFFF", // the scales
                              "FccyyccF",
                              "FyyyyyyF",
                              "FycyycyF",
                              "FooyyooF",
                              "FccyyccF",
                              "FcyyyycF",
                              "FFFFFFFF"}},
    {"the_hanged_man", "top", card, {"FFFFFFFF", // hung by one foot from the beam
                                     "FttttttF",
                                     "FcccbccF",
                                     "FccbbccF",
                                     "FcrrrrcF",
                                     "FccrrccF",
                                     "FcyssycF",
                                     "FFFFFFFF"}},
    {"death", "top", card, {"FFFFFFFF", // the skull
                            "FkwwwwkF",
                            "FwwwwwwF",
                            "FwkwwkwF",
                            "FwwkkwwF",
                            "FkwwwwkF",
                            "FkwkwkkF",
                            "FFFFFFFF"}},
    {"temperance", "top", card, {"FFFFFFFF", // water poured from cup to cup
                                 "FyyccccF",
                                 "FcybcccF",
                                 "FccbbccF",
                                 "FcccbccF",
                                 "FccccyyF",
                                 "FcccccyF",
                                 "FFFFFFFF"}},
    {"the_devil", "top", card, {"FFFFFFFF", // the horned red face
                                "FrkkkkrF",
                                "FrrkkrrF",
                                "FkrrrrkF",
                                "FryrryrF",
                                "FrrrrrrF",
                                "FkrkkrkF",
                                "FFFFFFFF"}},
    {"the_tower", "top", card, {"FFFFFFFF", // struck by lightning, burning
                                "FnnnnnyF",
                                "FnenoynF",
                                "FneeeenF",
                                "FnekeenF",
                                "FneekenF",
                                "FeeeeeeF",
                                "FFFFFFFF"}},
    {"the_star", "top", card, {"FFFFFFFF", // a great star in the night
                               "FnnyynnF",
                               "FnnyynnF",
                               "FyyyyyyF",
                               "FnyyyynF",
                               "FnyyyynF",
                               "FynnnnyF",
                               "FFFFFFFF"}},
    {"the_moon", "top", card, {"FFFFFFFF", // the crescent in the night
                               "FnnyyynF",
                               "FnyynnnF",
                               "FnynnnwF",
                               "FnynnnnF",
                               "FnyynnnF",
                               "FnnyyynF",
                               "FFFFFFFF"}},
    {"the_sun", "top", card, {"FFFFFFFF", // the sun and its rays
                              "FolooloF",
                              "FlyyyylF",
                              "FoyyyyoF",
                              "FoyyyyoF",
                              "FlyyyylF",
                              "FolooloF",
                              "FFFFFFFF"}},
    {"judgement", "top", card, {"FFFFFFFF", // the trumpet and its banner
                                "FlllllyF",
                                "FyyyyyyF",
                                "FlllllyF",
                                "FlwrwllF",
                                "FlrrrllF",
                                "FlwrwllF",
                                "FFFFFFFF"}},
    {"the_world", "top", card, {"FFFFFFFF", // a dancer in the wreath
                                "FlgggglF",
                                "FglsllgF",
                                "FglpplgF",
                                "FglpplgF",
                                "FglpllgF",
                                "FlgggglF",
                                "FFFFFFFF"}},
};
// clang-format on

} // namespace

// Adds the finished tables first, then the tiles that are put together in code. Nothing is caught
// here, so an error leaves the book with whatever was added before it.
void drawGames(TileBook& book) {
    addDrawings(book, depth, dice);
    addDrawings(book, depth, mahjong);
    // Brings only the tops of the three jan-ken cards; their sides and bottoms follow in the loop
    // below.
    addDrawings(book, depth, hands);
    addDrawings(book, depth, tarot);
    // Two tiles for each card, six in all. A further card needs a line in cardColours as well as
    // its top in hands.
    for (const CardColour& c : cardColours) {
        // Each path is kept in a variable because it serves twice: as the image's name in the book
        // and as the name handed to the function that draws it.
        const std::string side = imgPath(c.folder, "side"), bottom = imgPath(c.folder, "bottom");
        // For limited_S this is a white S on 0x3a5ac8.
        book.add(side, depth, letterCard(c, side));
        // The palette is made afresh for each card, which is how the same star changes its ground.
        // For limited_P the row "..wwww.." becomes two green pixels, four white and two green.
        book.add(bottom, depth, paint({{'.', c.colour}, {'w', 0xfafafa}}, star, bottom));
    }
    // Written out in full, folder, face and ending, where the cards above use imgPath. Each of the
    // two has just a top.
    const std::string good = "img/good/top.bmp", bad = "img/bad/top.bmp";
    // Not yet enough to paint thumbUp, whose background letter 'g' is missing and is added below.
    // The three colours repeat those of the hand palette, so a new skin tone has to be set in both
    // places.
    const Palette skin = {{'k', 0x5a3a2a}, {'s', 0xf0c8a0}, {'S', 0xd0a07a}};
    // Two separate copies, so each can take its own background without touching the other. Inside
    // this function green and red are palettes and hide the colour functions of the same names
    // that woolTile calls.
    Palette green = skin, red = skin;
    green.push_back({'g', 0x3aa85a});
    // Here 'g' stands for red: the letter means the background of thumbUp, whatever its colour.
    red.push_back({'g', 0xd04040});
    book.add(good, depth, paint(green, thumbUp, good));
    // Painted upright first and then turned over, so both signs come from one set of rows and a
    // change to thumbUp alters both. The thumb in its first three rows ends up at the bottom.
    book.add(bad, depth, flipVertical(paint(red, thumbUp, bad)));
}

} // namespace texgen

// The texture generator's drawing kit: 8 x 8 tiles painted from rows of
// text, a few small procedures for natural surfaces, and the book that
// collects every picture of the game before it is written.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace texgen {

constexpr int tileSize = 8;

// 0xRRGGBB. Every picture is opaque: the game multiplies texture colour
// into its lighting, so we never lean on transparency.
using Colour = std::uint32_t;

// Any mistake in the picture data stops the generator with this.
struct DrawingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An 8 x 8 picture, row 0 at the top (as the rows are written in the source).
struct Tile {
    std::array<Colour, tileSize * tileSize> pixels{};
    Colour at(int x, int y) const { return pixels[std::size_t(y * tileSize + x)]; }
    void set(int x, int y, Colour c) { pixels[std::size_t(y * tileSize + x)] = c; }
    bool operator==(const Tile& other) const { return pixels == other.pixels; }
};

// One palette letter and the colour it paints.
struct Ink {
    char symbol;
    Colour colour;
};
using Palette = std::vector<Ink>;

// Eight rows of eight palette letters, top row first.
using Rows = std::array<const char*, tileSize>;

// Paints rows with a palette. `what` names the picture in error messages.
// Fails on a row that is not eight letters long or a letter the palette lacks.
Tile paint(const Palette& palette, const Rows& rows, const std::string& what);

// The colour of one palette letter; fails when the palette lacks it.
Colour inkOf(const Palette& palette, char symbol, const std::string& what);

// ---- colour arithmetic -------------------------------------------------

Colour rgb(int r, int g, int b); // clamps each channel to 0..255
int red(Colour c);
int green(Colour c);
int blue(Colour c);
Colour mix(Colour a, Colour b, double towardB); // 0: a, 1: b
Colour scale(Colour c, double factor);          // brightness times factor

// ---- deterministic noise -------------------------------------------------
// No rand(): every speckle is a hash of a seed and the pixel position, so
// the pictures come out byte-identical on every run and every machine.

std::uint32_t hashOf(const std::string& text);
std::uint32_t mixHash(std::uint32_t seed, int x, int y);
double noise01(std::uint32_t seed, int x, int y); // in [0, 1)

// Each pixel picks one letter of `choices` by hash; repeat a letter to make
// it more common ("aaabbc").
Tile speckle(const Palette& palette, const std::string& choices, std::uint32_t seed, const std::string& what);

// Lightens or darkens every pixel by up to `percent` percent, by hash.
void grain(Tile& tile, std::uint32_t seed, int percent);

// Shades of one base colour, for the procedures: 'l' light, 'm' the base,
// 'd' dark, 'D' darker, 'L' lighter.
Palette shadesOf(Colour base);

// ---- tile transforms -----------------------------------------------------

Tile flipVertical(const Tile& tile);

// ---- the book of all pictures --------------------------------------------

// How a picture is stored. The rule of the game's files:
//   Indexed (8-bit): flat ink on a plain ground: glyphs, kanji, circuit
//                    diagrams and the "not found" checker.
//   Rgb (24-bit):    natural materials: earth, stone, ores, liquids, wood,
//                    leaves, wool, concrete, mountains.
//   Rgba (32-bit):   made things and creatures: curiosities, appliances,
//                    fungi, cards, games, signs and beasts; alpha is 255
//                    everywhere.
enum class Depth { Indexed = 8, Rgb = 24, Rgba = 32 };

struct Page {
    Tile tile;
    Depth depth;
};

class TileBook {
public:
    // Adds a picture under its game path ("img/grass/side.bmp"); fails on a
    // path given twice.
    void add(const std::string& path, Depth depth, const Tile& tile);
    const Page& at(const std::string& path) const; // fails when missing
    bool has(const std::string& path) const { return pages_.count(path) != 0; }
    const std::map<std::string, Page>& pages() const { return pages_; }

private:
    std::map<std::string, Page> pages_;
};

// The themes; each adds its own pictures.
void drawNature(TileBook& book);      // earth, stone, ores, liquids, wood, mountains
void drawFabrics(TileBook& book);     // wool and concrete
void drawCuriosities(TileBook& book); // odd finds, figures, totem poles, religions
void drawHousehold(TileBook& book);   // appliances, bags, brand marks, flags, post icons
void drawCreatures(TileBook& book);   // beasts, spirits and fungi
void drawGames(TileBook& book);       // tarot, tiles, dice, hands, signs
void drawCircuits(TileBook& book);    // circuit symbols and wires
void drawGlyphs(TileBook& book);      // digits, letters, symbols, kanji, "not found"

// A path under img/ from a folder and a face: ("grass", "side") -> "img/grass/side.bmp".
std::string imgPath(const std::string& folder, const std::string& face);

// A table row of hand-drawn pictures: folder, face, palette, rows.
struct Drawing {
    const char* folder;
    const char* face;
    Palette palette;
    Rows rows;
};

// Paints every drawing of a table into the book at one depth.
void addDrawings(TileBook& book, Depth depth, const std::vector<Drawing>& drawings);

} // namespace texgen

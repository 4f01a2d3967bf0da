/*
 * Builds the overview sheet in memory, a title band above a grid of cells with one block's cube
 * and label in each, and returns it as PNG bytes. drawOverviewSheet walks the block catalogue,
 * takes the tiles from the finished TileBook and paints onto a Canvas. Cubes reach that canvas
 * through the plot callback of drawCube, which knows nothing of its target and so can serve other
 * pictures too. A missing picture, a letter without a glyph or a label with too many lines throws
 * DrawingError.
 */
#include "sheet.h"

#include <string>

#include "block/catalogue.h"
#include "block/cube_picture.h"
#include "font.h"
#include "png_image.h"

namespace texgen {

namespace {

// Layout: eight cells a row, each a cube of 32 x 32 pixels (two pixels a
// texel) beside up to four lines of label, twelve letters a line.
constexpr int columns = 8;
constexpr int cube = 32;
constexpr int lettersPerLine = 12;
constexpr int advance = glyphWidth + 1;
constexpr int lineHeight = glyphHeight + 1;
constexpr int labelLines = 4;
constexpr int cubeLeft = 1, textLeft = cubeLeft + cube + 2;
// The text starts at pixel 35; after it come a full line of letters, each with its blank column,
// and one pixel of margin. wrap() keeps lines within this width.
constexpr int cellWidth = textLeft + lettersPerLine * advance + 1;
constexpr int cellHeight = 1 + cube;
constexpr int titleHeight = 12;

constexpr Colour paperA = 0xe9e6dd, paperB = 0xdcd8cc, textColour = 0x22222a, idColour = 0x9a2a1e, titleBand = 0x2b3a4a,
                 titleText = 0xf2ead2;

// Pixels lie row by row from the top and start out black, which is how unused cells in a partly
// filled last row stay. fill() and text() write through set(), which drops whatever falls outside.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width) * height) {}
    void set(int x, int y, Colour c) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[std::size_t(y) * width_ + x] = c;
    }
    void fill(int x0, int y0, int w, int h, Colour c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                set(x, y, c);
    }
    // Returns the x after the text.
    int text(int x, int y, const std::string& s, Colour c) {
        for (char ch : s) {
            const auto* rows = glyphRows(ch);
            if (!rows)
                throw DrawingError(std::string("the font has no '") + ch + "' for the sheet");
            for (int gy = 0; gy < glyphHeight; ++gy)
                for (int gx = 0; gx < glyphWidth; ++gx)
                    if ((*rows)[std::size_t(gy)][gx] == '#')
                        set(x + gx, y + gy, c);
            x += advance;
        }
        return x;
    }
    std::vector<std::uint8_t> rgb() const {
        std::vector<std::uint8_t> out;
        out.reserve(pixels_.size() * 3);
        for (Colour c : pixels_) {
            out.push_back(static_cast<std::uint8_t>(red(c)));
            out.push_back(static_cast<std::uint8_t>(green(c)));
            out.push_back(static_cast<std::uint8_t>(blue(c)));
        }
        return out;
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    std::vector<Colour> pixels_;
};

// Splits a label into lines of at most `lettersPerLine`, breaking at spaces
// and cutting words that are longer than a line.
std::vector<std::string> wrap(const std::string& label) {
    std::vector<std::string> words, lines;
    std::string word;
    // The added space ends the last word, which would otherwise never be stored. Repeated spaces
    // give empty words, which are skipped.
    for (char c : label + " ") {
        if (c != ' ') {
            word += c;
            continue;
        }
        // Cut pieces count as words of their own: "12 ABCDEFGHIJKLMNO" becomes the lines "12",
        // "ABCDEFGHIJKL" and "MNO".
        while (word.size() > std::size_t(lettersPerLine)) {
            words.push_back(word.substr(0, lettersPerLine));
            word = word.substr(lettersPerLine);
        }
        if (!word.empty())
            words.push_back(word);
        word.clear();
    }
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty() && line.size() + 1 + w.size() > std::size_t(lettersPerLine)) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

void drawCube(int size, const Tile& topTile, const Tile& sideTile, const std::function<void(int, int, Colour)>& plot) {
    forEachCubePixel(size, [&](int x, int y, CubeFace face, int u, int v) {
        // Every face but the top shows the side tile; the shading by face is what sets them apart.
        const Colour c = face == CubeFace::top ? topTile.at(u, v) : sideTile.at(u, v);
        plot(x, y, rgb(litChannel(red(c), face), litChannel(green(c), face), litChannel(blue(c), face)));
    });
}

std::vector<std::uint8_t> drawOverviewSheet(const TileBook& book) {
    const auto& catalogue = blockCatalogue();
    // Rounds up: 17 entries take 3 rows. Cells are placed by id, not by position in the catalogue,
    // so ids must stay below rows * columns or their cells fall off the canvas.
    const int rows = (static_cast<int>(catalogue.size()) + columns - 1) / columns;
    Canvas canvas(columns * cellWidth, titleHeight + rows * cellHeight);
    canvas.fill(0, 0, canvas.width(), titleHeight, titleBand);
    canvas.text(3, 2, "CUBESHORE BLOCKS - ID AND NAME OF EVERY BLOCK TYPE, TOP AND SIDE FACES", titleText);

    for (const CatalogueEntry& entry : catalogue) {
        const int cx = (entry.id % columns) * cellWidth;
        const int cy = titleHeight + (entry.id / columns) * cellHeight;
        // Adding the row number shifts the pattern by one cell a row, giving a checkerboard: id 0
        // gets paperA, id 8 right below it paperB. With the id alone, eight columns would give
        // vertical stripes.
        canvas.fill(cx, cy, cellWidth, cellHeight, (entry.id + entry.id / columns) % 2 ? paperB : paperA);
        // An entry without a top picture gets only its label. With one, the side must be in the
        // book as well, since at() throws otherwise.
        if (!entry.top.empty())
            drawCube(cube, book.at(entry.top).tile, book.at(entry.side).tile,
                     [&](int x, int y, Colour c) { canvas.set(cx + cubeLeft + x, cy + 1 + y, c); });

        // The ID leads the first line, in its own colour; the name follows.
        const std::string id = std::to_string(entry.id);
        std::vector<std::string> lines = wrap(id + " " + entry.name);
        if (lines.size() > std::size_t(labelLines))
            throw DrawingError("the name \"" + entry.name + "\" does not fit its sheet cell");
        const int textX = cx + textLeft;
        // Centres the label on the cube's height by putting half of the unused pixels above it.
        const int textY = cy + 1 + (cube - static_cast<int>(lines.size()) * lineHeight) / 2;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            int x = textX;
            std::string line = lines[i];
            if (i == 0) {
                x = canvas.text(x, textY, id, idColour);
                line = line.substr(id.size());
            }
            canvas.text(x, textY + static_cast<int>(i) * lineHeight, line, textColour);
        }
    }
    return png::encode({canvas.width(), canvas.height(), 3, canvas.rgb()});
}

} // namespace texgen

// texgen: draws every block picture of the game into <root>/img/, the
// overview sheet into <root>/docs/blocks.png and the game's icon, at the
// sizes desktops use, into <root>/packaging/icons/cubeshore-<size>.png.
//
//   texgen [ROOT]        ROOT defaults to the current directory
//
// The pictures are drawn from the text tables of this folder, one file a
// theme. The run stops with a message, writing nothing, when a picture is
// missing, unexpected, malformed, or pixel-identical to another one.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "block/bmp_encoder.h"
#include "block/catalogue.h"
#include "font.h"
#include "icon.h"
#include "sheet.h"
#include "tile.h"

namespace fs = std::filesystem;
using namespace texgen;

namespace {

// Set by the build, which installs each of them.
constexpr int iconSizes[] = {CUBESHORE_ICON_SIZES};

TileBook drawEverything() {
    TileBook book;
    drawNature(book);
    drawFabrics(book);
    drawCuriosities(book);
    drawHousehold(book);
    drawCreatures(book);
    drawGames(book);
    drawCircuits(book);
    drawGlyphs(book);
    return book;
}

// Every file the game loads has a picture, and there is no other picture.
void checkCoverage(const TileBook& book) {
    const std::vector<std::string>& order = textureLoadOrder();
    const std::set<std::string> wanted(order.begin(), order.end());
    for (const std::string& path : order)
        if (!book.has(path))
            throw DrawingError(path + " is loaded by the game but nothing draws it");
    for (const auto& page : book.pages())
        if (!wanted.count(page.first))
            throw DrawingError(page.first + " is drawn but the game never loads it");
}

// No two files may show the same picture.
void checkDistinct(const TileBook& book) {
    const std::vector<std::string>& order = textureLoadOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j)
            if (book.at(order[i]).tile == book.at(order[j]).tile)
                throw DrawingError(order[i] + " and " + order[j] + " are the same picture");
}

// The game's files use all three depths; see Depth for which picture gets which.
void checkDepths(const TileBook& book) {
    std::set<Depth> used;
    for (const auto& page : book.pages())
        used.insert(page.second.depth);
    if (used.size() != 3)
        throw DrawingError("the pictures should use all three depths: 8, 24 and 32 bits");
}

Picture toPicture(const Tile& tile) {
    Picture picture;
    picture.width = picture.height = tileSize;
    for (int y = tileSize - 1; y >= 0; --y) // bottom row first
        for (int x = 0; x < tileSize; ++x) {
            const Colour c = tile.at(x, y);
            picture.rgba.insert(picture.rgba.end(),
                                {static_cast<std::uint8_t>(red(c)), static_cast<std::uint8_t>(green(c)),
                                 static_cast<std::uint8_t>(blue(c)), 255});
        }
    return picture;
}

void writeFile(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    if (!writeFileBytes(file.string(), bytes))
        throw DrawingError("cannot write " + file.string());
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr,
                     "usage: texgen [ROOT]\n"
                     "Draws the block pictures into ROOT/img/, the overview sheet into\n"
                     "ROOT/docs/blocks.png and the icons into ROOT/packaging/icons/.\n"
                     "ROOT defaults to the current directory.\n");
        return argc == 2 ? 0 : 2;
    }
    const fs::path root = argc == 2 ? fs::path(argv[1]) : fs::current_path();
    try {
        checkFont();
        const TileBook book = drawEverything();
        checkCoverage(book);
        checkDistinct(book);
        checkDepths(book);
        const std::vector<std::uint8_t> sheet = drawOverviewSheet(book);
        std::vector<std::vector<std::uint8_t>> icons;
        for (int size : iconSizes)
            icons.push_back(drawIcon(book, size));

        for (const std::string& path : textureLoadOrder()) {
            const Page& page = book.at(path);
            BMPOptions options;
            options.bitsPerPixel = static_cast<int>(page.depth);
            writeFile(root / path, encodeBMP(toPicture(page.tile), options));
        }
        writeFile(root / "docs" / "blocks.png", sheet);
        for (std::size_t i = 0; i < icons.size(); ++i)
            writeFile(root / "packaging" / "icons" / ("cubeshore-" + std::to_string(iconSizes[i]) + ".png"), icons[i]);
        std::printf("texgen: wrote %zu pictures, docs/blocks.png and %zu icons under %s\n", textureLoadOrder().size(),
                    icons.size(), root.string().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "texgen: %s\n", error.what());
        return 1;
    }
    return 0;
}

// The texture atlas in a real GL context, read back texel by texel, and the
// full registry built from the shipped pictures.
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "block/atlas.h"
#include "block/block.h"
#include "block/bmp_encoder.h"
#include "expected_pixels.h"
#include "block/catalogue.h"
#include "block/texture_reader.h"
#include "support/temp_dir.h"

// Beside UVRect in the global namespace, where the test macros find them.
static bool operator==(const UVRect& a, const UVRect& b) {
    // Exact float comparison with no tolerance, which works here because both sides come out of
    // getUV for the same column and row.
    return a.uMin == b.uMin && a.vMin == b.vMin && a.uMax == b.uMax && a.vMax == b.vMax;
}

static std::ostream& operator<<(std::ostream& out, const UVRect& r) {
    return out << "(" << r.uMin << ", " << r.vMin << ", " << r.uMax << ", " << r.vMax << ")";
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads level 0 of the whole texture back, row after row, 4 bytes a texel. It binds the atlas and
// leaves it bound, so a check on what initTextureAtlas left bound has to come before the first
// call.
Bytes readAtlas(unsigned atlas) {
    // The 0xCD filling keeps a read that writes nothing from passing as transparent black.
    Bytes texels(std::size_t(atlasWidth) * atlasHeight * 4, 0xCD);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// The 8 x 8 texels of one slot, from its first texel row up, as RGBA.
Bytes slotTexels(const Bytes& atlasTexels, int slot) {
    // Slots run along a row of 32 before the next row starts: slot 33 is column 1, row 1, and slot
    // 305 is column 17, row 9.
    const int col = slot % 32, row = slot / 32;
    Bytes out;
    for (int y = 0; y < 8; ++y) {
        // Byte offset of texel row y of this slot. For slot 33 and y = 0 it is (8 * 256 + 8) * 4 =
        // 8224: eight full texel rows of the atlas, then eight texels along.
        const auto start = atlasTexels.begin() + ((row * 8 + y) * atlasWidth + col * 8) * 4;
        out.insert(out.end(), start, start + 8 * 4);
    }
    return out;
}

const Bytes emptySlot(8 * 8 * 4, 0);

// A picture of its own for each number n, every texel different.
Picture picture(int n, int width = 8, int height = 8) {
    // Red changes with x and green with y, so an 8 x 8 picture that arrives shifted, mirrored or
    // turned no longer matches; n moves red and blue. With n = 2, x = 3, y = 1 the texel is (104,
    // 33, 212, 207). Values above 255 wrap in the casts, as red does for n = 5 from x = 5 on.
    Picture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rgba.insert(p.rgba.end(), {std::uint8_t(n * 50 + x + 1), std::uint8_t(y * 30 + 3),
                                         std::uint8_t(255 - n * 20 - x * y), std::uint8_t(255 - x * 16)});
    return p;
}

// getline drops the newline and gives no empty last entry for text that ends in one, so the number
// of entries is the number of lines printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string addedLine(const std::string& path, int col, int row) {
    return "[ATLAS] Added: " + path + " to slot (" + std::to_string(col) + "," + std::to_string(row) + ")";
}

// GoogleTest builds a new object for each test, so each one starts with its own atlas and the
// counter at 0. A GL context has to be current before SetUp runs. Tests may set `slot` themselves
// to start filling further on.
class AtlasTest : public testing::Test {
protected:
    TempDir dir;
    unsigned atlas = 0;
    int slot = 0;
    std::string console;

    void SetUp() override { initTextureAtlas(atlas); }
    void TearDown() override {
        // GL keeps an error until it is asked for, so this one check covers the calls made
        // anywhere in the test body.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDeleteTextures(1, &atlas);
    }

    std::string write(const std::string& name, const Picture& p, int bits = 24) {
        const std::string path = dir.file(name);
        // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning a
        // string cannot do.
        EXPECT_TRUE(writeFileBytes(path, encodeBMP(p, {bits, false, 0})));
        return path;
    }

    // Adds one file and appends what it printed to `console`.
    UVRect add(const std::string& path) {
        testing::internal::CaptureStdout();
        const UVRect rect = addFileToAtlas(path.c_str(), slot, atlas);
        console += testing::internal::GetCapturedStdout();
        return rect;
    }

    // Every slot but the listed ones is still transparent black.
    void expectOnly(const Bytes& texels, const std::vector<std::pair<int, Bytes>>& filled) {
        for (int s = 0; s < atlasSlots; ++s) {
            const Bytes* want = &emptySlot;
            // Bound by reference so that `want` can point into `filled`; a copied pair would be
            // gone by the time of the comparison below.
            for (const auto& [at, content] : filled)
                if (at == s)
                    want = &content;
            ASSERT_EQ(slotTexels(texels, s), *want) << "slot " << s;
        }
    }
};

TEST_F(AtlasTest, StartsTransparentBlack256By128WithNearestFiltering) {
    ASSERT_NE(atlas, 0u);
    GLint bound = 0, width = 0, height = 0, minFilter = 0, magFilter = 0;
    // Asked before readAtlas binds the texture itself. The level and filter queries below also act
    // on whatever is bound, so they describe the atlas only if this holds.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), atlas); // left bound
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 128);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_NEAREST);
    GLint alphaBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
    EXPECT_EQ(alphaBits, 8);
    expectOnly(readAtlas(atlas), {});
}

TEST_F(AtlasTest, EachFileLandsInTheNextSlotWithItsLine) {
    // The counter values pick the edges: 31 ends the first row of slots, 32 starts the second and
    // 511 is the last of 512. The column is start % 32 and the row start / 32, so 305 gives (17,
    // 9).
    const struct {
        int bits;
        int start; // counter before the add
        int col, row;
    } cases[] = {{24, 0, 0, 0},  {8, 1, 1, 0},   {32, 2, 2, 0},   {24, 31, 31, 0},
                 {24, 32, 0, 1}, {32, 33, 1, 1}, {8, 305, 17, 9}, {24, 511, 31, 15}};
    std::vector<std::pair<int, Bytes>> filled;
    std::string expectedConsole;
    int n = 0;
    for (const auto& c : cases) {
        const Picture p = picture(n);
        const std::string path = write("file" + std::to_string(n++) + ".bmp", p, c.bits);
        slot = c.start;
        const UVRect rect = add(path);
        EXPECT_EQ(slot, c.start + 1);
        EXPECT_EQ(rect, getUV(c.col, c.row)) << path;
        expectedConsole += addedLine(path, c.col, c.row) + "\n";
        filled.emplace_back(c.start, pixelsReadBack(p, c.bits));
    }
    EXPECT_EQ(console, expectedConsole);
    // Compared once all files are in, so an upload that spilled into another slot, earlier or
    // later, shows as well.
    expectOnly(readAtlas(atlas), filled);
}

TEST_F(AtlasTest, MissingFileGivesSlotZeroAndLaterFilesMoveUp) {
    const Picture a = picture(1), b = picture(2), c = picture(3);
    const std::string pathA = write("a.bmp", a), pathB = write("b.bmp", b), pathC = write("c.bmp", c);
    const std::string missing = dir.file("missing.bmp");

    EXPECT_EQ(add(pathA), getUV(0, 0));
    // Slot (0, 0) also holds a's picture, so the rectangle alone cannot tell a miss from a hit;
    // the counter and the console line do.
    EXPECT_EQ(add(missing), getUV(0, 0));
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(add(pathB), getUV(1, 0));
    EXPECT_EQ(add(missing), getUV(0, 0));
    EXPECT_EQ(add(pathC), getUV(2, 0));
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(console, addedLine(pathA, 0, 0) + "\n[ERROR] File not found: " + missing + "\n" + addedLine(pathB, 1, 0) +
                           "\n[ERROR] File not found: " + missing + "\n" + addedLine(pathC, 2, 0) + "\n");
    // The rectangles handed out point at each file's own picture.
    expectOnly(readAtlas(atlas), {{0, pixelsReadBack(a, 24)}, {1, pixelsReadBack(b, 24)}, {2, pixelsReadBack(c, 24)}});
}

TEST_F(AtlasTest, PictureOfAnotherSizeIsRefusedAndTouchesNothing) {
    const Picture first = picture(1), next = picture(2);
    const std::string pathFirst = write("first.bmp", first);
    // Slot 0 is filled first because a refusal hands back its rectangle: a refused picture written
    // there would spoil this one.
    add(pathFirst);
    console.clear();
    const struct { int width, height; } sizes[] = {{16, 16}, {4, 4}, {8, 16}, {9, 8}, {1024, 1}};
    for (const auto& size : sizes) {
        const std::string path = write(std::to_string(size.width) + "x" + std::to_string(size.height) + ".bmp",
                                       picture(5, size.width, size.height));
        EXPECT_EQ(add(path), getUV(0, 0)) << path;
        EXPECT_EQ(slot, 1) << path;
        EXPECT_EQ(console, "[ERROR] Bad texture file: " + path + ": " + std::to_string(size.width) + " x " +
                               std::to_string(size.height) + " pixels, a texture is 8 x 8\n");
        console.clear();
    }
    expectOnly(readAtlas(atlas), {{0, pixelsReadBack(first, 24)}});
    // The refused files did not use up a slot.
    const std::string pathNext = write("next.bmp", next);
    EXPECT_EQ(add(pathNext), getUV(1, 0));
    EXPECT_EQ(console, addedLine(pathNext, 1, 0) + "\n");
}

TEST_F(AtlasTest, FullAtlasRefusesFurtherFiles) {
    const Picture last = picture(1), extra = picture(2);
    const std::string pathLast = write("last.bmp", last), pathExtra = write("extra.bmp", extra);
    slot = 511;
    EXPECT_EQ(add(pathLast), getUV(31, 15));
    EXPECT_EQ(slot, 512);
    // A counter of 512 would mean column 0, row 16, while the rows end at 15, so the file has to
    // be refused before anything is uploaded.
    EXPECT_EQ(add(pathExtra), getUV(0, 0));
    EXPECT_EQ(slot, 512);
    EXPECT_EQ(console, addedLine(pathLast, 31, 15) + "\n[ERROR] Texture atlas is full, not added: " + pathExtra + "\n");
    expectOnly(readAtlas(atlas), {{511, pixelsReadBack(last, 24)}});
}

// Runs with the working directory set to `dir`, as the game runs from its folder.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& dir) : saved(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    // Runs too when an ASSERT leaves the scope early. The working directory belongs to the whole
    // process, so later tests would otherwise start in the wrong folder.
    ~WorkingDirectory() { std::filesystem::current_path(saved); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path saved;
};

TEST(RegistryAtlasTest, ShippedPicturesFillSlotsZeroTo305) {
    int slot = 0;
    unsigned atlas = 0;
    std::string console;
    {
        // The paths in textureLoadOrder are relative, so they resolve only from the source folder.
        // The scope ends right after the registry is checked, and the loop further down therefore
        // builds full paths.
        const WorkingDirectory inSource(CUBESHORE_SOURCE_DIR);
        testing::internal::CaptureStdout();
        const BlockRegistry registry(slot, atlas);
        console = testing::internal::GetCapturedStdout();
        ASSERT_EQ(registry.blocks.size(), 256u);
        EXPECT_EQ(registry.get(2).skin.bottom, getUV(1, 0)); // Grass shows soil below
        EXPECT_EQ(registry.get(255).skin.top, getUV(17, 9));
    }
    ASSERT_NE(atlas, 0u);
    const std::size_t error = console.find("[ERROR]");
    // The message is put together only on failure; with no error found, substr would be given npos
    // and throw.
    ASSERT_EQ(error, std::string::npos) << "first error: " << console.substr(error, console.find('\n', error) - error);
    EXPECT_EQ(slot, 306);

    const std::vector<std::string> printed = lines(console);
    const std::vector<std::string>& order = textureLoadOrder();
    ASSERT_EQ(printed.size(), 306u) << console;
    EXPECT_EQ(printed.front(), "[ATLAS] Added: img/nf/top.bmp to slot (0,0)");
    EXPECT_EQ(printed.back(), "[ATLAS] Added: img/cl_karada/top.bmp to slot (17,9)");
    for (int i = 0; i < 306; ++i)
        EXPECT_EQ(printed[i], addedLine(order[i], i % 32, i / 32));

    // Each slot holds its file's picture, upright (bottom row at the slot's first texel row).
    const Bytes texels = readAtlas(atlas);
    for (int i = 0; i < 306; ++i) {
        const std::string path = std::string(CUBESHORE_SOURCE_DIR) + "/" + order[i];
        testing::internal::CaptureStdout();
        const RawImage image = loadBMPRaw(path.c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(slotTexels(texels, i), image.pixels) << order[i];
    }
    for (int i = 306; i < atlasSlots; ++i)
        ASSERT_EQ(slotTexels(texels, i), emptySlot) << "slot " << i;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glDeleteTextures(1, &atlas);
}

TEST(RegistryAtlasTest, WithNoPicturesEveryFaceShowsSlotZero) {
    TempDir empty;
    int slot = 0;
    unsigned atlas = 0;
    std::string console;
    {
        const WorkingDirectory inEmpty(empty.path());
        testing::internal::CaptureStdout();
        const BlockRegistry registry(slot, atlas);
        console = testing::internal::GetCapturedStdout();
        ASSERT_EQ(registry.blocks.size(), 256u);
        for (const Block& b : registry.blocks) {
            EXPECT_EQ(b.skin.top, getUV(0, 0)) << b.name;
            EXPECT_EQ(b.skin.side, getUV(0, 0)) << b.name;
            EXPECT_EQ(b.skin.bottom, getUV(0, 0)) << b.name;
        }
    }
    EXPECT_EQ(slot, 0);
    const std::vector<std::string> printed = lines(console);
    ASSERT_EQ(printed.size(), 306u);
    for (int i = 0; i < 306; ++i)
        EXPECT_EQ(printed[i], "[ERROR] File not found: " + textureLoadOrder()[i]);
    const Bytes texels = readAtlas(atlas);
    // The atlas is created even when no file is found, and slot 0, which the faces point at, stays
    // transparent black.
    EXPECT_EQ(texels, Bytes(texels.size(), 0));
    glDeleteTextures(1, &atlas);
}

} // namespace

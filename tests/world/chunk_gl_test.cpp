// Chunk display lists drawn for real: the pictures on each face, lists that
// are reused on rebuild, and World::display rebuilding only dirty chunks.
// Runs in the test main's 800 x 600 GLUT window, read back from the back buffer.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include "block/atlas.h"
#include "block/bmp_encoder.h"
#include "block/catalogue.h"
#include "support/temp_dir.h"
#include "support/world_helpers.h"

namespace {

constexpr int width = 800, height = 600;
constexpr int stone = 3, brick = 25;

struct Rgb {
    int r, g, b;
};
const Rgb sky{51, 102, 204};
const Rgb red{220, 30, 30}, blue{30, 40, 210}, green{40, 200, 50}, yellow{230, 220, 20}, grey{128, 128, 128};

// An 8 x 8 picture: `lower` on the bottom four rows, `upper` on the top four.
std::vector<std::uint8_t> picture(Rgb lower, Rgb upper) {
    Picture p{8, 8, {}};
    for (int row = 0; row < 8; ++row) // bottom row first
        for (int col = 0; col < 8; ++col) {
            const Rgb& c = row < 4 ? lower : upper;
            p.rgba.insert(p.rgba.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), 255});
        }
    return encodeBMP(p);
}

// The real atlas, holding fixture pictures for stone (grey) and for brick's
// three faces: red top, blue bottom, sides yellow below and green above.
// Every other block type shows slot 0, left transparent.
class ChunkDrawing : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        const CatalogueEntry& stoneEntry = blockCatalogue()[stone];
        const CatalogueEntry& brickEntry = blockCatalogue()[brick];
        const std::map<std::string, std::vector<std::uint8_t>> files = {
            {stoneEntry.top, picture(grey, grey)},
            {brickEntry.top, picture(red, red)},
            {brickEntry.bottom, picture(blue, blue)},
            {brickEntry.side, picture(yellow, green)},
        };
        std::map<std::string, std::string> paths;
        int n = 0;
        for (const auto& [name, bytes] : files) {
            const std::string path = dir->file("t" + std::to_string(n++) + ".bmp");
            ASSERT_TRUE(writeFileBytes(path, bytes));
            paths[name] = path;
        }
        initTextureAtlas(atlas);
        slot = 1;
        registry = new BlockRegistry([paths](const std::string& file) {
            const auto found = paths.find(file);
            return found == paths.end() ? getUV(0, 0) : addFileToAtlas(found->second.c_str(), slot, atlas);
        });
        ASSERT_EQ(slot, 5) << "the four fixture pictures were not all loaded";
    }
    static void TearDownTestSuite() {
        delete registry;
        delete dir;
        glDeleteTextures(1, &atlas);
    }

    void SetUp() override {
        glViewport(0, 0, width, height);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        clear();
    }

    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    static void clear() {
        glClearColor(float(sky.r) / 255, float(sky.g) / 255, float(sky.b) / 255, 1);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // An orthographic camera at `eye` looking at `at`, seeing `half` units each way.
    static void look(float half, const float eye[3], const float at[3], const float up[3], float farPlane = 20) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-half, half, -half, half, 0.1, farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(eye[0], eye[1], eye[2], at[0], at[1], at[2], up[0], up[1], up[2]);
    }

    static Rgb pixel(int x, int y) {
        glFinish();
        std::uint8_t p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }

    static float depth(int x, int y) {
        glFinish();
        float d = -1;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    }

    static bool near(Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
    }

    // How many pixels of the whole window differ from the sky.
    static int paintedPixels() {
        glFinish();
        std::vector<std::uint8_t> all(std::size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
        int painted = 0;
        for (std::size_t i = 0; i < all.size(); i += 4)
            painted += !near({all[i], all[i + 1], all[i + 2]}, sky);
        return painted;
    }

    static TempDir* dir;
    static BlockRegistry* registry;
    static unsigned atlas;
    static int slot;
};

TempDir* ChunkDrawing::dir = nullptr;
BlockRegistry* ChunkDrawing::registry = nullptr;
unsigned ChunkDrawing::atlas = 0;
int ChunkDrawing::slot = 0;

#define EXPECT_COLOUR(actual, expected)                                                                                \
    do {                                                                                                               \
        const Rgb a_ = (actual), e_ = (expected);                                                                      \
        EXPECT_TRUE(near(a_, e_)) << "got " << a_.r << "," << a_.g << "," << a_.b << " wanted " << e_.r << "," << e_.g \
                                  << "," << e_.b;                                                                      \
    } while (0)

TEST_F(ChunkDrawing, EachFaceShowsItsPictureTheRightWayUp) {
    World world{*registry};
    world.setBlock(40, 70, 100, brick);
    Chunk& chunk = world.chunkAt(2, 4, 6);
    chunk.updateDisplayList(world, atlas);
    EXPECT_FALSE(chunk.dirty);

    const float c[3] = {40.5f, 70.5f, 100.5f};
    const struct {
        const char* face;
        float dir[3], up[3];
        Rgb lower, upper; // at 1/4 and 3/4 of the window's height
    } views[] = {
        {"top", {0, 1, 0}, {0, 0, -1}, red, red},         {"bottom", {0, -1, 0}, {0, 0, 1}, blue, blue},
        {"+z side", {0, 0, 1}, {0, 1, 0}, yellow, green}, {"-z side", {0, 0, -1}, {0, 1, 0}, yellow, green},
        {"+x side", {1, 0, 0}, {0, 1, 0}, yellow, green}, {"-x side", {-1, 0, 0}, {0, 1, 0}, yellow, green},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.face);
        clear();
        const float eye[3] = {c[0] + 5 * v.dir[0], c[1] + 5 * v.dir[1], c[2] + 5 * v.dir[2]};
        look(1, eye, c, v.up);
        chunk.display();
        EXPECT_COLOUR(pixel(width / 2, height * 3 / 8), v.lower);
        EXPECT_COLOUR(pixel(width / 2, height * 5 / 8), v.upper);
        EXPECT_COLOUR(pixel(width / 2, height / 8), sky); // beside the block
        EXPECT_COLOUR(pixel(width / 8, height / 2), sky);
    }
}

TEST_F(ChunkDrawing, ChunkWithoutAListDrawsNothing) {
    World world{*registry};
    world.setBlock(0, 0, 0, stone);
    const float eye[3] = {0.5f, 5, 0.5f}, at[3] = {0.5f, 0.5f, 0.5f}, up[3] = {0, 0, -1};
    look(1, eye, at, up);
    const Chunk& chunk = world.chunkAt(0, 0, 0);
    ASSERT_EQ(chunk.displayList, 0u);
    chunk.display();
    EXPECT_EQ(paintedPixels(), 0);
}

TEST_F(ChunkDrawing, RebuildsReuseTheListAndShowTheNewContents) {
    World world{*registry};
    Chunk& chunk = world.chunkAt(0, 0, 0);
    const float eye[3] = {0.5f, 5, 0.5f}, at[3] = {0.5f, 0.5f, 0.5f}, up[3] = {0, 0, -1};
    look(1, eye, at, up);

    // An all-air chunk still gets its list, which draws nothing.
    chunk.updateDisplayList(world, atlas);
    const unsigned name = chunk.displayList;
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(glIsList(name));
    chunk.display();
    EXPECT_EQ(paintedPixels(), 0);

    const struct {
        int id;
        Rgb top;
    } contents[] = {{stone, grey}, {brick, red}, {0, sky}, {stone, grey}};
    for (const auto& c : contents) {
        SCOPED_TRACE(c.id);
        world.setBlock(0, 0, 0, c.id);
        chunk.updateDisplayList(world, atlas);
        EXPECT_EQ(chunk.displayList, name);
        clear();
        chunk.display();
        EXPECT_COLOUR(pixel(width / 2, height / 2), c.top);
    }

    // Another chunk gets a list of its own.
    Chunk& other = world.chunkAt(0, 0, 1);
    other.updateDisplayList(world, atlas);
    EXPECT_NE(other.displayList, 0u);
    EXPECT_NE(other.displayList, name);
}

// Window position of the top face of cell (x, 0, z) in the view from above
// that shows x and z from 0 to 32.
int columnOf(int x) { return int((float(x) + 0.5f) / 32 * width); }
int rowOf(int z) { return int(height - (float(z) + 0.5f) / 32 * height); }

TEST_F(ChunkDrawing, WorldDisplayRebuildsOnlyDirtyChunksAndDrawsThemAll) {
    World world{*registry};
    world.setBlock(2, 0, 2, stone);  // chunk [0][0][0]
    world.setBlock(20, 0, 5, brick); // chunk [1][0][0]
    const float eye[3] = {16, 50, 16}, at[3] = {16, 0, 16}, up[3] = {0, 0, -1};
    look(16, eye, at, up, 100);

    world.display(atlas);
    EXPECT_TRUE(dirtyChunks(world).empty());
    unsigned names[chunksPerAxis][chunksPerAxis][chunksPerAxis];
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz) {
                names[cx][cy][cz] = world.chunkAt(cx, cy, cz).displayList;
                ASSERT_NE(names[cx][cy][cz], 0u);
            }
    EXPECT_COLOUR(pixel(columnOf(2), rowOf(2)), grey);
    EXPECT_COLOUR(pixel(columnOf(20), rowOf(5)), red);
    EXPECT_COLOUR(pixel(columnOf(9), rowOf(9)), sky);

    // Chunk [0][0][0] changes behind the world's back and stays clean: its old
    // list must be drawn as it was. Chunk [1][0][0] changes through setBlock.
    world.chunkAt(0, 0, 0).blocks[cellIndex(2, 0, 2)] = 0;
    world.chunkAt(0, 0, 0).blocks[cellIndex(9, 0, 9)] = brick;
    world.setBlock(20, 0, 5, 0);
    world.setBlock(22, 0, 9, stone);
    ASSERT_EQ(dirtyChunks(world), (std::set<ChunkPos>{{1, 0, 0}}));

    clear();
    world.display(atlas);
    EXPECT_TRUE(dirtyChunks(world).empty());
    EXPECT_COLOUR(pixel(columnOf(2), rowOf(2)), grey); // not rebuilt, still drawn
    EXPECT_COLOUR(pixel(columnOf(9), rowOf(9)), sky);
    EXPECT_COLOUR(pixel(columnOf(20), rowOf(5)), sky); // rebuilt
    EXPECT_COLOUR(pixel(columnOf(22), rowOf(9)), grey);
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz)
                ASSERT_EQ(world.chunkAt(cx, cy, cz).displayList, names[cx][cy][cz]);
}

TEST_F(ChunkDrawing, EditAcrossAChunkBorderShowsTheNeighboursFaceInTheSameFrame) {
    // Seen from +x along the row y = 0, z = 0: the nearest face's depth tells
    // which face is drawn. Blocks at x = 15 (chunk [0][0][0]) and 16 (chunk [1][0][0]).
    World world{*registry};
    world.setBlock(15, 0, 0, stone);
    world.setBlock(16, 0, 0, stone);
    const float eye[3] = {40.1f, 0.5f, 0.5f}, at[3] = {0, 0.5f, 0.5f}, up[3] = {0, 1, 0};
    look(1, eye, at, up, 100);
    auto depthOfPlane = [](float x) { return (40.1f - x - 0.1f) / (100 - 0.1f); };

    world.display(atlas);
    EXPECT_NEAR(depth(width / 2, height / 2), depthOfPlane(17), 1e-3);

    // Removing the block at x = 16 must also rebuild chunk [0][0][0], whose
    // block now shows its +x face at x = 16 (and not only its far face at x = 15).
    world.setBlock(16, 0, 0, 0);
    clear();
    world.display(atlas);
    EXPECT_NEAR(depth(width / 2, height / 2), depthOfPlane(16), 1e-3);
    EXPECT_COLOUR(pixel(width / 2, height / 2), grey);
}

TEST_F(ChunkDrawing, AFieldOfOneBlockShowsNoTexelOfAnotherSlot) {
    // Stone's slot sits beside brick's four colours and empty black slots:
    // any pixel that is neither stone's grey nor the sky came from another slot.
    World world{*registry};
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z) {
            world.setBlock(x, 0, z, stone);
            if ((x / 4 + z / 4) % 5 == 0)
                world.setBlock(x, 1, z, stone); // steps, so that side faces show too
        }
    world.display(atlas);
    const struct {
        float eye[3], at[3];
    } views[] = {
        {{64, 2.5f, 64}, {64, 1, 30}},        {{64.3f, 2.5f, 64.7f}, {100, 0.5f, 90}},
        {{10.5f, 8, 3.25f}, {80, 0, 100}},    {{64, 40, 64}, {64.01f, 0, 64}},
        {{127, 1.8f, 127}, {0, 1.2f, 0}},     {{30.1f, 3.3f, 90.9f}, {31, 0, 80}},
        {{5, 0.9f + 1, 120}, {120, 1.5f, 5}}, {{64, 120, -40}, {64, 0, 64}},
    };
    const Rgb black{0, 0, 0};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << "eye " << v.eye[0] << "," << v.eye[1] << "," << v.eye[2]);
        clear();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, double(width) / height, 0.1, 1000);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(v.eye[0], v.eye[1], v.eye[2], v.at[0], v.at[1], v.at[2], 0, 1, 0);
        world.display(atlas);
        glFinish();
        std::vector<std::uint8_t> all(std::size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, all.data());
        int stonePixels = 0, foreign = 0;
        for (std::size_t i = 0; i < all.size(); i += 4) {
            const Rgb c{all[i], all[i + 1], all[i + 2]};
            if (near(c, grey)) {
                ++stonePixels;
            } else if (!near(c, sky) && foreign++ == 0) {
                ADD_FAILURE() << "first foreign pixel at " << (i / 4) % width << "," << (i / 4) / width << ": " << c.r
                              << "," << c.g << "," << c.b << (near(c, black) ? " (an empty slot)" : "");
            }
        }
        EXPECT_GT(stonePixels, width * height / 10) << "the field is hardly in view";
        EXPECT_EQ(foreign, 0);
    }
}

} // namespace

// Drawing only what can be seen changes no pixel: the dense terrain drawn
// with the game's camera and the shipped pictures, with the culling on and
// off, from many places. Also: an edit that opens a closed cave shows the
// cave's chunk in the next frame, and closing it hides the chunk again.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "block/atlas.h"
#include "game/game.h"
#include "terrain_fixture.h"
#include "world/world.h"

namespace {

struct Picture {
    std::vector<std::uint8_t> rgb;
    std::vector<float> depth; // distance from the eye plane, in world units
    int faces = 0;
    std::vector<ChunkCoords> chunks;
};

class Culling : public testing::Test {
protected:
    static void SetUpTestSuite() {
        initTextureAtlas(atlas);
        slot = 0;
        const std::string root = CUBESHORE_SOURCE_DIR;
        registry = new BlockRegistry(
            [root](const std::string& path) { return addFileToAtlas((root + "/" + path).c_str(), slot, atlas); });
    }
    static void TearDownTestSuite() {
        delete registry;
        glDeleteTextures(1, &atlas);
    }

    void SetUp() override {
        glViewport(0, 0, windowWidth, windowHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_BLEND);
        glDrawBuffer(GL_BACK);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    // One frame's 3D pass as the game draws it, from an eye at `eye`.
    static Picture draw(World& world, Vector eye, Angle view, bool unseenChunks, bool backFaces,
                        bool occluded) {
        Player player;
        player.position = Vector(eye.x, eye.y - 1.5f, eye.z);
        player.angle = view;
        world.cullUnseenChunks = unseenChunks;
        world.cullBackFaces = backFaces;
        world.cullOccluded = occluded;
        glClearColor(0.53f, 0.81f, 0.92f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        loadWorldProjection();
        player.applyCamera();
        glEnable(GL_TEXTURE_2D);
        world.display(atlas);
        glDisable(GL_TEXTURE_2D);
        Picture picture;
        picture.rgb.resize(std::size_t(windowWidth) * windowHeight * 3);
        glFinish();
        glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
        picture.depth.resize(std::size_t(windowWidth) * windowHeight);
        glReadPixels(0, 0, windowWidth, windowHeight, GL_DEPTH_COMPONENT, GL_FLOAT, picture.depth.data());
        const float nearPlane = 0.1f, farPlane = 1000;
        for (float& d : picture.depth)
            d = nearPlane * farPlane / (farPlane - d * (farPlane - nearPlane));
        picture.faces = world.drawn.faces;
        picture.chunks = world.drawn.chunks;
        return picture;
    }

    static bool differs(const Picture& a, const Picture& b, std::size_t pixel) {
        const std::size_t i = 3 * pixel;
        return a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    }

    static int differingPixels(const Picture& a, const Picture& b) {
        int differ = 0;
        for (std::size_t p = 0; p < a.depth.size(); ++p)
            differ += differs(a, b, p);
        return differ;
    }

    static bool drawnChunk(const Picture& p, ChunkCoords c) {
        return std::find(p.chunks.begin(), p.chunks.end(), c) != p.chunks.end();
    }

    static BlockRegistry* registry;
    static unsigned atlas;
    static int slot;
};

BlockRegistry* Culling::registry = nullptr;
unsigned Culling::atlas = 0;
int Culling::slot = 0;

World& denseWorld(const BlockRegistry& registry) {
    static World* world = [&] {
        auto* w = new World(registry);
        terrain::generate(*w);
        return w;
    }();
    return *world;
}

// A cave cell of the dense terrain with open cells around the eye's height,
// found by scanning from (x, ., z) outward: the first column whose cells at
// y and y + 1 are air well below the ground.
Vector caveEye(const World& world, int fromX, int fromZ) {
    for (int d = 0; d < worldSize; ++d)
        for (int x = std::max(0, fromX - d); x <= std::min(worldSize - 1, fromX + d); ++x)
            for (int z = std::max(0, fromZ - d); z <= std::min(worldSize - 1, fromZ + d); ++z)
                for (int y = 3; y < terrain::surfaceHeight(1, x, z) - 8; ++y)
                    if (!world.blocksNear(Vector(float(x) + 0.5f, float(y) + 0.5f, float(z) + 0.5f), 0.3f))
                        return {float(x) + 0.5f, float(y) + 0.5f, float(z) + 0.5f};
    ADD_FAILURE() << "no cave found";
    return {};
}

// A cell deep in the rock: every cell within one of it is opaque.
Vector buriedEye(const World& world, int x, int z) {
    for (int y = 2; y < worldSize - 2; ++y) {
        bool buried = true;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz)
                    buried = buried && world.registry.get(world.getBlock(x + dx, y + dy, z + dz)).opaque;
        if (buried)
            return {float(x) + 0.5f, float(y) + 0.5f, float(z) + 0.5f};
    }
    ADD_FAILURE() << "no buried cell in column " << x << ", " << z;
    return {};
}

// The feet of someone standing on the ground or, in a valley, on the lake.
float ground(int x, int z) { return float(std::max(terrain::surfaceHeight(1, x, z) + 1, terrain::waterLevel)); }

constexpr float straightUp = 1.5607964f, straightDown = -1.5607964f;

TEST_F(Culling, DenseTerrainLooksTheSameWithAndWithoutIt) {
    World& world = denseWorld(*registry);
    const Vector cave = caveEye(world, 64, 64), otherCave = caveEye(world, 20, 100);
    const Vector rock = buriedEye(world, 64, 64), otherRock = buriedEye(world, 30, 70);
    // The highest column, for the view from a hilltop.
    int topX = 0, topZ = 0;
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            if (ground(x, z) > ground(topX, topZ))
                topX = x, topZ = z;

    struct View {
        const char* where;
        Vector eye;
        float pitch, yaw;
        bool leavesOut; // the culling applies (the eye is in the open) and finds something to leave out
    };
    const View views[] = {
        {"spawn, level", {64.5f, ground(64, 64) + 1.5f, 64.5f}, 0, 0, true},
        {"spawn, down", {64.5f, ground(64, 64) + 1.5f, 64.5f}, -0.8f, 0, true},
        {"spawn, turned", {64.5f, ground(64, 64) + 1.5f, 64.5f}, 0.1f, 2.2f, true},
        {"cave", cave, 0, 0.7f, true},
        {"cave, looking up", cave, 1.2f, -2.0f, true},
        {"another cave", otherCave, -0.3f, 3.0f, true},
        {"hilltop, across", {float(topX) + 0.5f, ground(topX, topZ) + 1.5f, float(topZ) + 0.5f}, -0.15f, 0.8f, true},
        {"hilltop, other way", {float(topX) + 0.5f, ground(topX, topZ) + 1.5f, float(topZ) + 0.5f}, -0.1f, -2.4f, true},
        {"on a chunk corner", {64, 100, 48}, -0.6f, 0.785f, true},
        {"on a chunk edge, down", {32, 96, 80.5f}, straightDown, 0, true},
        {"straight up from a valley", {64.5f, ground(64, 64) + 1.5f, 64.5f}, straightUp, 1, true},
        {"straight down from high up", {40.5f, 120, 90.5f}, straightDown, 0.3f, true},
        {"world's low corner", {0.2f, ground(0, 0) + 1.5f, 0.2f}, -0.2f, 2.4f, true},
        // Only the eye's own chunk in view, every face of it turned toward the eye.
        {"world's high corner, outward", {127.8f, ground(127, 127) + 1.5f, 127.8f}, -0.3f, 2.4f, true},
        {"world's edge, along it", {0.3f, ground(0, 64) + 3, 64.5f}, -0.2f, 0, true},
        {"outside, beside the world", {-20, 70, 64}, -0.3f, 1.57f, true},
        {"outside, off a corner", {150, 90, 150}, -0.4f, -0.785f, true},
        {"outside, far above, down", {64, 300, 64}, straightDown, 0, true},
        {"outside, below, up", {64, -10, 64}, straightUp, 0, true},
        {"inside stone", rock, 0.2f, 1, false},
        {"inside stone, down", otherRock, -1, -1, false},
        {"in a lake or against the ground", {64.5f, ground(64, 64) - 0.9f, 64.5f}, 0, 0, false},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.where);
        const Angle angle(v.pitch, v.yaw);
        const Picture whole = draw(world, v.eye, angle, false, false, false);
        const Picture reached = draw(world, v.eye, angle, true, false, false);
        const Picture unhidden = draw(world, v.eye, angle, false, false, true);
        const Picture facing = draw(world, v.eye, angle, false, true, false);
        const Picture culled = draw(world, v.eye, angle, true, true, true);
        // Leaving out the chunks that no line of sight reaches, and the
        // faces behind those drawn before them, changes nothing.
        EXPECT_EQ(differingPixels(reached, whole), 0);
        EXPECT_EQ(differingPixels(unhidden, whole), 0);
        EXPECT_EQ(differingPixels(culled, facing), 0);
        // Leaving out the faces turned away changes only pixels on the
        // outlines of blocks where such a face, seen edge-on, lay in front
        // of the face that shows there now by a hair; a face that went
        // missing would leave whole patches further back.
        int edgePixels = 0;
        for (std::size_t p = 0; p < whole.depth.size(); ++p)
            if (differs(culled, whole, p)) {
                ++edgePixels;
                EXPECT_LT(whole.depth[p], culled.depth[p]) << "pixel " << p;
                EXPECT_LT(culled.depth[p] - whole.depth[p], 0.05f) << "pixel " << p;
            }
        EXPECT_LT(edgePixels, windowWidth * windowHeight / 2000);

        EXPECT_GT(whole.faces, 0);
        if (v.leavesOut) {
            EXPECT_LE(reached.faces, whole.faces);
            EXPECT_LE(unhidden.faces, whole.faces);
            EXPECT_LT(facing.faces, whole.faces);
            EXPECT_LE(culled.faces, std::min({reached.faces, unhidden.faces, facing.faces}));
        } else
            EXPECT_EQ(culled.faces, whole.faces);
    }
    world.cullUnseenChunks = world.cullBackFaces = world.cullOccluded = true;
}

TEST_F(Culling, OpeningAClosedCaveShowsItsChunkAndClosingItHidesIt) {
    // Stone up to y = 47 (chunks y = 0 to 2) under air; a closed cave with a
    // brick floor inside chunk [4][1][4], and the eye above it looking down.
    constexpr int stone = 3, brick = 25;
    World world{*registry};
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            for (int y = 0; y < 48; ++y)
                world.setBlock(x, y, z, stone);
    for (int x = 68; x < 74; ++x)
        for (int z = 68; z < 74; ++z) {
            world.setBlock(x, 20, z, brick);
            for (int y = 21; y < 26; ++y)
                world.setBlock(x, y, z, 0);
        }
    const ChunkCoords caveChunk{4, 1, 4};
    const Vector eye{70.5f, 60, 70.5f};
    const Angle down(straightDown, 0);

    const Picture closed = draw(world, eye, down, true, true, true);
    EXPECT_FALSE(drawnChunk(closed, caveChunk));
    EXPECT_EQ(differingPixels(closed, draw(world, eye, down, false, false, false)), 0);

    for (int y = 26; y < 48; ++y) // a shaft from the ground down into the cave
        world.setBlock(70, y, 70, 0);
    const Picture open = draw(world, eye, down, true, true, true);
    EXPECT_TRUE(drawnChunk(open, caveChunk));
    EXPECT_EQ(differingPixels(open, draw(world, eye, down, false, false, false)), 0);
    EXPECT_NE(differingPixels(open, closed), 0); // the shaft and the floor below it show

    world.setBlock(70, 47, 70, stone); // closed again at the top
    const Picture reclosed = draw(world, eye, down, true, true, true);
    EXPECT_FALSE(drawnChunk(reclosed, caveChunk));
    EXPECT_EQ(differingPixels(reclosed, closed), 0);
}

} // namespace

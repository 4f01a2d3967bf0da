// Drawing only what can be seen keeps the picture: the dense terrain drawn
// with the game's camera and the shipped pictures, with the culling on and
// off, from many places (culling_pictures.h says how pictures may differ). Also: an edit that opens a closed cave shows the
// cave's chunk in the next frame, and closing it hides the chunk again.
#include <algorithm>

#include "culling_pictures.h"
#include "support/terrain_fixture.h"

namespace {

using namespace culling;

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

    const View views[] = {
        {"spawn, level", {64.5f, ground(64, 64) + 1.5f, 64.5f}, 0, 0, Culls::All},
        {"spawn, down", {64.5f, ground(64, 64) + 1.5f, 64.5f}, -0.8f, 0, Culls::All},
        {"spawn, turned", {64.5f, ground(64, 64) + 1.5f, 64.5f}, 0.1f, 2.2f, Culls::All},
        {"cave", cave, 0, 0.7f, Culls::All},
        {"cave, looking up", cave, 1.2f, -2.0f, Culls::All},
        {"another cave", otherCave, -0.3f, 3.0f, Culls::All},
        {"hilltop, across",
         {float(topX) + 0.5f, ground(topX, topZ) + 1.5f, float(topZ) + 0.5f},
         -0.15f,
         0.8f,
         Culls::All},
        {"hilltop, other way",
         {float(topX) + 0.5f, ground(topX, topZ) + 1.5f, float(topZ) + 0.5f},
         -0.1f,
         -2.4f,
         Culls::All},
        {"on a chunk corner", {64, 100, 48}, -0.6f, 0.785f, Culls::All},
        {"on a chunk edge, down", {32, 96, 80.5f}, straightDown, 0, Culls::All},
        {"straight up from a valley", {64.5f, ground(64, 64) + 1.5f, 64.5f}, straightUp, 1, Culls::All},
        {"straight down from high up", {40.5f, 120, 90.5f}, straightDown, 0.3f, Culls::All},
        {"world's low corner", {0.2f, ground(0, 0) + 1.5f, 0.2f}, -0.2f, 2.4f, Culls::All},
        // Only the eye's own chunk in view, every face of it turned toward the eye.
        {"world's high corner, outward", {127.8f, ground(127, 127) + 1.5f, 127.8f}, -0.3f, 2.4f, Culls::All},
        {"world's edge, along it", {0.3f, ground(0, 64) + 3, 64.5f}, -0.2f, 0, Culls::All},
        {"outside, beside the world", {-20, 70, 64}, -0.3f, 1.57f, Culls::All},
        {"outside, off a corner", {150, 90, 150}, -0.4f, -0.785f, Culls::All},
        {"outside, far above, down", {64, 300, 64}, straightDown, 0, Culls::All},
        {"outside, below, up", {64, -10, 64}, straightUp, 0, Culls::All},
        {"inside stone", rock, 0.2f, 1, Culls::Nothing},
        {"inside stone, down", otherRock, -1, -1, Culls::Nothing},
        {"in a lake or against the ground", {64.5f, ground(64, 64) - 0.9f, 64.5f}, 0, 0, Culls::Nothing},
    };
    // No two see-through blocks meet in the fixture: nothing lies behind the faces left out.
    for (const View& v : views)
        expectSamePicture(world, v, 0);
    world.cullUnseenChunks = world.cullBackFaces = world.cullOccluded = true;
}

TEST_F(Culling, DenseTerrainLooksTheSameWithAndWithoutItFromRandomViews) {
    // Its caves and lakes give views of every kind.
    EXPECT_EQ(expectSameAtRandomViews(denseWorld(*registry), 17, 6), 36);
}

TEST_F(Culling, ThePicturesScissorBoxBoundsTheGroupsBoxesAndIsLeftAsItWas) {
    // The game's picture in a larger window: a scissor box of its own,
    // which every group's box must stay inside.
    World& world = denseWorld(*registry);
    const Vector eye{64.5f, ground(64, 64) + 1.5f, 64.5f};
    const Angle angle(-0.3f, 0.4f);
    const int left = 100, bottom = 50, width = 400, height = 300;
    Picture pictures[2];
    for (const bool boxes : {false, true}) {
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.53f, 0.81f, 0.92f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glScissor(left, bottom, width, height);
        glEnable(GL_SCISSOR_TEST);
        world.scissorShownAreas = boxes;
        pictures[boxes] = draw(world, eye, angle, true, true, true);
        glDisable(GL_SCISSOR_TEST);
    }
    world.scissorShownAreas = true;
    EXPECT_GT(pictures[true].scissored, 0);
    EXPECT_EQ(differingPixels(pictures[true], pictures[false]), 0);
    int outside = 0, inside = 0; // pixels not of the sky
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x) {
            const std::uint8_t* rgb = &pictures[true].rgb[3 * (std::size_t(y) * windowWidth + x)];
            const bool sky = rgb[0] == pictures[true].rgb[0] && rgb[1] == pictures[true].rgb[1] &&
                             rgb[2] == pictures[true].rgb[2];
            const bool within = x >= left && x < left + width && y >= bottom && y < bottom + height;
            (within ? inside : outside) += sky ? 0 : 1;
        }
    EXPECT_EQ(outside, 0) << "drawn outside the picture's scissor box";
    EXPECT_GT(inside, width * height / 4);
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

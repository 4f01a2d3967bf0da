// Hiding what lies behind the faces already drawn, without GL: how a
// chunk's faces merge into occluders and how their edges join the faces
// around them, what the coarse picture hides and what it must never hide,
// and that edits keep every chunk's occluders current. (Pictures drawn with
// and without it are compared pixel for pixel in culling_gl_test.cpp.)
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "culling/occlusion.h"
#include "support/game_camera.h"
#include "support/world_helpers.h"

namespace {

using Cell = std::array<int, 3>;

// A little world: stone and water where listed, air elsewhere.
struct Cells {
    std::set<Cell> stone, water;
    CellLook operator()(int x, int y, int z) const {
        const bool isStone = stone.count({x, y, z}) > 0, isWater = water.count({x, y, z}) > 0;
        return {isStone || isWater, isStone, isStone ? 3 : isWater ? 23 : 0};
    }
};

// The unit faces (as cells) that the rectangles cover, each once.
std::multiset<Cell> facesCovered(const std::vector<Occluder>& merged) {
    std::multiset<Cell> covered;
    for (const Occluder& o : merged) {
        const bool plus = towardPlus(o.facing);
        const int axis = axisOf(o.facing);
        const int lo[3] = {int(o.area.min.x), int(o.area.min.y), int(o.area.min.z)};
        const int hi[3] = {int(o.area.max.x), int(o.area.max.y), int(o.area.max.z)};
        int from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            from[a] = a == axis ? lo[a] - (plus ? 1 : 0) : lo[a];
            to[a] = a == axis ? from[a] + 1 : hi[a];
        }
        for (int x = from[0]; x < to[0]; ++x)
            for (int y = from[1]; y < to[1]; ++y)
                for (int z = from[2]; z < to[2]; ++z)
                    covered.insert({x, y, z});
    }
    return covered;
}

TEST(Occluders, FacesMergeIntoFewRectanglesThatCoverEachFaceOnce) {
    std::vector<Cell> field, ell, twoPlanes, scattered;
    for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 3; ++z)
            field.push_back({x, 4, z});
    for (int x = 0; x < 4; ++x)
        ell.push_back({x, 0, 0});
    for (int z = 1; z < 4; ++z)
        ell.push_back({0, 0, z});
    twoPlanes = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 0}};
    scattered = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}};
    const struct {
        const char* what;
        std::vector<Cell> tops;
        std::size_t rectangles;
    } cases[] = {
        {"a 5 x 3 field", field, 1},
        {"an L", ell, 2},
        {"two fields one above the other", twoPlanes, 2},
        {"four lone blocks", scattered, 4},
    };
    Cells air;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Occluder> merged = mergeFaces(PosY, c.tops, air);
        EXPECT_EQ(merged.size(), c.rectangles);
        EXPECT_EQ(facesCovered(merged), std::multiset<Cell>(c.tops.begin(), c.tops.end()));
        for (const Occluder& o : merged)
            EXPECT_EQ(o.area.min.y, o.area.max.y); // flat, in the plane of the tops
    }
}

TEST(Occluders, EdgesJoinTheFacesThatGoOnAcrossThem) {
    // The top of one cell; its edges in the order -x, +z, +x, -z.
    const std::uint8_t beyond = JoinedSeenFromBeyond, within = JoinedSeenFromWithin;
    const std::uint8_t always = JoinedAlways | JoinedSeenFromBeyond | JoinedSeenFromWithin;
    Cells lone, floor, step, lake, deeper;
    lone.stone = {{0, 0, 0}};
    for (int x = -1; x <= 1; ++x)
        for (int z = -1; z <= 1; ++z) {
            floor.stone.insert({x, 0, z});
            step.stone.insert({x, 0, z});
            lake.water.insert({x, 0, z});
            deeper.water.insert({x, 0, z});
        }
    deeper.water.insert({1, 1, 0}); // the water one higher at +x: no face inside the body, its side rises
    step.stone.insert({1, 1, 0});   // a block standing on the floor at +x
    lake.water.erase({-1, 0, 0});   // the lake ends at -x: air there
    const struct {
        const char* what;
        Cells world;
        std::array<std::uint8_t, 4> edges;
    } cases[] = {
        {"a lone block: round each edge its own side face", lone, {beyond, beyond, beyond, beyond}},
        {"the middle of a floor: the floor goes on", floor, {always, always, always, always}},
        {"beside a block on the floor: its face rises at +x", step, {always, always, within, always}},
        {"the water's surface, ending at -x over air", lake, {beyond, always, always, always}},
        {"the water's surface below more water at +x", deeper, {always, always, within, always}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Occluder> merged = mergeFaces(PosY, {{0, 0, 0}}, c.world);
        ASSERT_EQ(merged.size(), 1u);
        for (int e = 0; e < 4; ++e)
            EXPECT_EQ(int(merged[0].edges[e]), int(c.edges[e])) << "edge " << e;
    }
}

TEST(OcclusionPicture, ARowOfASquareIsInsideAnEdgeWhereItsFunctionIsPositive) {
    // Against each pixel centre worked out alone, away from exact crossings
    // (where rounding may take either side).
    std::mt19937 random(20261215);
    std::uniform_real_distribution<float> slope(-3, 3), value(-30, 30);
    int compared = 0;
    for (int n = 0; n < 20000; ++n) {
        const float ex = n % 10 == 0 ? 0.0f : slope(random), start = value(random);
        std::uint32_t expected = 0;
        bool nearCrossing = false;
        for (int i = 0; i < OcclusionPicture::squareWidth; ++i) {
            const float at = start + ex * float(i);
            nearCrossing = nearCrossing || std::fabs(at) < 1e-3f;
            expected |= std::uint32_t(at > 0) << i;
        }
        if (nearCrossing)
            continue;
        ++compared;
        ASSERT_EQ(rowInside(ex, start), expected) << "ex " << ex << ", start " << start;
    }
    EXPECT_GT(compared, 19000);
    EXPECT_EQ(rowInside(1, 0), 0xFEu) << "a centre on the edge is outside";
    EXPECT_EQ(rowInside(-1, 0), 0u);
    EXPECT_EQ(rowInside(-1, 7), 0x7Fu);
    EXPECT_EQ(rowInside(std::nanf(""), 1), 0u);
}

// The game's camera at the origin looking along -z, in an 800 x 600 window.
OcclusionPicture pictureFromOrigin() {
    float clip[16];
    cameraClipMatrix(Vector(0, 0, 0), clip);
    OcclusionPicture picture;
    picture.begin(Vector(0, 0, 0), clip, 800, 600);
    return picture;
}

Occluder wall(float x0, float x1, float y0, float y1, float z, Side facing = PosZ) {
    return {Box(Vector(x0, y0, z), Vector(x1, y1, z)), facing, {}};
}

TEST(OcclusionPicture, HidesOnlyWhatLiesWhollyBehindWhatWasDrawn) {
    OcclusionPicture picture = pictureFromOrigin();
    picture.add(wall(-2, 2, -2, 2, -10)); // 4 x 4, 10 ahead, facing the eye
    const struct {
        const char* what;
        Box box;
        bool hidden;
    } cases[] = {
        {"behind the wall", Box(Vector(-1, -1, -30), Vector(1, 1, -20)), true},
        {"in front of the wall", Box(Vector(-1, -1, -8), Vector(1, 1, -5)), false},
        {"behind, but reaching past its side", Box(Vector(1, -1, -30), Vector(6, 1, -20)), false},
        {"a hair behind it: the depth buffer could still show it",
         Box(Vector(-1, -1, -10.004f), Vector(1, 1, -10.002f)), false},
        {"off the screen", Box(Vector(50, -1, -30), Vector(60, 1, -20)), true},
        {"around the eye", Box(Vector(-1, -1, -1), Vector(1, 1, 1)), false},
        {"just beside the eye, behind the near plane's corners",
         Box(Vector(0.05f, 0, -0.1f), Vector(0.1f, 0.05f, -0.05f)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture.hides(c.box), c.hidden) << c.what;

    // A wall seen from behind (the surface of water seen from under it) is
    // drawn all the same and hides what lies behind it.
    OcclusionPicture backwards = pictureFromOrigin();
    backwards.add(wall(-2, 2, -2, 2, -10, NegZ));
    EXPECT_TRUE(backwards.hides(cases[0].box));
}

TEST(OcclusionPicture, ABoxShowsOnlyInTheSquaresWhereItIsNotBehindWhatWasDrawn) {
    OcclusionPicture picture = pictureFromOrigin();
    picture.add(wall(-2, 2, -2, 0, -10)); // the lower half of the wall above, up to the horizon (y = 300)
    const OcclusionPicture::Area nothingKnown;
    // Behind the wall's top edge: the box's lower half (y < 300) is hidden,
    // its upper half (up to y = 1 at 20 ahead: 326) shows.
    const Box behind(Vector(-1, -1, -30), Vector(1, 1, -20));
    const OcclusionPicture::Area shown = picture.shownArea(behind, nothingKnown);
    EXPECT_GE(shown.y0, 296);
    EXPECT_LE(shown.y0, 300);
    EXPECT_GE(shown.y1, 326);
    EXPECT_LE(shown.x0, 374);
    EXPECT_GE(shown.x1, 426);
    EXPECT_FALSE(picture.hides(behind));
    // Wholly behind the wall: nowhere; in front of it: all of its own squares.
    EXPECT_TRUE(picture.shownArea(Box(Vector(-1, -1.5f, -30), Vector(1, -0.5f, -20)), nothingKnown).empty());
    const OcclusionPicture::Area before = picture.shownArea(Box(Vector(-1, -1, -8), Vector(1, 1, -5)), nothingKnown);
    EXPECT_LE(before.y0, 200); // y = -1 at 5 ahead: 300 - 0.2 / tan(30 degrees) x 300 = 196
    // Where something else shows already, the box widens nothing.
    const OcclusionPicture::Area everywhere{0, 0, 800, 600};
    EXPECT_TRUE(picture.shownArea(behind, everywhere).empty());
    // Reaching around the eye, it may show anywhere.
    const OcclusionPicture::Area around = picture.shownArea(Box(Vector(-1, -1, -1), Vector(1, 1, 1)), nothingKnown);
    EXPECT_TRUE(around.x0 == 0 && around.y0 == 0 && around.x1 == 800 && around.y1 == 600);

    // Wholly behind what is recorded only where every square was looked at:
    // a box wholly behind the wall, or off the screen, but not one that
    // shows, nor one whose squares lie inside what shows already.
    struct Case {
        const char* what;
        Box box;
        OcclusionPicture::Area known;
        bool behindAll;
    };
    const Case cases[] = {
        {"wholly behind the wall", Box(Vector(-1, -1.5f, -30), Vector(1, -0.5f, -20)), nothingKnown, true},
        {"off the screen", Box(Vector(100, -1, -10), Vector(101, 1, -5)), nothingKnown, true},
        {"half above the wall", behind, nothingKnown, false},
        {"in front of the wall", Box(Vector(-1, -1, -8), Vector(1, 1, -5)), nothingKnown, false},
        {"wholly behind, inside what shows already", Box(Vector(-1, -1.5f, -30), Vector(1, -0.5f, -20)), everywhere,
         false},
        {"around the eye", Box(Vector(-1, -1, -1), Vector(1, 1, 1)), nothingKnown, false},
    };
    for (const Case& c : cases) {
        bool behindAll = !c.behindAll;
        picture.shownArea(c.box, c.known, &behindAll);
        EXPECT_EQ(behindAll, c.behindAll) << c.what;
    }
}

TEST(OcclusionPicture, TwoHalvesHideWhatLiesBehindTheirSeamOnlyWhenTheirEdgesJoin) {
    // The seam passes through the middle of pixel column 400, where neither
    // half reaches the pixel centre by the margin an edge keeps.
    const float seam = 0.0096225f;
    const Box behindSeam(Vector(seam - 0.05f, -1, -30), Vector(seam + 0.05f, 1, -20));
    // Seen from behind, the faces round an edge are no help: edges never join.
    for (const Side facing : {PosZ, NegZ})
        for (bool joined : {false, true}) {
            SCOPED_TRACE(std::string(joined ? "joined" : "not joined") + (facing == NegZ ? ", from behind" : ""));
            Occluder left = wall(-2, seam, -2, 2, -10, facing), right = wall(seam, 2, -2, 2, -10, facing);
            // For faces looking along z, u is x: edge 1 is the high x edge, edge 3 the low.
            left.edges[1] = right.edges[3] = joined ? JoinedAlways : 0;
            OcclusionPicture picture = pictureFromOrigin();
            picture.add(left);
            picture.add(right);
            EXPECT_EQ(picture.hides(behindSeam), joined && facing == PosZ);
        }
}

TEST(OcclusionPicture, AFloorReachingBehindTheEyeStillHidesWhatLiesUnderIt) {
    OcclusionPicture picture = pictureFromOrigin();
    picture.add({Box(Vector(-20, -1.5f, -60), Vector(20, -1.5f, 5)), PosY, {}});
    EXPECT_TRUE(picture.hides(Box(Vector(-1, -12, -30), Vector(1, -10, -20))));
    EXPECT_FALSE(picture.hides(Box(Vector(-1, -1, -20), Vector(1, 1, -10)))); // above it
}

TEST(OcclusionPicture, ARectangleOfFacesIsComparedPixelByPixel) {
    // The ground 1.5 under the eye, from 60 ahead to 5 behind it.
    const Occluder ground{Box(Vector(-20, -1.5f, -60), Vector(20, -1.5f, 5)), PosY, {}};
    // A wall 10 ahead whose top edge runs through the middle of a row of
    // squares (pixel row 301 of 600): those squares are covered only in part.
    const Occluder wallCrossingSquares = wall(-2, 2, -2, 0.0231f, -10);
    const struct {
        const char* what;
        Occluder drawn;
        Box rectangle;
        bool hidden;
    } cases[] = {
        {"a layer 0.1 under the ground, from 5 to 40 ahead: beyond it at every pixel", ground,
         Box(Vector(-1, -1.6f, -40), Vector(1, -1.6f, -5)), true},
        {"the same just above the ground", ground, Box(Vector(-1, -1.4f, -40), Vector(1, -1.4f, -5)), false},
        {"a layer under the ground reaching behind the eye", ground, Box(Vector(-1, -2.5f, -40), Vector(1, -2.5f, 3)),
         true},
        {"the same between the eye and the ground", ground, Box(Vector(-1, -1, -40), Vector(1, -1, 3)), false},
        {"wholly behind the near plane", ground, Box(Vector(-1, -1, 0.05f), Vector(1, -1, 3)), true},
        {"behind the wall, reaching only its covered pixels of the squares its top crosses", wallCrossingSquares,
         Box(Vector(-1, -1, -20), Vector(1, 0, -20)), true},
        {"behind the wall, reaching past its top", wallCrossingSquares, Box(Vector(-1, -1, -20), Vector(1, 0.1f, -20)),
         false},
    };
    for (const auto& c : cases) {
        OcclusionPicture picture = pictureFromOrigin();
        picture.add(c.drawn);
        EXPECT_EQ(picture.hides(c.rectangle), c.hidden) << c.what;
    }
}

// Every chunk's occluders, worked out afresh from the world as it is.
bool occludersCurrent(const World& world, const Chunk& chunk) {
    Chunk fresh;
    fresh.init(chunk.chunkX, chunk.chunkY, chunk.chunkZ);
    std::copy(std::begin(chunk.blocks), std::end(chunk.blocks), std::begin(fresh.blocks));
    fresh.refreshOccluders(world);
    for (int g = 0; g < groupCount; ++g) {
        const auto& a = chunk.groups[g].occluders;
        const auto& b = fresh.groups[g].occluders;
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].area.min.x != b[i].area.min.x || a[i].area.min.y != b[i].area.min.y ||
                a[i].area.min.z != b[i].area.min.z || a[i].area.max.x != b[i].area.max.x ||
                a[i].area.max.y != b[i].area.max.y || a[i].area.max.z != b[i].area.max.z ||
                std::equal(a[i].edges, a[i].edges + 4, b[i].edges) == false)
                return false;
    }
    return true;
}

TEST(Occluders, AnEditLeavesNoChunkWithStaleOccludersUnmarked) {
    constexpr int stone = 3;
    World world{catalogueRegistry()};
    // Stone up to y = 15 over the middle chunks, so that edges on chunk borders have faces around them.
    for (int x = 8; x < 56; ++x)
        for (int z = 8; z < 56; ++z)
            for (int y = 0; y < 16; ++y)
                world.setBlock(x, y, z, stone);
    auto refreshMarked = [&] {
        for (int cx = 0; cx < chunksPerAxis; ++cx)
            for (int cy = 0; cy < 2; ++cy)
                for (int cz = 0; cz < chunksPerAxis; ++cz) {
                    Chunk& chunk = world.chunkAt(cx, cy, cz);
                    if (chunk.dirty || chunk.occludersStale)
                        chunk.refreshOccluders(world);
                    chunk.dirty = false;
                }
    };
    refreshMarked();
    // Cells on chunk edges and corners, where the cell that decides how a
    // face's edge joins lies diagonally across the chunk's edge.
    const Cell edits[][2] = {{{16, 16, 20}, {stone, 0}}, {{31, 16, 32}, {stone, 0}}, {{32, 15, 31}, {0, 0}},
                             {{16, 16, 16}, {stone, 0}}, {{47, 15, 47}, {0, 0}},     {{15, 16, 47}, {stone, 0}}};
    for (const auto& edit : edits) {
        const Cell& at = edit[0];
        SCOPED_TRACE(std::to_string(at[0]) + ", " + std::to_string(at[1]) + ", " + std::to_string(at[2]));
        world.setBlock(at[0], at[1], at[2], edit[1][0]);
        for (int cx = 0; cx < chunksPerAxis; ++cx)
            for (int cy = 0; cy < 2; ++cy)
                for (int cz = 0; cz < chunksPerAxis; ++cz) {
                    const Chunk& chunk = world.chunkAt(cx, cy, cz);
                    if (!chunk.dirty && !chunk.occludersStale) {
                        EXPECT_TRUE(occludersCurrent(world, chunk)) << "chunk " << cx << ", " << cy << ", " << cz;
                    }
                }
        refreshMarked();
    }
}

} // namespace

// Which sides of a chunk open onto one another, and which chunks the search
// from the eye reaches, on small hand-made fixtures without GL.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "culling/visibility.h"
#include "support/game_camera.h"
#include "support/world_helpers.h"

namespace {

const char* const sideNames[sideCount] = {"+y", "-y", "+z", "-z", "+x", "-x"};

// Every cell blocks sight except those `open` picks out.
template <typename Open>
SightBlockers rockWith(Open open) {
    SightBlockers blockers;
    for (int x = 0; x < chunkSize; ++x)
        for (int y = 0; y < chunkSize; ++y)
            for (int z = 0; z < chunkSize; ++z)
                blockers[cellIndex(x, y, z)] = !open(x, y, z);
    return blockers;
}

std::string describe(const SideLinks& links) {
    std::string text;
    for (int a = 0; a < sideCount; ++a)
        for (int b = a; b < sideCount; ++b)
            if (links.linked(Side(a), Side(b)))
                text += std::string(" ") + sideNames[a] + sideNames[b];
    return text;
}

TEST(SideLinks, TwoSidesLinkOnlyThroughOpenCellsThatMeet) {
    const struct {
        const char* chunk;
        SightBlockers blockers;
        const char* links; // every linked pair, as describe() writes them
    } cases[] = {
        {"solid", rockWith([](int, int, int) { return false; }), ""},
        {"all air", rockWith([](int, int, int) { return true; }),
         " +y+y +y-y +y+z +y-z +y+x +y-x -y-y -y+z -y-z -y+x -y-x +z+z +z-z +z+x +z-x -z-z -z+x -z-x +x+x +x-x -x-x"},
        {"hollow: a shell of rock round a cave",
         rockWith([](int x, int y, int z) { return x > 0 && x < 15 && y > 0 && y < 15 && z > 0 && z < 15; }), ""},
        {"a tunnel along x through two faces", rockWith([](int, int y, int z) { return y == 7 && z == 9; }),
         " +x+x +x-x -x-x"},
        {"an L: in at -x, up and out at +y",
         rockWith([](int x, int y, int z) { return z == 4 && ((y == 3 && x <= 10) || (x == 10 && y >= 3)); }),
         " +y+y +y-x -x-x"},
        {"two tunnels that never meet",
         rockWith([](int x, int y, int z) { return (y == 2 && z == 2) || (x == 12 && y == 12); }),
         " +z+z +z-z -z-z +x+x +x-x -x-x"},
        {"one open cell in a corner", rockWith([](int x, int y, int z) { return x == 15 && y == 0 && z == 15; }),
         " -y-y -y+z -y+x +z+z +z+x +x+x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(linkSides(c.blockers)), c.links) << c.chunk;
}

TEST(SideLinks, WaterIsSeenThroughAndStoneIsNot) {
    World world{catalogueRegistry()};
    constexpr int stone = 3, water = 23;
    for (int x = 0; x < chunkSize; ++x)
        for (int y = 0; y < chunkSize; ++y)
            for (int z = 0; z < chunkSize; ++z)
                world.setBlock(16 + x, y, z, z == 5 ? water : stone); // a sheet of water across chunk [1][0][0]
    EXPECT_EQ(describe(linkSides(world.chunkAt(1, 0, 0).sightBlockers(world))),
              " +y+y +y-y +y+x +y-x -y-y -y+x -y-x +x+x +x-x -x-x");
    EXPECT_EQ(describe(linkSides(world.chunkAt(0, 0, 0).sightBlockers(world))), describe(SideLinks::everything()));
}

// A frustum that takes every box: all four coefficients of each plane 0 but d.
Frustum seesEverything() {
    Frustum f{};
    for (auto& plane : f.planes)
        plane[3] = 1;
    return f;
}

ChunkLinks allLinks(SideLinks links) {
    ChunkLinks grid;
    grid.fill(links);
    return grid;
}

bool listed(const std::vector<ChunkCoords>& order, int x, int y, int z) {
    return std::find(order.begin(), order.end(), ChunkCoords{x, y, z}) != order.end();
}

int steps(const ChunkCoords& a, const ChunkCoords& b) {
    return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z);
}

TEST(VisibleChunks, OpenWorldIsSeenWholeNearestFirst) {
    std::vector<ChunkCoords> order;
    searchVisibleChunks({40, 70, 100}, seesEverything(), allLinks(SideLinks::everything()), order);
    ASSERT_EQ(order.size(), std::size_t(chunkCount));
    EXPECT_EQ(order.front(), (ChunkCoords{2, 4, 6}));
    for (std::size_t i = 1; i < order.size(); ++i)
        ASSERT_LE(steps(order[i - 1], order[0]), steps(order[i], order[0]));
}

TEST(VisibleChunks, ClosedChunksStopSightAfterTheFirst) {
    std::vector<ChunkCoords> order;
    searchVisibleChunks({40, 70, 100}, seesEverything(), allLinks(SideLinks()), order);
    std::sort(order.begin(), order.end(),
              [](auto a, auto b) { return chunkNumber(a.x, a.y, a.z) < chunkNumber(b.x, b.y, b.z); });
    // The eye's chunk is seen from inside, and the faces of its six neighbours.
    const std::vector<ChunkCoords> expected = {{1, 4, 6}, {2, 3, 6}, {2, 4, 5}, {2, 4, 6},
                                               {2, 4, 7}, {2, 5, 6}, {3, 4, 6}};
    EXPECT_EQ(order, expected);
}

TEST(VisibleChunks, AWallOfClosedChunksHidesWhatIsBehindIt) {
    ChunkLinks links = allLinks(SideLinks::everything());
    for (int y = 0; y < chunksPerAxis; ++y)
        for (int z = 0; z < chunksPerAxis; ++z)
            links[chunkNumber(5, y, z)] = SideLinks();
    std::vector<ChunkCoords> order;
    searchVisibleChunks({20, 20, 20}, seesEverything(), links, order);
    for (int x = 0; x < chunksPerAxis; ++x)
        EXPECT_EQ(listed(order, x, 3, 3), x <= 5) << x;

    // A hole in the wall: one chunk whose -x and +x sides are linked.
    SideLinks hole;
    hole.link(NegX, PosX);
    links[chunkNumber(5, 3, 3)] = hole;
    searchVisibleChunks({20, 20, 20}, seesEverything(), links, order); // the eye in chunk [1][1][1]
    EXPECT_TRUE(listed(order, 6, 3, 3));
    EXPECT_TRUE(listed(order, 7, 6, 7));  // spreading out again behind it, away from the eye
    EXPECT_FALSE(listed(order, 6, 2, 3)); // but never back toward it
    EXPECT_FALSE(listed(order, 7, 3, 2));
}

TEST(VisibleChunks, NoStepBackTowardTheEye) {
    // Only a U of open chunks leads from the eye's chunk to [1][0][0]:
    // up, across and down again. A straight line of sight cannot take it.
    ChunkLinks links = allLinks(SideLinks());
    SideLinks upAndAcross, acrossAndDown;
    upAndAcross.link(NegY, PosX);
    acrossAndDown.link(NegX, NegY);
    links[chunkNumber(0, 1, 0)] = upAndAcross;
    links[chunkNumber(1, 1, 0)] = acrossAndDown;
    std::vector<ChunkCoords> order;
    searchVisibleChunks({8, 8, 8}, seesEverything(), links, order);
    EXPECT_TRUE(listed(order, 1, 1, 0));
    EXPECT_TRUE(listed(order, 1, 0, 0)); // a neighbour of the eye's chunk anyway
    EXPECT_FALSE(listed(order, 1, 2, 0));
    links[chunkNumber(0, 1, 0)] = SideLinks::everything();
    links[chunkNumber(1, 1, 0)] = SideLinks::everything();
    searchVisibleChunks({8, 8, 8}, seesEverything(), links, order);
    EXPECT_TRUE(listed(order, 1, 2, 0));
    EXPECT_FALSE(listed(order, 2, 0, 0)); // only reached by going down toward the eye's level
}

TEST(VisibleChunks, FromOutsideTheWorldSightEntersByTheSidesFacingTheEye) {
    const struct {
        const char* where;
        Vector eye;
        int layerAxis, layer; // the one layer of chunks seen when every chunk is closed
    } cases[] = {
        {"beside -x", {-30, 60, 60}, 0, 0}, {"beside +x", {200, 60, 60}, 0, 7}, {"above", {60, 300, 60}, 1, 7},
        {"below", {60, -0.5f, 60}, 1, 0},   {"beside +z", {60, 60, 128}, 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::vector<ChunkCoords> order;
        searchVisibleChunks(c.eye, seesEverything(), allLinks(SideLinks()), order);
        EXPECT_EQ(order.size(), std::size_t(chunksPerAxis * chunksPerAxis));
        for (const ChunkCoords& chunk : order)
            EXPECT_EQ(c.layerAxis == 0 ? chunk.x : c.layerAxis == 1 ? chunk.y : chunk.z, c.layer);
        searchVisibleChunks(c.eye, seesEverything(), allLinks(SideLinks::everything()), order);
        EXPECT_EQ(order.size(), std::size_t(chunkCount));
    }
    // Off a corner: the three sides facing the eye, 169 chunks.
    std::vector<ChunkCoords> order;
    searchVisibleChunks({-5, 140, -5}, seesEverything(), allLinks(SideLinks()), order);
    EXPECT_EQ(order.size(), std::size_t(64 * 3 - 8 * 3 + 1));
}

TEST(VisibleChunks, OnlyChunksInTheViewVolume) {
    const Vector eye{64.5f, 64.5f, 64.5f};
    std::vector<ChunkCoords> order;
    searchVisibleChunks(eye, cameraLookingAlongMinusZ(eye), allLinks(SideLinks::everything()), order);
    EXPECT_TRUE(listed(order, 4, 4, 4));
    EXPECT_TRUE(listed(order, 4, 4, 0));
    EXPECT_FALSE(listed(order, 4, 4, 6)); // behind the eye
    EXPECT_FALSE(listed(order, 0, 4, 3)); // off to the left, near
    for (const ChunkCoords& c : order)
        EXPECT_LE(c.z, 4);
}

TEST(VisibleChunks, ChunksAtTheEyeAreTakenEvenBehindTheNearPlane) {
    // The eye 0.1 in front of a chunk border, looking away from it: the chunk
    // behind the border lies outside the view volume but within reach of the
    // near plane's corners, so it is searched through. Half a block further
    // on it is left out.
    const struct {
        float eyeZ;
        bool behindTaken;
    } cases[] = {{63.9f, true}, {63.5f, false}};
    for (const auto& c : cases) {
        const Vector eye{64.5f, 64.5f, c.eyeZ};
        std::vector<ChunkCoords> order;
        searchVisibleChunks(eye, cameraLookingAlongMinusZ(eye), allLinks(SideLinks::everything()), order);
        EXPECT_TRUE(listed(order, 4, 4, 3)) << c.eyeZ;
        EXPECT_EQ(listed(order, 4, 4, 4), c.behindTaken) << c.eyeZ;
    }
}

TEST(FacesEye, FromTheFrontEdgeOnAndARoundingErrorBehind) {
    const struct {
        Side facing;
        float plane;
        Vector eye;
        bool front;
    } cases[] = {
        {PosY, 40, {5, 41, 5}, true},        // above a top
        {PosY, 40, {5, 39, 5}, false},       // below it
        {NegY, 40, {5, 39, 5}, true},        // below a bottom
        {PosX, 64, {64, 5, 5}, true},        // in its plane: edge-on
        {NegZ, 48, {5, 5, 48.00001f}, true}, // a rounding error behind
        {NegZ, 48, {5, 5, 48.1f}, false},    // really behind
        {PosZ, 48, {5, 5, 47.99999f}, true}, {NegX, 16, {20, 5, 5}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(facesEye(c.facing, c.plane, c.eye), c.front)
            << sideNames[c.facing] << " at " << c.plane << ", eye " << c.eye.x << ", " << c.eye.y << ", " << c.eye.z;
}

TEST(FrustumApex, TheEyeOfAPerspectiveCameraAndNoneForAnOrthographicOne) {
    for (const Vector eye : {Vector(0, 0, 0), Vector(64.5f, 53.5f, 64.5f), Vector(-20, 300, 140)}) {
        Vector found;
        ASSERT_TRUE(cameraLookingAlongMinusZ(eye).apex(found));
        EXPECT_NEAR(found.x, eye.x, 1e-3);
        EXPECT_NEAR(found.y, eye.y, 1e-3);
        EXPECT_NEAR(found.z, eye.z, 1e-3);
    }
    // glOrtho(-1, 1, -1, 1, 0.1, 20): parallel side planes meet nowhere.
    float ortho[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2.0f / 19.9f, 0, 0, 0, -20.1f / 19.9f, 1};
    Vector found;
    EXPECT_FALSE(Frustum::fromClipMatrix(ortho).apex(found));
}

TEST(NearestFirst, ByChunkStepsFromTheEyeThenGridOrder) {
    std::vector<ChunkCoords> chunks = {{7, 7, 7}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {2, 0, 0}};
    sortNearestFirst({1, 1, 1}, chunks);
    const std::vector<ChunkCoords> expected = {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {7, 7, 7}};
    EXPECT_EQ(chunks, expected);
}

} // namespace

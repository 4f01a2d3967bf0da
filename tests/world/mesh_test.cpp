// Which faces a chunk's mesh holds, with their exact corners and texture
// coordinates, checked without GL through Chunk::buildQuads.
#include <algorithm>
#include <array>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/terrain_fixture.h"
#include "support/world_helpers.h"

namespace {

constexpr int stone = 3, brick = 25, water = 23, lava = 24;

std::vector<Quad> quadsOf(const World& world, int cx, int cy, int cz) {
    std::vector<Quad> quads;
    world.chunkAt(cx, cy, cz).buildQuads(world, quads);
    return quads;
}

std::vector<Quad> quadsOfChunkHolding(const World& world, int x, int y, int z) {
    return quadsOf(world, x / chunkSize, y / chunkSize, z / chunkSize);
}

// A face of a cell, named by the direction it looks in.
enum Dir { PosY, NegY, PosZ, NegZ, PosX, NegX };
const int normals[6][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};

// Whether a quad covers the given face of cell (x, y, z): its corners lie on
// that face's square. A face and the opposite face of the neighbour cover the
// same square; the picture tells them apart (see countFaces).
bool quadIsFace(const Quad& q, int x, int y, int z, Dir dir) {
    const int* n = normals[dir];
    for (const QuadVertex& v : q.corners) {
        const float c[3] = {v.x, v.y, v.z};
        const int cell[3] = {x, y, z};
        for (int a = 0; a < 3; ++a) {
            if (n[a] != 0) {
                if (c[a] != float(cell[a] + (n[a] > 0 ? 1 : 0)))
                    return false;
            } else if (c[a] != float(cell[a]) && c[a] != float(cell[a] + 1))
                return false;
        }
    }
    return true;
}

using RectKey = std::tuple<float, float, float, float>; // uMin, vMin, uMax, vMax

RectKey rectOfQuad(const Quad& q) {
    float u0 = q.corners[0].u, u1 = u0, v0 = q.corners[0].v, v1 = v0;
    for (const QuadVertex& c : q.corners) {
        u0 = std::min(u0, c.u), u1 = std::max(u1, c.u);
        v0 = std::min(v0, c.v), v1 = std::max(v1, c.v);
    }
    return {u0, v0, u1, v1};
}

RectKey asKey(const UVRect& r) { return {r.uMin, r.vMin, r.uMax, r.vMax}; }

// How many quads show the given face of the block in cell (x, y, z): on its
// square and with the picture that block shows on that face.
int countFaces(const World& world, const std::vector<Quad>& quads, int x, int y, int z, Dir dir) {
    const Skin& skin = world.registry.get(world.getBlock(x, y, z)).skin;
    const RectKey rect = asKey(dir == PosY ? skin.top : dir == NegY ? skin.bottom : skin.side);
    return int(std::count_if(quads.begin(), quads.end(),
                             [&](const Quad& q) { return quadIsFace(q, x, y, z, dir) && rectOfQuad(q) == rect; }));
}

TEST(ChunkMesh, LoneBlockHasSixFacesWhereverItStands) {
    // Inside a chunk, on chunk borders and on every edge of the world.
    const int cells[][3] = {{20, 5, 5}, {15, 15, 15}, {16, 0, 31}, {0, 0, 0}, {127, 127, 127}, {0, 127, 64}};
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c[0] << ", " << c[1] << ", " << c[2]);
        World world{catalogueRegistry()};
        world.setBlock(c[0], c[1], c[2], stone);
        const std::vector<Quad> quads = quadsOfChunkHolding(world, c[0], c[1], c[2]);
        ASSERT_EQ(quads.size(), 6u);
        for (int d = 0; d < 6; ++d)
            EXPECT_EQ(countFaces(world, quads, c[0], c[1], c[2], Dir(d)), 1) << "direction " << d;
    }
}

TEST(ChunkMesh, NeighbourFacesAreHiddenAcrossChunkBorders) {
    World world{catalogueRegistry()};
    world.setBlock(20, 5, 5, stone);
    world.setBlock(21, 5, 5, stone);
    const std::vector<Quad> same = quadsOf(world, 1, 0, 0);
    EXPECT_EQ(same.size(), 10u);
    EXPECT_EQ(countFaces(world, same, 20, 5, 5, PosX), 0);
    EXPECT_EQ(countFaces(world, same, 21, 5, 5, NegX), 0);

    // The pair split by the border between chunks [0][0][0] and [1][0][0], and one split along y.
    World split{catalogueRegistry()};
    split.setBlock(15, 5, 5, stone);
    split.setBlock(16, 5, 5, stone);
    split.setBlock(40, 31, 40, stone);
    split.setBlock(40, 32, 40, stone);
    EXPECT_EQ(quadsOf(split, 0, 0, 0).size(), 5u);
    EXPECT_EQ(quadsOf(split, 1, 0, 0).size(), 5u);
    EXPECT_EQ(countFaces(split, quadsOf(split, 0, 0, 0), 15, 5, 5, PosX), 0);
    EXPECT_EQ(countFaces(split, quadsOf(split, 1, 0, 0), 16, 5, 5, NegX), 0);
    EXPECT_EQ(quadsOf(split, 2, 1, 2).size(), 5u);
    EXPECT_EQ(quadsOf(split, 2, 2, 2).size(), 5u);
    EXPECT_EQ(countFaces(split, quadsOf(split, 2, 1, 2), 40, 31, 40, PosY), 0);
}

TEST(ChunkMesh, FacesBetweenTwoCellsFollowWhatEachHolds) {
    // Cell a and cell b = a + one step along `dir`; each alone otherwise.
    // Water and lava show the faces of opaque neighbours but not their own
    // toward them; two cells of one liquid make one body with no face inside;
    // water against lava keeps both faces, for an eye among them only.
    const struct {
        const char* what;
        int a, b;
        int ax, ay, az;
        Dir dir;
        int aToward, bToward; // faces of a toward b, and of b toward a
        bool fromInside;      // those faces are drawn only for an eye among see-through blocks
    } cases[] = {
        {"stone beside stone", stone, stone, 20, 5, 5, PosX, 0, 0, false},
        {"stone beside water", stone, water, 20, 5, 5, PosX, 1, 0, false},
        {"lava above stone", stone, lava, 20, 5, 5, PosY, 1, 0, false},
        {"water beside water", water, water, 20, 5, 5, PosX, 0, 0, false},
        {"water above water", water, water, 20, 5, 5, PosY, 0, 0, false},
        {"lava beside lava", lava, lava, 20, 5, 5, PosZ, 0, 0, false},
        {"water beside water across a chunk border", water, water, 15, 5, 5, PosX, 0, 0, false},
        {"water above water across a chunk border", water, water, 40, 31, 40, PosY, 0, 0, false},
        {"water beside lava", water, lava, 20, 5, 5, PosX, 1, 1, true},
        {"lava above water", water, lava, 20, 5, 5, PosY, 1, 1, true},
        {"water beside air", water, 0, 20, 5, 5, NegZ, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World world{catalogueRegistry()};
        const int* n = normals[c.dir];
        const int bx = c.ax + n[0], by = c.ay + n[1], bz = c.az + n[2];
        world.setBlock(c.ax, c.ay, c.az, c.a);
        world.setBlock(bx, by, bz, c.b);
        std::vector<Quad> quads = quadsOfChunkHolding(world, c.ax, c.ay, c.az);
        if (bx / chunkSize != c.ax / chunkSize || by / chunkSize != c.ay / chunkSize)
            for (const Quad& q : quadsOfChunkHolding(world, bx, by, bz))
                quads.push_back(q);
        const Dir back = Dir(c.dir ^ 1);
        EXPECT_EQ(countFaces(world, quads, c.ax, c.ay, c.az, c.dir), c.aToward);
        EXPECT_EQ(countFaces(world, quads, bx, by, bz, back), c.bToward);
        // Every other face of both cells is there, once.
        const std::size_t others = c.b == 0 ? 5 : 10;
        EXPECT_EQ(quads.size(), others + std::size_t(c.aToward + c.bToward));
        for (const Quad& q : quads) {
            const bool between = quadIsFace(q, c.ax, c.ay, c.az, c.dir);
            EXPECT_EQ(q.fromInside, between && c.fromInside);
        }
    }
}

TEST(ChunkMesh, UnknownIdsDrawNothingAndHideNothing) {
    for (const int unknown : {300, -5, 256}) {
        SCOPED_TRACE(unknown);
        World world{catalogueRegistry()};
        world.setBlock(20, 5, 5, unknown);
        world.setBlock(21, 5, 5, stone);
        const std::vector<Quad> quads = quadsOf(world, 1, 0, 0);
        EXPECT_EQ(quads.size(), 6u);
        EXPECT_EQ(countFaces(world, quads, 21, 5, 5, NegX), 1);
    }
}

TEST(ChunkMesh, AirOnlyChunkHasNoQuads) {
    World world{catalogueRegistry()};
    world.generateFlatWorld();
    EXPECT_TRUE(quadsOf(world, 3, 1, 3).empty());
    // The floor chunk: the top of every floor cell and the bottom of every one
    // (below is outside the world), plus the outer sides at the world's edge.
    EXPECT_EQ(quadsOf(world, 3, 0, 3).size(), 2u * 256u);
    EXPECT_EQ(quadsOf(world, 0, 0, 0).size(), 2u * 256u + 2u * 16u);
}

// Corner c of a face: offset from the cell and which ends of the UV rect it takes.
struct Corner {
    int dx, dy, dz;
    bool uMax, vMax;
};
enum RectName { Top, Side, Bottom };
struct FaceCase {
    Dir dir;
    RectName rect;
    Corner corners[4];
};

TEST(ChunkMesh, EveryFaceHasItsCornersAndTextureCoordinatesInOrder) {
    // Brick has three different pictures, so a face showing the wrong one is caught.
    World world{catalogueRegistry()};
    const Skin& skin = world.registry.get(brick).skin;
    auto same = [](const UVRect& a, const UVRect& b) {
        return a.uMin == b.uMin && a.vMin == b.vMin && a.uMax == b.uMax && a.vMax == b.vMax;
    };
    ASSERT_FALSE(same(skin.top, skin.side));
    ASSERT_FALSE(same(skin.top, skin.bottom));
    ASSERT_FALSE(same(skin.side, skin.bottom));

    const int X = 37, Y = 70, Z = 101;
    world.setBlock(X, Y, Z, brick);
    const std::vector<Quad> quads = quadsOfChunkHolding(world, X, Y, Z);
    ASSERT_EQ(quads.size(), 6u);

    const FaceCase expected[6] = {
        {PosY, Top, {{0, 1, 1, false, false}, {0, 1, 0, false, true}, {1, 1, 0, true, true}, {1, 1, 1, true, false}}},
        {NegY,
         Bottom,
         {{0, 0, 0, false, false}, {0, 0, 1, false, true}, {1, 0, 1, true, true}, {1, 0, 0, true, false}}},
        {PosZ, Side, {{0, 0, 1, false, false}, {0, 1, 1, false, true}, {1, 1, 1, true, true}, {1, 0, 1, true, false}}},
        {NegZ, Side, {{1, 0, 0, false, false}, {1, 1, 0, false, true}, {0, 1, 0, true, true}, {0, 0, 0, true, false}}},
        {PosX, Side, {{1, 0, 1, false, false}, {1, 0, 0, true, false}, {1, 1, 0, true, true}, {1, 1, 1, false, true}}},
        {NegX, Side, {{0, 0, 0, false, false}, {0, 0, 1, true, false}, {0, 1, 1, true, true}, {0, 1, 0, false, true}}},
    };
    for (int f = 0; f < 6; ++f) {
        const UVRect& r = expected[f].rect == Top ? skin.top : expected[f].rect == Side ? skin.side : skin.bottom;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "face " << f << " vertex " << i);
            const Corner& c = expected[f].corners[i];
            const QuadVertex& v = quads[f].corners[i];
            EXPECT_EQ(v.x, float(X + c.dx));
            EXPECT_EQ(v.y, float(Y + c.dy));
            EXPECT_EQ(v.z, float(Z + c.dz));
            EXPECT_EQ(v.u, c.uMax ? r.uMax : r.uMin);
            EXPECT_EQ(v.v, c.vMax ? r.vMax : r.vMin);
        }
    }
}

TEST(ChunkMesh, CellsAreVisitedByYThenXThenZ) {
    World world{catalogueRegistry()};
    // Lone blocks in chunk [1][1][1], listed in the order they must be meshed.
    const int cells[][3] = {{16, 16, 20}, {16, 16, 30}, {18, 16, 16}, {30, 16, 18}, {16, 18, 16}, {30, 30, 16}};
    for (int i = 5; i >= 0; --i) // written backwards so the write order cannot pass for the mesh order
        world.setBlock(cells[i][0], cells[i][1], cells[i][2], stone);
    const std::vector<Quad> quads = quadsOf(world, 1, 1, 1);
    ASSERT_EQ(quads.size(), 36u);
    for (int i = 0; i < 6; ++i)
        for (int d = 0; d < 6; ++d)
            EXPECT_TRUE(quadIsFace(quads[std::size_t(6 * i + d)], cells[i][0], cells[i][1], cells[i][2], Dir(d)))
                << "block " << i << " face " << d;
}

// One drawn face: the axis it is normal to, the cell on its low side along
// that axis, and the picture (UV rectangle) it shows.
using DrawnFace = std::tuple<int, int, int, int, RectKey>;

std::string describe(const DrawnFace& f) {
    const RectKey& r = std::get<4>(f);
    std::ostringstream out;
    out << "axis " << std::get<0>(f) << " above cell (" << std::get<1>(f) << ", " << std::get<2>(f) << ", "
        << std::get<3>(f) << ") picture u " << std::get<0>(r) << " v " << std::get<1>(r);
    return out.str();
}

TEST(ChunkMesh, TerrainMeshesMatchEveryFaceBetweenCells) {
    // The dense fixture world: every face between a visible block and a cell
    // that does not hide it must be in exactly one chunk's mesh, showing the
    // owner's picture; no other face may be.
    World world{catalogueRegistry()};
    terrain::generate(world);

    std::vector<DrawnFace> expected;
    int liquidFaces = 0;
    auto block = [&](int x, int y, int z) -> const Block& { return world.registry.get(world.getBlock(x, y, z)); };
    for (int axis = 0; axis < 3; ++axis)
        for (int x = axis == 0 ? -1 : 0; x < worldSize; ++x)
            for (int y = axis == 1 ? -1 : 0; y < worldSize; ++y)
                for (int z = axis == 2 ? -1 : 0; z < worldSize; ++z) {
                    const int nx = x + (axis == 0), ny = y + (axis == 1), nz = z + (axis == 2);
                    const Block& low = block(x, y, z);
                    const Block& high = block(nx, ny, nz);
                    const int lowId = world.getBlock(x, y, z), highId = world.getBlock(nx, ny, nz);
                    // No face inside a body of one liquid.
                    const bool oneBody = lowId == highId && !low.opaque;
                    const bool lowShows = low.visible && !high.opaque && !oneBody;
                    const bool highShows = high.visible && !low.opaque && !oneBody;
                    if (lowShows)
                        expected.emplace_back(axis, x, y, z, asKey(axis == 1 ? low.skin.top : low.skin.side));
                    if (highShows)
                        expected.emplace_back(axis, x, y, z, asKey(axis == 1 ? high.skin.bottom : high.skin.side));
                    liquidFaces += (lowShows || highShows) && lowId != 0 && highId != 0 &&
                                   (lowId == terrain::water) != (highId == terrain::water);
                }
    ASSERT_GT(liquidFaces, 100) << "the fixture should have solid ground under and beside its water";

    std::vector<DrawnFace> meshed;
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz)
                for (const Quad& q : quadsOf(world, cx, cy, cz)) {
                    // A unit square: flat along one axis, spanning one cell along the others.
                    float lo[3], hi[3];
                    for (int a = 0; a < 3; ++a) {
                        lo[a] = hi[a] = a == 0 ? q.corners[0].x : a == 1 ? q.corners[0].y : q.corners[0].z;
                        for (const QuadVertex& c : q.corners) {
                            const float v = a == 0 ? c.x : a == 1 ? c.y : c.z;
                            lo[a] = std::min(lo[a], v), hi[a] = std::max(hi[a], v);
                        }
                    }
                    int axis = -1, unitSides = 0;
                    for (int a = 0; a < 3; ++a) {
                        axis = lo[a] == hi[a] ? a : axis;
                        unitSides += hi[a] - lo[a] == 1.0f;
                    }
                    ASSERT_TRUE(axis >= 0 && unitSides == 2) << "a quad that is not one face of a cell";
                    int cell[3];
                    for (int a = 0; a < 3; ++a)
                        cell[a] = int(lo[a]) - (a == axis ? 1 : 0);
                    meshed.emplace_back(axis, cell[0], cell[1], cell[2], rectOfQuad(q));
                }

    std::sort(expected.begin(), expected.end());
    std::sort(meshed.begin(), meshed.end());
    EXPECT_EQ(meshed.size(), expected.size());
    std::vector<DrawnFace> missing, extra;
    std::set_difference(expected.begin(), expected.end(), meshed.begin(), meshed.end(), std::back_inserter(missing));
    std::set_difference(meshed.begin(), meshed.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " faces missing, the first: " << describe(missing.front());
    EXPECT_TRUE(extra.empty()) << extra.size() << " faces too many, the first: " << describe(extra.front());
}

} // namespace

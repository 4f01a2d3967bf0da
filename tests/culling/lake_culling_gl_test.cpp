// The culling on a world made by the map tool, around the lake beside the
// spawn point of the README's world: above it, on its shore, swimming in it,
// the eye at its surface, under it looking up, and lava let into it beside
// the water. Culled and unculled pictures differ only where the unculled
// frame decides between two faces at one depth. An edit that empties a lake
// cell or fills one shows in the next frame.
#include <cmath>
#include <cstdint>

#include "culling_pictures.h"
#include "landscape.h"

namespace {

using namespace culling;

constexpr std::uint64_t readmeSeed = 20261214;
constexpr int water = 23, lava = 24;
constexpr int surfaceCell = landscape::seaLevel; // the lake's top cells; its surface is at y = seaLevel + 1
constexpr float surface = float(landscape::seaLevel + 1);

void fillWorld(World& world, const landscape::Cells& cells) {
    for (int x = 0; x < worldSize; ++x)
        for (int y = 0; y < worldSize; ++y)
            for (int z = 0; z < worldSize; ++z)
                world.setBlock(x, y, z, cells.at(x, y, z));
}

int depthOf(const World& world, int x, int z) {
    int depth = 0;
    while (world.getBlock(x, surfaceCell - depth, z) == water)
        ++depth;
    return depth;
}

// The column nearest the spawn point whose water reaches four deep, with
// open water at the surface for three columns all round.
struct Column {
    int x = 0, z = 0;
};
Column lakeColumn(const World& world) {
    for (int d = 0; d < worldSize / 2; ++d)
        for (int x = landscape::spawnX - d; x <= landscape::spawnX + d; ++x)
            for (int z = landscape::spawnZ - d; z <= landscape::spawnZ + d; ++z) {
                bool open = depthOf(world, x, z) >= 4;
                for (int dx = -3; dx <= 3 && open; ++dx)
                    for (int dz = -3; dz <= 3 && open; ++dz)
                        open = world.getBlock(x + dx, surfaceCell, z + dz) == water &&
                               world.getBlock(x + dx, surfaceCell + 1, z + dz) == 0;
                if (open)
                    return {x, z};
            }
    ADD_FAILURE() << "no lake near the spawn point";
    return {};
}

// The README's world with two columns of lava let into the lake, two cells
// deep, two columns east of the lake column: lava beside and above water.
World& lakeWorld(const BlockRegistry& registry) {
    static World* world = [&] {
        auto* w = new World(registry);
        fillWorld(*w, landscape::generate(readmeSeed));
        const Column lake = lakeColumn(*w);
        for (int x = lake.x + 2; x <= lake.x + 3; ++x)
            for (int y = surfaceCell - 1; y <= surfaceCell; ++y)
                w->setBlock(x, y, lake.z, lava);
        return w;
    }();
    return *world;
}

// The yaw that looks from (x, z) toward (toX, toZ): yaw 0 looks along -z.
float yawToward(float x, float z, float toX, float toZ) { return std::atan2(toX - x, -(toZ - z)); }

TEST_F(Culling, ALakeOfAGeneratedWorldLooksTheSameWithAndWithoutIt) {
    World& world = lakeWorld(*registry);
    const Column lake = lakeColumn(world);
    const float lx = float(lake.x) + 0.5f, lz = float(lake.z) + 0.5f;
    // On the shore: the first dry column from the lake toward the spawn point.
    float sx = lx, sz = lz;
    const float toSpawn = yawToward(lx, lz, float(landscape::spawnX), float(landscape::spawnZ));
    while (world.getBlock(int(sx), surfaceCell, int(sz)) == water || world.getBlock(int(sx), surfaceCell, int(sz)) == 0)
        sx += std::sin(toSpawn) * 0.5f, sz -= std::cos(toSpawn) * 0.5f;
    float shoreFeet = surface;
    while (world.getBlock(int(sx), int(shoreFeet), int(sz)) != 0)
        shoreFeet += 1;
    const float backToLake = yawToward(sx, sz, lx, lz);

    const View views[] = {
        {"above the lake", {lx, surface + 12, lz}, -0.9f, 0.5f, Culls::All},
        {"above the lava in the lake, down", {lx + 3, surface + 8, lz}, straightDown, 0.2f, Culls::All},
        {"on the shore, across the lake", {sx, shoreFeet + 1.5f, sz}, -0.25f, backToLake, Culls::All},
        {"just above the surface, across it", {lx, surface + 0.3f, lz}, -0.05f, 1.2f, Culls::All},
        {"the eye exactly at the surface", {lx, surface, lz}, 0, 2.0f, Culls::AllButTurnedAway},
        {"swimming in it", {lx, surface - 0.5f, lz}, -0.2f, 1.0f, Culls::AllButTurnedAway},
        {"under the surface, looking up", {lx, surface - 2.2f, lz}, 1.2f, -0.7f, Culls::AllButTurnedAway},
        {"swimming beside the lava", {lx + 1, surface - 0.6f, lz}, -0.3f, 1.5707963f, Culls::AllButTurnedAway},
    };
    for (const View& v : views)
        expectSamePicture(world, v, windowWidth * windowHeight / 2000);
    world.cullUnseenChunks = world.cullBackFaces = world.cullOccluded = true;
}

TEST_F(Culling, GeneratedWorldsLookTheSameWithAndWithoutItFromRandomViews) {
    // Views of every kind: six of each, under water too.
    EXPECT_EQ(expectSameAtRandomViews(lakeWorld(*registry), 36, 6), 36);
    World other{*registry};
    fillWorld(other, landscape::generate(4242));
    EXPECT_GE(expectSameAtRandomViews(other, 4242, 6), 30);
}

TEST_F(Culling, EmptyingOrFillingALakeCellShowsInTheNextFrame) {
    World world{*registry};
    fillWorld(world, landscape::generate(readmeSeed));
    const Column lake = lakeColumn(world);
    const Vector eye{float(lake.x) + 0.5f, surface + 6, float(lake.z) + 3.5f};
    const Angle view(-1.1f, 0);
    auto culledAndWhole = [&](const char* what) {
        SCOPED_TRACE(what);
        const Picture culled = draw(world, eye, view, true, true, true);
        expectOnlyTiesAtBlockEdges(culled, draw(world, eye, view, false, false, false));
        return culled;
    };
    const Picture before = culledAndWhole("the lake as made");

    world.setBlock(lake.x, surfaceCell, lake.z, 0);
    const Picture emptied = culledAndWhole("a hole in its surface");
    EXPECT_GT(differingPixels(emptied, before), 100);

    world.setBlock(lake.x, surfaceCell, lake.z, water);
    EXPECT_EQ(differingPixels(culledAndWhole("filled again"), before), 0);

    world.setBlock(lake.x, surfaceCell + 1, lake.z, water);
    EXPECT_GT(differingPixels(culledAndWhole("a cell of water standing on it"), before), 100);
}

} // namespace

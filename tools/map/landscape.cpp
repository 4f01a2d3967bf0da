#include "landscape.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>
#include <utility>
#include <vector>
#include <cmath>

#include "block_ids.h"
#include "noise.h"

namespace landscape {
namespace {

struct Ids {
    int air = blockId("Air"), soil = blockId("Soil"), grass = blockId("Grass"), stone = blockId("Stone"),
        deepslate = blockId("Deepslate"), obsidian = blockId("Obsidian"), granite = blockId("Granite"),
        diorite = blockId("Diorite"), andesite = blockId("Andesite"), gabbro = blockId("Gabbro"),
        sand = blockId("Sand"), water = blockId("Water"), lava = blockId("Lava"), oakLog = blockId("Oak Log"),
        leaf = blockId("Leaf");
};

const Ids& ids() {
    static const Ids table;
    return table;
}

// Ores and minerals: the rarer a kind, the deeper it stays. A vein is a short
// random walk through rock starting at or below `highestLayer`.
struct OreKind {
    const char* name;
    int highestLayer;
    int veinsPerColumn; // per 16 x 16 column of the world
    int veinLength;
};
const OreKind oreKinds[] = {
    {"Copper", 60, 24, 7}, {"Tin", 50, 16, 6},     {"Iron", 40, 12, 6},
    {"Gold", 22, 5, 5},    {"Platinum", 12, 3, 4}, {"Uranium", 6, 2, 3},
};

// What each hash is for, so that no two features share their numbers.
enum Purpose : std::uint64_t { Continents = 1, Hills, Mountains, Rocks, Deep, CaveA, CaveB, Ores, Trees, Forest };

float smoothstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

struct Heights {
    int top[worldSize][worldSize]; // the layer of each column's surface block
};

Heights shapeLand(std::uint64_t seed) {
    const GradientNoise continents(hashOf(seed, Continents)), hills(hashOf(seed, Hills));
    Heights h{};
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z) {
            // Broad lowlands and seas, with hills rising where both noises agree.
            const float c = continents.fractal(float(x) / 80 + 0.37f, float(z) / 80 + 0.61f, 3);
            const float r = hills.fractal(float(x) / 34 + 0.13f, float(z) / 34 + 0.89f, 4);
            float height = 14 + c * 30 + std::max(0.0f, r * 1.4f + c * 0.5f) * 60;
            // Level ground around the spawn point, blending into the land beyond.
            const float d = std::hypot(float(x - spawnX), float(z - spawnZ));
            const float w = smoothstep((d - 5) / 10);
            height = float(spawnGround) + (height - float(spawnGround)) * w;
            h.top[x][z] = std::clamp(int(std::lround(height)), 2, 100);
        }
    return h;
}

// Lake floors rise toward the shore by at most one block a column, so that a
// player who falls in can always walk and jump out. Columns are settled
// lowest first, starting from dry land as it is: a water column next to a
// settled one has its floor raised to one below that column's, where that is
// higher. Each water column thus leans on one settled before it, and that
// chain of columns climbs to the shore. Water with no shore at all (a world
// of sea) keeps its floor.
void shelveShores(Heights& h) {
    using Column = std::tuple<int, int, int>; // floor, x, z: the lowest floor first
    std::priority_queue<Column, std::vector<Column>, std::greater<>> open;
    std::vector<bool> settled(std::size_t(worldSize) * worldSize, false);
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            if (h.top[x][z] >= seaLevel)
                open.emplace(h.top[x][z], x, z);
    while (!open.empty()) {
        const auto [floor, x, z] = open.top();
        open.pop();
        if (settled[std::size_t(x) * worldSize + z])
            continue;
        settled[std::size_t(x) * worldSize + z] = true;
        h.top[x][z] = floor;
        for (const auto& [nx, nz] : {std::pair{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}})
            if (nx >= 0 && nz >= 0 && nx < worldSize && nz < worldSize && !settled[std::size_t(nx) * worldSize + nz] &&
                h.top[nx][nz] < seaLevel)
                open.emplace(std::max(h.top[nx][nz], floor - 1), nx, nz);
    }
}

bool isRock(int id) {
    const Ids& b = ids();
    return id == b.stone || id == b.deepslate || id == b.granite || id == b.diorite || id == b.andesite ||
           id == b.gabbro;
}

void layColumns(std::uint64_t seed, const Heights& h, Cells& cells) {
    const Ids& b = ids();
    const GradientNoise mountains(hashOf(seed, Mountains)), rocks(hashOf(seed, Rocks)), deep(hashOf(seed, Deep));
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z) {
            const int top = h.top[x][z];
            const bool shore = top <= seaLevel + 1;
            // Bare stone on the high tops; the line wavers a little.
            const bool bare = top >= 46 + int(std::lround(mountains.at(float(x) / 9, float(z) / 9) * 4));
            const int deepslateLine = 4 + int(std::lround(deep.at(float(x) / 11 + 0.5f, float(z) / 11 + 0.5f) * 3));
            cells.set(x, 0, z, b.obsidian);
            for (int y = 1; y <= top; ++y) {
                int id;
                if (shore && y > top - 3)
                    id = b.sand;
                else if (!bare && !shore && y == top)
                    id = b.grass;
                else if (!bare && !shore && y > top - 4)
                    id = b.soil;
                else if (y <= deepslateLine)
                    id = b.deepslate;
                else {
                    const float r = rocks.at(float(x) / 10 + 0.3f, float(y) / 8 + 0.7f, float(z) / 10 + 0.1f);
                    id = r > 0.42f ? b.granite : r < -0.42f ? b.diorite : r > 0.3f ? b.andesite : b.stone;
                }
                cells.set(x, y, z, id);
            }
            for (int y = top + 1; y <= seaLevel; ++y)
                cells.set(x, y, z, b.water);
        }
}

// Winding tunnels where two noises are both near zero; lava pools at the bottom.
void carveCaves(std::uint64_t seed, const Heights& h, Cells& cells) {
    const Ids& b = ids();
    const GradientNoise a(hashOf(seed, CaveA)), c(hashOf(seed, CaveB));
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z) {
            const int top = h.top[x][z];
            // Caves may open on dry land, but never under the sea or at the spawn point.
            const bool nearSpawn = std::max(std::abs(x - spawnX), std::abs(z - spawnZ)) <= spawnClearing + 4;
            const int highest = top <= seaLevel + 1 || nearSpawn ? top - 5 : top;
            for (int y = 1; y <= highest; ++y) {
                const float fx = float(x) / 20, fy = float(y) / 12, fz = float(z) / 20;
                const float p = a.at(fx + 0.5f, fy + 0.25f, fz + 0.75f), q = c.at(fx + 0.1f, fy + 0.6f, fz + 0.3f);
                if (p * p + q * q < 0.011f)
                    cells.set(x, y, z, y <= 2 ? b.lava : b.air);
            }
        }
}

bool holdsUp(int id) {
    const Ids& b = ids();
    return id != b.air && id != b.water && id != b.lava;
}

// Caves leave pieces of rock and soil cut off from the ground all round,
// down to single cells, that would hang in the air: whatever the bottom layer
// does not hold up becomes air.
void dropWhatHangs(Cells& cells) {
    const std::vector<bool> held = heldUp(cells, holdsUp);
    for (std::size_t i = 0; i < cells.ids.size(); ++i)
        if (holdsUp(cells.ids[i]) && !held[i])
            cells.ids[i] = std::uint8_t(ids().air);
}

void placeOres(std::uint64_t seed, Cells& cells) {
    const int columns = worldSize / chunkSize;
    for (std::size_t kind = 0; kind < std::size(oreKinds); ++kind) {
        const OreKind& ore = oreKinds[kind];
        const int id = blockId(ore.name);
        for (int cx = 0; cx < columns; ++cx)
            for (int cz = 0; cz < columns; ++cz)
                for (int vein = 0; vein < ore.veinsPerColumn; ++vein) {
                    std::uint64_t r = hashOf(seed, Ores + 16 * kind, cx, cz, vein);
                    int x = cx * chunkSize + int(r % chunkSize), z = cz * chunkSize + int((r >> 8) % chunkSize);
                    int y = 1 + int((r >> 16) % std::uint64_t(ore.highestLayer));
                    for (int step = 0; step < ore.veinLength; ++step) {
                        if (isRock(cells.at(x, y, z)))
                            cells.set(x, y, z, id);
                        r = mix(r);
                        switch (r % 6) {
                        case 0:
                            ++x;
                            break;
                        case 1:
                            --x;
                            break;
                        case 2:
                            ++y;
                            break;
                        case 3:
                            --y;
                            break;
                        case 4:
                            ++z;
                            break;
                        default:
                            --z;
                            break;
                        }
                    }
                }
    }
}

// Oak trees on grass, one chance in each 7 x 7 patch, denser in the woods;
// planted once the caves are carved, only where the grass is still the
// column's surface and stands on solid ground (not on the thin roof of a cave).
void plantTrees(std::uint64_t seed, const Heights& h, Cells& cells) {
    const Ids& b = ids();
    const GradientNoise forest(hashOf(seed, Forest));
    constexpr int patch = 7, crown = 2;
    for (int gx = 0; gx < worldSize / patch; ++gx)
        for (int gz = 0; gz < worldSize / patch; ++gz) {
            const std::uint64_t r = hashOf(seed, Trees, gx, gz);
            const int x = gx * patch + 1 + int(r % 5), z = gz * patch + 1 + int((r >> 8) % 5);
            const float density = forest.fractal(float(x) / 40 + 0.2f, float(z) / 40 + 0.4f, 2);
            if (unitOf(mix(r)) >= std::clamp(0.3 + double(density) * 1.5, 0.0, 0.9))
                continue;
            const int top = h.top[x][z];
            const int trunk = 4 + int((r >> 16) % 3);
            const bool nearSpawn = std::max(std::abs(x - spawnX), std::abs(z - spawnZ)) <= spawnClearing + crown;
            if (nearSpawn || x < crown || z < crown || x >= worldSize - crown || z >= worldSize - crown ||
                cells.at(x, top, z) != b.grass || !holdsUp(cells.at(x, top - 1, z)) || top + trunk + 2 >= worldSize)
                continue;
            for (int dy = trunk - 2; dy <= trunk + 1; ++dy) {
                const int reach = dy >= trunk ? 1 : crown;
                for (int dx = -reach; dx <= reach; ++dx)
                    for (int dz = -reach; dz <= reach; ++dz) {
                        const bool corner = std::abs(dx) == reach && std::abs(dz) == reach;
                        if (corner && (reach == 1 || (hashOf(seed, Trees, x + dx, top + dy, z + dz) & 1)))
                            continue;
                        if (cells.at(x + dx, top + 1 + dy, z + dz) == b.air)
                            cells.set(x + dx, top + 1 + dy, z + dz, b.leaf);
                    }
            }
            for (int dy = 1; dy <= trunk; ++dy)
                cells.set(x, top + dy, z, b.oakLog);
        }
}

} // namespace

std::vector<bool> heldUp(const Cells& cells, const std::function<bool(int id)>& holds) {
    std::vector<bool> held(cells.ids.size(), false);
    std::vector<std::size_t> open;
    const auto hold = [&](int x, int y, int z) {
        if (inWorld(x, y, z) && holds(cells.at(x, y, z)) && !held[Cells::index(x, y, z)]) {
            held[Cells::index(x, y, z)] = true;
            open.push_back(Cells::index(x, y, z));
        }
    };
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z)
            hold(x, 0, z);
    while (!open.empty()) {
        const std::size_t i = open.back();
        open.pop_back();
        const int z = int(i % worldSize), y = int(i / worldSize % worldSize), x = int(i / worldSize / worldSize);
        hold(x - 1, y, z), hold(x + 1, y, z), hold(x, y - 1, z), hold(x, y + 1, z), hold(x, y, z - 1),
            hold(x, y, z + 1);
    }
    return held;
}

Cells generate(std::uint64_t seed) {
    Cells cells;
    Heights heights = shapeLand(seed);
    shelveShores(heights);
    layColumns(seed, heights, cells);
    carveCaves(seed, heights, cells);
    dropWhatHangs(cells);
    placeOres(seed, cells);
    plantTrees(seed, heights, cells);
    return cells;
}

} // namespace landscape

// How long the world's hot paths take: building the flat world, the map file
// against plain file I/O of the same size, chunk meshing and side links, the
// rebuild after one edit, one view ray and one player step.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "block/block.h"
#include "culling/visibility.h"
#include "input/input.h"
#include "player/player.h"
#include "terrain_fixture.h"
#include "world/raycast.h"
#include "world/world.h"

namespace {

constexpr std::size_t mapFileSize = 2098230;

// A scratch folder for the map files, beside the system's other temporary
// files, removed when the run ends. Never destroyed itself, so that the
// removal at exit still knows its name.
const std::string& scratch() {
    static const std::string* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "cubeshore-bench-XXXXXX").string();
        if (!mkdtemp(&pattern[0]))
            std::abort();
        return new std::string(pattern);
    }();
    static const bool removeAtExit = std::atexit([] {
                                         std::error_code ignored;
                                         std::filesystem::remove_all(*folder, ignored);
                                     }) == 0;
    (void)removeAtExit;
    return *folder;
}

World& flatWorld() {
    static World* world = [] {
        auto* w = new World(BlockRegistry(sequentialSlots()));
        w->generateFlatWorld();
        return w;
    }();
    return *world;
}

World& terrainWorld() {
    static World* world = [] {
        auto* w = new World(BlockRegistry(sequentialSlots()));
        terrain::generate(*w);
        return w;
    }();
    return *world;
}

// The saved terrain, for the loaders to read.
const std::string& savedMap() {
    static const std::string path = [] {
        const std::string p = scratch() + "/terrain.bmp";
        if (!terrainWorld().saveToBMP(p.c_str()))
            std::abort();
        return p;
    }();
    return path;
}

void BM_GenerateFlatWorld(benchmark::State& state) {
    World world{BlockRegistry(sequentialSlots())};
    for (auto _ : state) {
        world.generateFlatWorld();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GenerateFlatWorld)->Unit(benchmark::kMillisecond);

// --- The map file, and plain I/O of the same 2 MB ------------------------

void BM_LoadFromBMP(benchmark::State& state) {
    const std::string& path = savedMap();
    World world{BlockRegistry(sequentialSlots())};
    for (auto _ : state)
        if (!world.loadFromBMP(path.c_str()))
            state.SkipWithError("load failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(mapFileSize));
}
BENCHMARK(BM_LoadFromBMP)->Unit(benchmark::kMillisecond);

// The load without the file: the same bytes already in memory, so what is
// left is turning 2,097,152 pixels into cells.
void BM_LoadFromBytes(benchmark::State& state) {
    FILE* in = std::fopen(savedMap().c_str(), "rb");
    std::vector<std::uint8_t> bytes(mapFileSize);
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    World world{BlockRegistry(sequentialSlots())};
    for (auto _ : state)
        if (!world.loadFromBytes(bytes.data(), got))
            state.SkipWithError("load failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(mapFileSize));
}
BENCHMARK(BM_LoadFromBytes)->Unit(benchmark::kMillisecond);

void BM_PlainFread(benchmark::State& state) {
    const std::string& path = savedMap();
    std::vector<std::uint8_t> buffer(mapFileSize);
    for (auto _ : state) {
        FILE* in = std::fopen(path.c_str(), "rb");
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        std::fclose(in);
        if (got != buffer.size())
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(mapFileSize));
}
BENCHMARK(BM_PlainFread)->Unit(benchmark::kMillisecond);

void BM_SaveToBMP(benchmark::State& state) {
    const std::string path = scratch() + "/save.bmp";
    World& world = terrainWorld();
    for (auto _ : state)
        if (!world.saveToBMP(path.c_str()))
            state.SkipWithError("save failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(mapFileSize));
}
BENCHMARK(BM_SaveToBMP)->Unit(benchmark::kMillisecond);

void BM_PlainFwrite(benchmark::State& state) {
    const std::string path = scratch() + "/plain.bmp";
    const std::vector<std::uint8_t> bytes(mapFileSize, 7);
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        const std::size_t put = std::fwrite(bytes.data(), 1, bytes.size(), out);
        if (std::fclose(out) != 0 || put != bytes.size())
            state.SkipWithError("short write");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(mapFileSize));
}
BENCHMARK(BM_PlainFwrite)->Unit(benchmark::kMillisecond);

// The fair comparison for the save, which syncs its file before renaming it.
void BM_PlainWriteFsync(benchmark::State& state) {
    const std::string path = scratch() + "/synced.bmp";
    const std::vector<std::uint8_t> bytes(mapFileSize, 7);
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (::fsync(fd) != 0 || ::close(fd) != 0 || put != ssize_t(bytes.size()))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(mapFileSize));
}
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);

// --- Chunk meshing ---------------------------------------------------------

void buildAll(benchmark::State& state, const World& world) {
    std::vector<Quad> quads;
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (int cx = 0; cx < chunksPerAxis; ++cx)
            for (int cy = 0; cy < chunksPerAxis; ++cy)
                for (int cz = 0; cz < chunksPerAxis; ++cz) {
                    quads.clear();
                    world.chunkAt(cx, cy, cz).buildQuads(world, quads);
                    count += quads.size();
                }
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["quads"] = double(count);
}

void BM_BuildQuadsAllChunks_Flat(benchmark::State& state) { buildAll(state, flatWorld()); }
BENCHMARK(BM_BuildQuadsAllChunks_Flat)->Unit(benchmark::kMillisecond);

void BM_BuildQuadsAllChunks_Terrain(benchmark::State& state) { buildAll(state, terrainWorld()); }
BENCHMARK(BM_BuildQuadsAllChunks_Terrain)->Unit(benchmark::kMillisecond);

// One block broken and placed again in the terrain, then the quads, their
// groups and occluders, and the side links of every chunk that the edit
// marked: 1 (inside a chunk), 2 (on a face), 3 (on an edge) or 4 (on a
// corner) chunks; an edge or a corner cell also has the occluders of the
// chunks diagonally across redone.
void BM_EditThenRebuildDirtyChunks(benchmark::State& state) {
    static const int cells[5][3] = {{}, {40, 40, 40}, {48, 40, 40}, {48, 47, 40}, {47, 47, 47}};
    const int* cell = cells[state.range(0)];
    World& world = terrainWorld();
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz)
                world.chunkAt(cx, cy, cz).dirty = false;
    const int original = world.getBlock(cell[0], cell[1], cell[2]);
    std::vector<Quad> quads;
    int rebuilt = 0;
    for (auto _ : state) {
        world.setBlock(cell[0], cell[1], cell[2], world.getBlock(cell[0], cell[1], cell[2]) == 0 ? 3 : 0);
        rebuilt = 0;
        for (int cx = 0; cx < chunksPerAxis; ++cx)
            for (int cy = 0; cy < chunksPerAxis; ++cy)
                for (int cz = 0; cz < chunksPerAxis; ++cz) {
                    Chunk& chunk = world.chunkAt(cx, cy, cz);
                    if (chunk.occludersStale && !chunk.dirty)
                        chunk.refreshOccluders(world);
                    if (!chunk.dirty)
                        continue;
                    quads.clear();
                    chunk.buildQuads(world, quads);
                    chunk.groupQuads(world, quads);
                    chunk.links = linkSides(chunk.sightBlockers(world));
                    chunk.dirty = false;
                    ++rebuilt;
                }
        benchmark::DoNotOptimize(quads.data());
    }
    world.setBlock(cell[0], cell[1], cell[2], original);
    state.counters["chunks"] = rebuilt;
}
BENCHMARK(BM_EditThenRebuildDirtyChunks)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// The side links of all 512 chunks of the dense world: which of each
// chunk's sides open onto one another, as every rebuild works them out.
void BM_LinkSidesAllChunks_Terrain(benchmark::State& state) {
    const World& world = terrainWorld();
    for (auto _ : state)
        for (int cx = 0; cx < chunksPerAxis; ++cx)
            for (int cy = 0; cy < chunksPerAxis; ++cy)
                for (int cz = 0; cz < chunksPerAxis; ++cz)
                    benchmark::DoNotOptimize(linkSides(world.chunkAt(cx, cy, cz).sightBlockers(world)));
}
BENCHMARK(BM_LinkSidesAllChunks_Terrain)->Unit(benchmark::kMillisecond);

// The face groups and occluders of all 512 chunks of the dense world, from
// their quads, as every rebuild works them out.
void BM_GroupQuadsAllChunks_Terrain(benchmark::State& state) {
    World& world = terrainWorld();
    std::vector<Quad> quads[chunksPerAxis][chunksPerAxis][chunksPerAxis];
    for (int cx = 0; cx < chunksPerAxis; ++cx)
        for (int cy = 0; cy < chunksPerAxis; ++cy)
            for (int cz = 0; cz < chunksPerAxis; ++cz)
                world.chunkAt(cx, cy, cz).buildQuads(world, quads[cx][cy][cz]);
    for (auto _ : state)
        for (int cx = 0; cx < chunksPerAxis; ++cx)
            for (int cy = 0; cy < chunksPerAxis; ++cy)
                for (int cz = 0; cz < chunksPerAxis; ++cz)
                    world.chunkAt(cx, cy, cz).groupQuads(world, quads[cx][cy][cz]);
}
BENCHMARK(BM_GroupQuadsAllChunks_Terrain)->Unit(benchmark::kMillisecond);

// --- Targeting and the player ---------------------------------------------

void BM_Raycast(benchmark::State& state) {
    Player player;
    player.position = {64.5f, 1, 64.5f};
    // 0: looking down at the floor, found at the 19th sample; 1: level, all 51 samples in air.
    player.angle = Angle(state.range(0) == 0 ? -1.0f : 0.0f, 0);
    const World& world = flatWorld();
    for (auto _ : state)
        benchmark::DoNotOptimize(raycast(player, world, reach));
}
BENCHMARK(BM_Raycast)->Arg(0)->Arg(1);

void BM_PlayerStep(benchmark::State& state) {
    const World& world = terrainWorld();
    Keyboard keyboard;
    keyboard.keyPressed(keycode::forward);
    keyboard.keyPressed(keycode::right);
    Player player;
    player.position = {64.5f, float(terrain::surfaceHeight(1, 64, 64) + 1), 64.5f};
    int steps = 0;
    for (auto _ : state) {
        player.walk(keyboard);
        player.update(world);
        if (++steps == 1000) { // walk the same stretch of hills again and again
            steps = 0;
            player.position = {64.5f, float(terrain::surfaceHeight(1, 64, 64) + 1), 64.5f};
        }
        benchmark::DoNotOptimize(player.position);
    }
}
BENCHMARK(BM_PlayerStep);

} // namespace

BENCHMARK_MAIN();

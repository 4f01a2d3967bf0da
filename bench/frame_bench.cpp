// Frames and start-up of the real game in a real window (needs an X display,
// e.g. xvfb-run): the cost of a frame beside the cost of its chunk lists
// alone, the frame after a block edit, start-up times and peak memory.
//
//   cubeshore_frame_bench [--world=flat|terrain] [Google Benchmark flags]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include "game/game.h"
#include "terrain_fixture.h"
#include "world/frustum.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A working folder like a player's: img/ beside an optional map.bmp.
void enterScratchFolder(bool terrainMap) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cubeshore-frames-XXXXXX").string();
    if (!mkdtemp(&pattern[0]))
        std::abort();
    std::filesystem::create_directory_symlink(std::string(CUBESHORE_SOURCE_DIR) + "/img", pattern + "/img");
    if (terrainMap) {
        World fixture{BlockRegistry(sequentialSlots())};
        terrain::generate(fixture);
        if (!fixture.saveToBMP((pattern + "/map.bmp").c_str()))
            std::abort();
    }
    if (chdir(pattern.c_str()) != 0)
        std::abort();
    static const std::string folder = pattern;
    std::atexit([] { std::filesystem::remove_all(folder); });
}

// Standing on the ground at the middle of the world.
Vector spawnPoint() {
    int y = worldSize - 1;
    while (y > 0 && !world->registry.get(world->getBlock(64, y - 1, 64)).solid)
        --y;
    while (y > 0 && world->registry.get(world->getBlock(64, y - 1, 64)).solid &&
           world->registry.get(world->getBlock(64, y, 64)).solid)
        ++y;
    return {64.5f, float(y), 64.5f};
}

void finishFrame() { glFinish(); }

// The same chunk lists that the game's frame calls, with nothing else.
void drawChunkListsOnly() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    loadWorldProjection();
    player.applyCamera();
    glEnable(GL_TEXTURE_2D);
    const Frustum view = currentFrustum();
    for (auto& plane : world->chunks)
        for (auto& row : plane)
            for (auto& chunk : row) {
                const float x = float(chunk->chunkX * chunkSize), y = float(chunk->chunkY * chunkSize),
                            z = float(chunk->chunkZ * chunkSize), s = float(chunkSize);
                if (chunk->quadCount > 0 && view.mayContain(x, y, z, x + s, y + s, z + s))
                    chunk->display();
            }
    glDisable(GL_TEXTURE_2D);
    glutSwapBuffers();
    finishFrame();
}

void look(float pitch) {
    player.position = spawnPoint();
    player.angle = Angle(pitch, 0);
}

void registerFrames(const std::string& worldName) {
    const struct {
        const char* name;
        float pitch;
    } views[] = {{"level", 0.0f}, {"down", -0.8f}};
    for (const auto& view : views) {
        const float pitch = view.pitch;
        benchmark::RegisterBenchmark(("frame/" + worldName + "/" + view.name + "/game").c_str(),
                                     [pitch](benchmark::State& state) {
                                         look(pitch);
                                         for (auto _ : state) {
                                             display();
                                             finishFrame();
                                         }
                                     })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("frame/" + worldName + "/" + view.name + "/chunk_lists_only").c_str(),
                                     [pitch](benchmark::State& state) {
                                         look(pitch);
                                         for (auto _ : state)
                                             drawChunkListsOnly();
                                     })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("frame/" + worldName + "/after_one_block_edit").c_str(),
                                 [](benchmark::State& state) {
                                     look(-0.8f);
                                     const Vector feet = player.position;
                                     const int x = int(feet.x), y = int(feet.y), z = int(feet.z) - 3;
                                     int id = 3;
                                     for (auto _ : state) {
                                         world->setBlock(x, y, z, id);
                                         id = id == 3 ? 0 : 3;
                                         display();
                                         finishFrame();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    std::string worldName = "flat";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--world=", 8) == 0)
            worldName = argv[i] + 8;
    enterScratchFolder(worldName == "terrain");

    const Clock::time_point start = Clock::now();
    startUp(argc, argv);
    display(); // the first title frame
    finishFrame();
    const double toTitle = millisecondsSince(start);

    // A player looks at the title for a moment: the idle calls meanwhile build
    // the world's lists, so "Start" only draws.
    const Clock::time_point titleShown = Clock::now();
    while (world->hasDirtyChunks())
        idle();
    const double listsBuilt = millisecondsSince(titleShown);

    const Clock::time_point pressed = Clock::now();
    startGame();
    display();
    finishFrame();
    const double toWorld = millisecondsSince(pressed);

    std::printf("startup/%s: process start to first title frame: %.1f ms\n", worldName.c_str(), toTitle);
    std::printf("startup/%s: all 512 chunk lists built while the title shows: %.1f ms\n", worldName.c_str(),
                listsBuilt);
    std::printf("startup/%s: Start to first world frame: %.1f ms\n", worldName.c_str(), toWorld);
    std::fflush(stdout);

    registerFrames(worldName);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("memory/%s: peak resident set %.1f MB\n", worldName.c_str(), double(usage.ru_maxrss) / 1024);
    return 0;
}

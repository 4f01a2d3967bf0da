// How long cubeshore-map takes to make a world: the landscape alone, and the
// landscape put into a world and saved as the game saves it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "landscape.h"
#include "world/world.h"

namespace {

void BM_GenerateLandscape(benchmark::State& state) {
    std::uint64_t seed = 1;
    for (auto _ : state) {
        landscape::Cells cells = landscape::generate(seed++);
        benchmark::DoNotOptimize(cells.ids.data());
    }
}
BENCHMARK(BM_GenerateLandscape)->Unit(benchmark::kMillisecond);

// What `cubeshore-map generate` does after reading its arguments.
void BM_GenerateAndSaveMap(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "cubeshore-map-bench-XXXXXX").string();
    if (!mkdtemp(&folder[0]))
        std::abort();
    const std::string path = folder + "/map.bmp";
    std::uint64_t seed = 1;
    for (auto _ : state) {
        const landscape::Cells cells = landscape::generate(seed++);
        World world{BlockRegistry(sequentialSlots())};
        for (int x = 0; x < worldSize; ++x)
            for (int y = 0; y < worldSize; ++y)
                for (int z = 0; z < worldSize; ++z)
                    world.setBlock(x, y, z, cells.at(x, y, z));
        if (!world.saveToBMP(path.c_str()))
            state.SkipWithError("the map could not be saved");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateAndSaveMap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Saves two worlds in turn with the game's own map saver, so that a test can
// kill it at any moment of a save:
//
//   cubeshore_faults_save_driver references <folder>
//       writes <folder>/a.bmp and <folder>/b.bmp, then prints "save-ms <m>",
//       the mean time of one save in milliseconds
//   cubeshore_faults_save_driver loop
//       prints "ready", then saves B, A, B, A, ... to map.bmp in the working
//       folder until it is killed; ends with status 1 if a save fails
//   cubeshore_faults_save_driver rounds <n>
//       saves B, A, B, A, ... to map.bmp in the working folder, n times each;
//       ends with status 0, or 1 at the first save that fails
//   cubeshore_faults_save_driver once
//       saves B to map.bmp in the working folder once, as another game
//       playing there would
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "block/block.h"
#include "world/world.h"

namespace {

// A: the flat world. B: the flat world with a few layers of every block ID,
// so that B differs from A all over the file.
void fillA(World& world) { world.generateFlatWorld(); }

void fillB(World& world) {
    world.generateFlatWorld();
    for (int x = 0; x < worldSize; ++x)
        for (int y = 1; y < worldSize; y += 9)
            for (int z = 0; z < worldSize; ++z)
                world.setBlock(x, y, z, (x * 7 + y * 5 + z * 3) % 256);
}

bool save(World& world, const std::string& path) {
    if (world.saveToBMP(path.c_str()))
        return true;
    std::fprintf(stderr, "save to %s failed\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    World a{BlockRegistry(sequentialSlots())}, b{BlockRegistry(sequentialSlots())};
    fillA(a);
    fillB(b);

    if (mode == "references" && argc == 3) {
        const std::string folder = argv[2];
        const auto start = std::chrono::steady_clock::now();
        constexpr int rounds = 3;
        for (int i = 0; i < rounds; ++i)
            if (!save(a, folder + "/a.bmp") || !save(b, folder + "/b.bmp"))
                return 1;
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::printf("save-ms %.3f\n", took.count() / (2 * rounds));
        return 0;
    }
    if (mode == "loop") {
        std::puts("ready");
        std::fflush(stdout);
        for (;;)
            if (!save(b, "map.bmp") || !save(a, "map.bmp"))
                return 1;
    }
    if (mode == "once")
        return save(b, "map.bmp") ? 0 : 1;
    if (mode == "rounds" && argc == 3) {
        for (int round = std::atoi(argv[2]); round > 0; --round)
            if (!save(b, "map.bmp") || !save(a, "map.bmp"))
                return 1;
        return 0;
    }
    std::fprintf(stderr, "usage: %s references <folder> | loop | rounds <n> | once\n", argv[0]);
    return 2;
}

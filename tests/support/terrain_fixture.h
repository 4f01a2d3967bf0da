// A dense, irregular world for tests and benchmarks: rolling hills of grass
// over soil and stone, caves carved through them, lakes of water in the
// valleys and a few ores. The same seed always gives the same world.
#pragma once

struct World;

namespace terrain {

// Block IDs the generator uses (positions in the block catalogue).
constexpr int soil = 1, grass = 2, stone = 3, deepslate = 5, sand = 13, iron = 17, gold = 19, water = 23;

// Valleys below this height fill with water up to y = waterLevel - 1.
constexpr int waterLevel = 40;

// Writes every cell of the world, through setBlock.
void generate(World& world, unsigned seed = 1);

// Ground height (y of the top solid cell before caves) of column (x, z).
int surfaceHeight(unsigned seed, int x, int z);

} // namespace terrain

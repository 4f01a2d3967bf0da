/*
 * Fills a world cell by cell from a seed: two noises of different spacing give each column its
 * ground height, the distance below that height picks the block, and a cave test may then empty
 * the cell. All randomness comes from one integer hash of the seed and the coordinates, and no
 * state is kept between calls, so a cell's block doesn't depend on the order in which cells are
 * visited.
 */
#include "terrain_fixture.h"

#include <algorithm>
#include <cstdint>

#include "world/world.h"

namespace terrain {

namespace {

// Integer hash of a lattice point: the same on every machine.
std::uint32_t hash(unsigned seed, int x, int y, int z) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= std::uint32_t(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= std::uint32_t(y) * 0xC2B2AE3Du;
    h = (h << 17) | (h >> 15);
    h ^= std::uint32_t(z) * 0x27D4EB2Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Keeps the top 24 bits, which a float holds exactly, so the result can't round up to 1.
float lattice(unsigned seed, int x, int y, int z) { return float(hash(seed, x, y, z) >> 8) / float(1u << 24); }

float smooth(float t) { return t * t * (3 - 2 * t); }

float mix(float a, float b, float t) { return a + (b - a) * t; }

// Rounds down for negative `a` too, given a positive `b`: -1 / 32 gives -1, not 0, so the offset
// inside a lattice cell is never negative.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Value noise in [0, 1) with lattice spacing `scale` cells.
float noise3(unsigned seed, int x, int y, int z, int scale) {
    const int x0 = floorDiv(x, scale), y0 = floorDiv(y, scale), z0 = floorDiv(z, scale);
    const float fx = smooth(float(x - x0 * scale) / float(scale));
    const float fy = smooth(float(y - y0 * scale) / float(scale));
    const float fz = smooth(float(z - z0 * scale) / float(scale));
    float plane[2];
    for (int j = 0; j < 2; ++j) {
        const float a = mix(lattice(seed, x0, y0 + j, z0), lattice(seed, x0 + 1, y0 + j, z0), fx);
        const float b = mix(lattice(seed, x0, y0 + j, z0 + 1), lattice(seed, x0 + 1, y0 + j, z0 + 1), fx);
        plane[j] = mix(a, b, fz);
    }
    return mix(plane[0], plane[1], fy);
}

bool isCave(unsigned seed, int x, int y, int z) {
    // Two overlapping noises: tunnels where both are high, so the caves
    // wind and branch instead of forming round bubbles.
    return noise3(seed + 101, x, y, z, 9) > 0.58f && noise3(seed + 202, x, y * 2, z, 13) > 0.55f;
}

} // namespace

int surfaceHeight(unsigned seed, int x, int z) {
    const float broad = noise3(seed, x, 0, z, 32) - 0.5f;
    const float detail = noise3(seed + 7, x, 0, z, 11) - 0.5f;
    // The two terms reach about 28 and 7 either way, so heights run from about 7 to 76 before the
    // clamp.
    const int h = 42 + int(broad * 56.0f + detail * 14.0f);
    return std::clamp(h, 2, worldSize - 20);
}

void generate(World& world, unsigned seed) {
    for (int x = 0; x < worldSize; ++x)
        for (int z = 0; z < worldSize; ++z) {
            const int h = surfaceHeight(seed, x, z);
            // Ground at 40 or lower is sand: columns of height 39 and 40 form a dry beach, and
            // water starts at 38.
            const bool shore = h < waterLevel + 1;
            for (int y = 0; y < worldSize; ++y) {
                int id = 0;
                if (y == 0)
                    id = deepslate;
                else if (y <= h) {
                    if (y == h)
                        id = shore ? sand : grass;
                    else if (y >= h - 3)
                        id = shore ? sand : soil;
                    else {
                        const std::uint32_t r = hash(seed + 31, x, y, z);
                        id = r % 97 == 0 ? iron : r % 211 == 1 ? gold : stone;
                    }
                    // The limits keep the two lowest cells and the top three of the column, so the
                    // cell at surfaceHeight stays solid.
                    if (y >= 2 && y < h - 2 && isCave(seed, x, y, z))
                        id = 0;
                } else if (y < waterLevel)
                    id = water;
                world.setBlock(x, y, z, id);
            }
        }
}

} // namespace terrain

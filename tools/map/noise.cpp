/*
 * Two sources of repeatable numbers stand here, both built on mix. hashOf chains it over a seed, a
 * purpose and coordinates, and unitOf turns such a hash into a fraction. GradientNoise uses it
 * once, in the constructor, to shuffle a table that at then only reads, so an object gives the
 * same value for the same point whatever the order of calls. fractal sums several calls of the 2-D
 * at.
 */
#include "noise.h"

#include <cmath>
#include <utility>

namespace landscape {

std::uint64_t mix(std::uint64_t value) {
    // Without this addition an input of 0 would stay 0 through the shifts and multiplications
    // below.
    value += 0x9e3779b97f4a7c15ull;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ull;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

// Coordinates are mixed in one after another, so (1, 2) and (2, 1) take different paths. The cast
// turns -1 into 0xffffffff, which keeps negative coordinates in the low 32 bits.
std::uint64_t hashOf(std::uint64_t seed, std::uint64_t purpose, int x, int y, int z) {
    std::uint64_t h = mix(seed ^ mix(purpose));
    h = mix(h ^ std::uint32_t(x));
    h = mix(h ^ std::uint32_t(y));
    return mix(h ^ std::uint32_t(z));
}

// Keeps the top 53 bits, which a double holds exactly; the largest result is 1 - 2^-53, so 1 is
// never reached.
double unitOf(std::uint64_t hash) { return double(hash >> 11) * 0x1.0p-53; }

GradientNoise::GradientNoise(std::uint64_t seed) {
    for (int i = 0; i < 256; ++i)
        permutation[i] = std::uint8_t(i);
    std::uint64_t state = seed;
    for (int i = 255; i > 0; --i) { // Fisher-Yates with our own numbers, the same everywhere
        state = mix(state);
        const int j = int(state % std::uint64_t(i + 1));
        std::swap(permutation[i], permutation[j]);
    }
    // The second copy lets lookups run past 255 without wrapping: the largest index in at is 255 +
    // 255 + 1 = 511.
    for (int i = 0; i < 256; ++i)
        permutation[256 + i] = permutation[i];
}

namespace {

// Slope and curvature are zero at t = 0 and t = 1, so neighbouring cells join without visible
// creases; fade(0.5) is 0.5.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
float lerp(float a, float b, float t) { return a + t * (b - a); }

// Twelve directions to the edges' midpoints of a cube; in 2-D, their x and z.
float gradient(int hash, float x, float y, float z) {
    switch (hash % 12) {
    case 0:
        return x + y;
    case 1:
        return -x + y;
    case 2:
        return x - y;
    case 3:
        return -x - y;
    case 4:
        return x + z;
    case 5:
        return -x + z;
    case 6:
        return x - z;
    case 7:
        return -x - z;
    case 8:
        return y + z;
    case 9:
        return -y + z;
    case 10:
        return y - z;
    default:
        return -y - z;
    }
}

float gradient2(int hash, float x, float y) {
    switch (hash % 8) {
    case 0:
        return x + y;
    case 1:
        return -x + y;
    case 2:
        return x - y;
    case 3:
        return -x - y;
    case 4:
        return x;
    case 5:
        return -x;
    case 6:
        return y;
    default:
        return -y;
    }
}

} // namespace

float GradientNoise::at(float x, float y) const {
    const float fx = std::floor(x), fy = std::floor(y);
    // The mask wraps negative cells too, -1 becoming 255, so the pattern repeats every 256 cells
    // along each axis.
    const int xi = int(fx) & 255, yi = int(fy) & 255;
    x -= fx;
    y -= fy;
    const auto& p = permutation;
    // The first letter is the x side and the second the y side, a for the near corner and b for
    // the far one; each corner's hash picks its gradient.
    const int aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1], ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
    const float u = fade(x), v = fade(y);
    return lerp(lerp(gradient2(aa, x, y), gradient2(ba, x - 1, y), u),
                lerp(gradient2(ab, x, y - 1), gradient2(bb, x - 1, y - 1), u), v);
}

float GradientNoise::at(float x, float y, float z) const {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int xi = int(fx) & 255, yi = int(fy) & 255, zi = int(fz) & 255;
    x -= fx;
    y -= fy;
    z -= fz;
    const auto& p = permutation;
    // The same chain with one more step: z is added last, so aa + 1 below is the corner one cell
    // further in z.
    const int a = p[xi] + yi, aa = p[a] + zi, ab = p[a + 1] + zi;
    const int b = p[xi + 1] + yi, ba = p[b] + zi, bb = p[b + 1] + zi;
    const float u = fade(x), v = fade(y), w = fade(z);
    return lerp(lerp(lerp(gradient(p[aa], x, y, z), gradient(p[ba], x - 1, y, z), u),
                     lerp(gradient(p[ab], x, y - 1, z), gradient(p[bb], x - 1, y - 1, z), u), v),
                lerp(lerp(gradient(p[aa + 1], x, y, z - 1), gradient(p[ba + 1], x - 1, y, z - 1), u),
                     lerp(gradient(p[ab + 1], x, y - 1, z - 1), gradient(p[bb + 1], x - 1, y - 1, z - 1), u), v),
                w);
}

// Needs at least one octave, or the division is 0 / 0. With three, the weights 1, 0.5 and 0.25 add
// up to a total of 1.75.
float GradientNoise::fractal(float x, float y, int octaves) const {
    float sum = 0, weight = 1, total = 0, frequency = 1;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * at(x * frequency, y * frequency);
        total += weight;
        weight *= 0.5f;
        frequency *= 2;
    }
    return sum / total;
}

} // namespace landscape

// Seeded randomness for the landscape: hashes of positions and smooth
// gradient noise. Integer hashing and plain float arithmetic only, so one
// seed gives the same numbers on every run.
#pragma once

#include <array>
#include <cstdint>

namespace landscape {

// A well-mixed 64-bit value for any input (the splitmix64 finaliser).
std::uint64_t mix(std::uint64_t value);

// A hash of a seed, a purpose and up to three coordinates.
std::uint64_t hashOf(std::uint64_t seed, std::uint64_t purpose, int x = 0, int y = 0, int z = 0);

// The hash as a number in [0, 1).
double unitOf(std::uint64_t hash);

// Gradient noise over a lattice of unit cells: smooth, zero at every lattice
// point, roughly within [-1, 1]. Each seed shuffles its own lattice.
class GradientNoise {
public:
    explicit GradientNoise(std::uint64_t seed);

    float at(float x, float y) const;
    float at(float x, float y, float z) const;
    // `octaves` layers, each of twice the frequency and half the weight of
    // the one before, scaled back to about [-1, 1].
    float fractal(float x, float y, int octaves) const;

private:
    std::array<std::uint8_t, 512> permutation{};
};

} // namespace landscape

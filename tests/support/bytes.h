// Bytes of files the tests build or check: little-endian numbers at an
// offset, a whole file read into bytes. Header-only but for fileBytes(), so
// that the seed writers of the fuzz build, which link no test support, can
// use the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Writes v at `at`, lowest byte first, into a std::string or a Bytes; throws
// std::out_of_range past the end rather than growing the file.
template <typename Container>
void put16(Container& bytes, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 2; ++i)
        bytes.at(at + i) = typename Container::value_type(v >> (8 * i));
}

template <typename Container>
void put32(Container& bytes, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes.at(at + i) = typename Container::value_type(v >> (8 * i));
}

inline std::uint32_t get32(const Bytes& b, std::size_t at) {
    return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}

inline Bytes asBytes(const std::string& text) { return {text.begin(), text.end()}; }

// The whole contents of a file; empty when it cannot be read.
Bytes fileBytes(const std::string& path);
// Writes `bytes` as the whole file at `path`; false when that failed.
bool writeBytes(const std::string& path, const Bytes& bytes);

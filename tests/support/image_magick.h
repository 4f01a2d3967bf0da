// ImageMagick as the tests' oracle, a BMP writer and reader nobody here wrote:
// it writes fixture files and dumps the pixels it reads from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Runs ImageMagick's convert with `arguments` (shell words); true when it
// exits with 0. What it prints goes to the test's output.
bool imageMagick(const std::string& arguments);

// Writes `rgba` (width x height pixels, rows top row first, 4 bytes each)
// as the source picture `path` (a PNG, which ImageMagick keeps exactly; with
// no alpha channel when every pixel is opaque).
bool imageMagickSource(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

struct ImageMagickVariant {
    std::string options; // convert's options for this file, e.g. "-type Palette"
    std::string output;  // "FORMAT:path", e.g. "BMP3:/tmp/x/a.bmp"
};

// Writes every variant of `source` in one run of convert.
bool imageMagickVariants(const std::string& source, const std::vector<ImageMagickVariant>& variants);

// The pixels ImageMagick reads from each of `files`, in one run: RGBA, 8
// bits a channel, rows top row first. Empty when it cannot read them.
std::vector<std::vector<std::uint8_t>> imageMagickPixels(const std::vector<std::string>& files);

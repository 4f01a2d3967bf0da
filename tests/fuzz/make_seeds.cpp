// Writes the fuzzers' seed files: valid textures of each depth and map files,
// and one of each kind of broken file the readers refuse.
// Usage: make_fuzz_seeds <tests/fuzz/seeds>
#include <cstdio>
#include <string>
#include <vector>

#include "block/bmp_encoder.h"
#include "support/bytes.h"
#include "support/run_length_file.h"
#include "world/world.h"

namespace {

Picture checker() {
    Picture picture{8, 8, {}};
    for (int i = 0; i < 64; ++i) {
        const bool dark = (i / 8 + i % 8) % 2;
        picture.rgba.insert(picture.rgba.end(), {std::uint8_t(dark ? 40 : 200), std::uint8_t(i * 4), 90, 255});
    }
    return picture;
}

void write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (!writeFileBytes(path, bytes))
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }
    const std::string textures = std::string(argv[1]) + "/texture_reader/";
    const std::string maps = std::string(argv[1]) + "/map_loader/";

    const Picture picture = checker();
    write(textures + "indexed8.bmp", encodeBMP(picture, {8, false, 0}));
    write(textures + "rgb24.bmp", encodeBMP(picture, {24, false, 0}));
    write(textures + "rgba32.bmp", encodeBMP(picture, {32, false, 0}));
    write(textures + "top_down.bmp", encodeBMP(picture, {24, true, 0}));
    write(textures + "gap_before_pixels.bmp", encodeBMP(picture, {8, false, 100}));
    Picture narrow{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 128)};
    write(textures + "padded_rows.bmp", encodeBMP(narrow, {24, false, 0}));

    std::vector<std::uint8_t> broken = encodeBMP(picture, {24, false, 0});
    write(textures + "truncated_header.bmp", {broken.begin(), broken.begin() + 30});
    write(textures + "truncated_pixels.bmp", {broken.begin(), broken.end() - 10});
    std::vector<std::uint8_t> edited = broken;
    put32(edited, 30, 1); // run-length compressed
    write(textures + "compressed.bmp", edited);
    edited = broken;
    edited[28] = 16;
    write(textures + "depth16.bmp", edited);
    edited = broken;
    put32(edited, 18, 0xffffff00u); // negative width
    write(textures + "negative_width.bmp", edited);
    edited = broken;
    put32(edited, 22, 100000); // oversized height
    write(textures + "oversized.bmp", edited);
    edited = broken;
    put32(edited, 10, 0x7fffffffu); // pixels far past the end
    write(textures + "pixels_past_end.bmp", edited);

    // Run-length encoded, with every code: runs, end of line, delta, pixels
    // one by one (padded), end of the picture; and cut off inside a code.
    write(textures + "rle8_every_code.bmp", runLengthBMP(8, 5, 4, {2, 7, 0, 3, 1, 2, 3, 0, 0,  0,  1,  9,  0, 2,
                                                                   2, 1, 2, 4, 0, 0, 0, 4, 10, 11, 12, 13, 0, 1}));
    write(textures + "rle4_every_code.bmp",
          runLengthBMP(4, 7, 4,
                       {3, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 2, 3, 1, 2, 0xAB, 0, 0, 0, 5, 0xCD, 0xEF, 0x70, 0, 0, 1}));
    write(textures + "rle8_cut.bmp", runLengthBMP(8, 8, 8, {8, 1, 0, 0, 0, 5, 1, 2}));

    World world{BlockRegistry(sequentialSlots())};
    world.generateFlatWorld();
    for (int id = 0; id < 256; ++id)
        world.setBlock(id % 128, 1 + id / 128, 5, id);
    if (!world.saveToBMP((maps + "flat_world.bmp").c_str()))
        std::fprintf(stderr, "cannot write the map seed\n");
    std::vector<std::uint8_t> map(1078 + 4096, 0);
    map[0] = 'B', map[1] = 'M', map[28] = 8;
    write(maps + "truncated.bmp", map);
    map[28] = 24;
    write(maps + "depth24.bmp", map);
    write(maps + "empty.bmp", {});
    // A map of a few runs, deltas down the picture and an end of the picture:
    // everything passed over is air.
    std::vector<std::uint8_t> palette(1024);
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i) * 4 + 1] = std::uint8_t(15 * i);
    write(maps + "rle8_deltas.bmp", runLengthBMP(8, 2048, 1024, {255, 1, 0, 3, 2, 3,   4, 0, 0, 0, 0, 2, 100, 200,
                                                                 5,   9, 0, 2, 0, 255, 0, 4, 1, 2, 3, 4, 0,   1},
                                                 palette));
    return 0;
}

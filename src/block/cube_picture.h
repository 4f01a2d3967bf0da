// The small isometric cube that pictures a block outside the world: the cubes
// of the overview sheet and the game's icon. Pure: no GL, no files.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

enum class CubeFace { top, left, right };

// A channel of a face's picture as that face shows it: the top in full
// light, the left side a little darker, the right side darker still.
int litChannel(int channel, CubeFace face);

// Visits each pixel of an isometric cube filling a size x size square (x
// right, y down from the square's top left), and no other: the face it shows
// and the texel (u, v) of that face's 8 x 8 picture, v down from the
// picture's top row. The top picture lies on the top face, a diamond, tilted
// back: its top row along the far right edge. The side picture stands on
// both lower faces. At size 32 each texel covers about two by two pixels.
void forEachCubePixel(int size, const std::function<void(int x, int y, CubeFace face, int u, int v)>& visit);

// An 8 x 8 picture as 0xRRGGBB words, its top row first.
using CubePicture = std::function<std::uint32_t(int u, int v)>;

// The cube in the form X window managers take icons in: size x size words
// of 0xAARRGGBB, row by row from the top, fully transparent around the cube.
std::vector<std::uint32_t> cubeIcon(int size, const CubePicture& top, const CubePicture& side);

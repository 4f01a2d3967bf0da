// The texture atlas: one 256 x 128 texture of 8 x 8 slots holding every block picture.
#pragma once

#include "block/block.h"

constexpr int atlasWidth = 256, atlasHeight = 128;
constexpr int slotSize = 8;
constexpr int atlasColumns = atlasWidth / slotSize; // 32
constexpr int atlasRows = atlasHeight / slotSize;   // 16
constexpr int atlasSlots = atlasColumns * atlasRows;

// Creates the atlas, all transparent black, and leaves it bound.
// Needs a current GL context.
void initTextureAtlas(unsigned int& atlas);

// Copies the picture at path into slot number `slot`, advances `slot` and
// prints "[ATLAS] Added: <path> to slot (<col>,<row>)". A file that cannot
// be read, is not 8 x 8, or finds the atlas full is reported in one line
// and gets the rectangle of slot (0, 0); `slot` then stays as it was.
UVRect addFileToAtlas(const char* path, int& slot, unsigned int& atlas);

// How far a slot's rectangle stays inside its edges: a quarter of a texel.
// Far faces seen edge-on cover many texels per pixel, and the rasteriser's
// rounding there reaches past smaller insets into the neighbouring slot;
// every one of the picture's 8 x 8 texels still shows.
constexpr float slotInsetU = 0.25f / atlasWidth, slotInsetV = 0.25f / atlasHeight;

// The texture coordinates of slot (col, row), just inside its edges.
UVRect getUV(int col, int row);

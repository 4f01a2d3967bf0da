// The window's icon: the cube of a block, drawn from the pictures the atlas
// holds, so that the window shows what the desktop entry shows.
#pragma once

#include "block/block.h"

// Reads the atlas texture `atlas` back from GL (its context current) and
// gives the window the cube of `skin` at the sizes task bars ask for.
void giveWindowItsIcon(unsigned atlas, const Skin& skin);

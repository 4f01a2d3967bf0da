// The game's icon: the cube of the icon's block, drawn from the pictures the
// atlas holds, so that the window shows what the desktop entry shows.
#pragma once

#include "window/window_icon.h"

// Reads the atlas back from GL (the window's context current, the world
// made) once; the pictures it returns draw from that copy.
IconPicture iconFromTheAtlas();

// Gives the window its icon at the sizes window lists and task bars ask for most.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The icon at `size` x `size` pixels: words of 0xAARRGGBB, row by row from the top.
using IconPicture = std::function<std::vector<std::uint32_t>(int size)>;

// Asks `picture` for each size and hands them all to the window manager.
void giveWindowItsIcon(const IconPicture& picture);

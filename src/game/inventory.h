// The inventory screen: a paged list of block types to choose the placed block from.
#pragma once

// Builds the screen for the current page and selection; needs the world.
void buildInventoryUI();
// Moves `step` pages when that stays within 0..maxPage, and rebuilds the
// screen; false when it would leave them. Rebuilding destroys the panels, so
// a page button's action must touch nothing of its own afterwards.
bool turnInventoryPage(int step, int maxPage);
// The mouse wheel: true for a wheel button, which turns a page while the
// inventory is open (up = back) and does nothing otherwise.
bool inventoryWheel(int button);

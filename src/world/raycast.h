// Finding the block under the crosshair: the one to break, and the cell to place into.
#pragma once

struct Player;
struct World;

struct RaycastHit {
    bool hit = false;
    int x = 0, y = 0, z = 0;             // the cell hit
    int prevX = 0, prevY = 0, prevZ = 0; // the cell of the sample before it: where a block is placed
    // Whether that earlier sample lies ahead of the eye. When the eye itself
    // is in the block hit (water, lava), it lies behind the eye, in a cell
    // the player may not see, and nothing may be placed there.
    bool prevAhead = false;
};

// Samples the view ray from the eye every 0.1 up to `range` and stops at the
// first cell holding a visible or solid block. Samples outside the world are
// skipped. The earlier cell is not checked: it may lie outside the world.
RaycastHit raycast(Player player, const World& world, float range);

// Reach of breaking and placing, and of the outline.
constexpr float reach = 5.0f;

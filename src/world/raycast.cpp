/*
 * Steps a point from the eye along the view direction, floors it to a cell and tests that cell's
 * block.
 */
#include "world/raycast.h"

#include <cmath>

#include "player/player.h"
#include "world/world.h"

namespace {

struct Cell {
    int x, y, z;
};

Cell cellOf(const Vector& p) {
    // Floor, not truncation: -0.3 must become cell -1, outside the world, not cell 0.
    return {int(std::floor(double(p.x))), int(std::floor(double(p.y))), int(std::floor(double(p.z)))};
}

} // namespace

RaycastHit raycast(Player player, const World& world, float range) {
    RaycastHit result;
    const Vector origin = player.eye();
    const Vector direction = player.angle.coo(1).unit();
    const float step = 0.1f;
    // t grows by repeated float addition, never recomputed: this fixes which samples are taken.
    for (float t = 0; range > t; t += step) {
        const Cell cell = cellOf(origin + direction * t);
        // Not a break: a ray that starts outside may still enter the world.
        if (!inWorld(cell.x, cell.y, cell.z))
            continue;
        const Block& block = world.registry.get(world.getBlock(cell.x, cell.y, cell.z));
        if (block.visible || block.solid) {
            // At t = 0 this point is 0.1 behind the eye, possibly still in the hit cell.
            const Cell previous = cellOf(origin + direction * (t - step));
            result = {true, cell.x, cell.y, cell.z, previous.x, previous.y, previous.z, t > 0};
            return result;
        }
    }
    return result;
}

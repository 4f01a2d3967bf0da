/*
 * Turns held keys into a velocity and moves the player's box through the blocks one step at a
 * time. `walk` rebuilds walkVelocity from nothing, while gravityVelocity carries over from step to
 * step; `update` adds the two and lets `checkCollision` decide which axes of the move stand. They
 * share onGround: `update` renews it, and `walk` spends it on a jump.
 */
#include "player/player.h"

#include <cmath>

#include <GL/glu.h>

#include "world/world.h"

namespace {

constexpr float gravity = 0.005f;
constexpr float terminalFall = -0.5f;
constexpr float quarterTurn = 0.7853982f, threeQuarterTurn = 2.3561945f;

} // namespace

void Player::walk(Keyboard& keyboard) {
    auto held = [&](unsigned code) { return keyboard.getKey(code).pressed; };
    walkVelocity = {0, 0, 0};
    bool moving = false;
    float heading = angle.yaw;

    // W beats S and A beats D.
    if (held(keycode::forward)) {
        moving = true;
        if (held(keycode::left))
            heading -= quarterTurn;
        else if (held(keycode::right))
            heading += quarterTurn;
    } else if (held(keycode::back)) {
        moving = true;
        if (held(keycode::left))
            heading -= threeQuarterTurn;
        else if (held(keycode::right))
            heading += threeQuarterTurn;
        else
            heading += kPi;
    } else if (held(keycode::left)) {
        moving = true;
        heading -= kHalfPi;
    } else if (held(keycode::right)) {
        moving = true;
        heading += kHalfPi;
    }

    if (moving) {
        const float f = flying ? 2.0f : 1.0f;
        // Yaw 0 looks along -z, so walking forward there gives x = 0 and z = -speed. Diagonals
        // change only the heading, so they are no faster.
        walkVelocity.x = static_cast<float>(f * speed * std::sin(double(heading)));
        walkVelocity.z = static_cast<float>(-f * speed * std::cos(double(heading)));
    }
    if (held(keycode::jump)) {
        if (onGround && !flying) {
            // At the default speed this is 0.15; `update` takes 0.005 off before each move, so the
            // jump climbs 0.145, then 0.14, about 2.2 blocks in all.
            gravityVelocity.y = 2 * speed;
            onGround = false;
        }
        if (flying)
            walkVelocity.y += 2 * speed;
    }
    if (held(keycode::leftShift) && flying)
        walkVelocity.y -= 2 * speed;
}

void Player::update(const World& world) {
    if (flying)
        gravityVelocity.y = 0;
    else
        gravityVelocity.y -= gravity;
    if (gravityVelocity.y < terminalFall)
        gravityVelocity.y = terminalFall;
    velocity = walkVelocity + gravityVelocity;

    // Standing on a block, the player is still pushed 0.005 into it by gravity each step; that
    // collision is what renews onGround.
    position.y += velocity.y;
    if (checkCollision(position, world)) {
        onGround = true;
        gravityVelocity.y = 0;
        position.y -= velocity.y;
    } else {
        onGround = false;
    }
    // Outside the world there is no floor of blocks: y = 0 holds the player.
    if (position.y <= 0) {
        position.y = 0;
        gravityVelocity.y = 0;
        onGround = true;
    }

    // x and z are tried apart, so a wall that blocks one still lets the player slide along the
    // other.
    position.x += velocity.x;
    if (checkCollision(position, world))
        position.x -= velocity.x;
    position.z += velocity.z;
    if (checkCollision(position, world))
        position.z -= velocity.z;
}

void Player::liftClear(const World& world) {
    // Above the world nothing collides, so this ends by y = sizeY at the latest.
    while (checkCollision(position, world))
        position.y = float(std::floor(double(position.y)) + 1);
}

bool Player::checkCollision(Vector p, const World& world) const {
    const Box moved = box.move(p.x, p.y, p.z);
    // A plain cast rounds toward zero and would put -0.3 in cell 0 instead of -1.
    auto lowCell = [](float v) { return int(std::floor(double(v))); };
    for (int i = lowCell(moved.min.x); i <= lowCell(moved.max.x); ++i)
        for (int j = lowCell(moved.min.y); j <= lowCell(moved.max.y); ++j)
            for (int k = lowCell(moved.min.z); k <= lowCell(moved.max.z); ++k) {
                if (i < 0 || i >= world.sizeX || j < 0 || j >= world.sizeY || k < 0 || k >= world.sizeZ)
                    continue;
                if (!world.registry.get(world.getBlock(i, j, k)).solid)
                    continue;
                // The loops also visit cells the box only touches: a max.x of exactly 5 reaches
                // cell 5, and the strict test drops it.
                if (moved.intersects(Box::cell(i, j, k)))
                    return true;
            }
    return false;
}

void Player::applyCamera() const {
    const Vector from = eye();
    const Vector d = angle.coo(1.0f);
    gluLookAt(from.x, from.y, from.z, from.x + d.x, from.y + d.y, from.z + d.z, 0, 1, 0);
}

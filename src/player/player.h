// The player: position, view, walking, jumping, flying, gravity and collisions.
#pragma once

#include "input/input.h"
#include "math/box.h"
#include "math/vector.h"

struct World;

// Speeds are distances per player step; the game runs 60 steps a second.
struct Player {
    Vector position{64, 16, 64}; // the feet: centre of the bottom of the box
    Vector velocity{0, 0, 0};    // this step's displacement
    Vector walkVelocity{0, 0, 0};
    Vector gravityVelocity{0, 0, 0}; // only y is ever non-zero
    Angle angle{0, 0};
    float speed = 0.075f;
    bool flying = false;
    bool onGround = false;
    Box box{Vector(-0.3f, 0, -0.3f), Vector(0.3f, 1.8f, 0.3f)}; // relative to position
    int selectedBlock = 1;

    // Sets walkVelocity from the held keys; may start a jump.
    void walk(Keyboard& keyboard);
    // Gravity, then the move, settled axis by axis (y, x, z); a blocked step is undone whole.
    void update(const World& world);
    // Whether the box placed at p overlaps a solid block.
    bool checkCollision(Vector p, const World& world) const;
    // Where the box overlaps a solid block (a saved world with blocks where
    // the player starts), lifts the player to the first height in its column
    // where it fits, standing on whatever is below.
    void liftClear(const World& world);

    // The camera, and the ray that finds the block looked at, start this far above the feet.
    static constexpr float eyeHeight = 1.5f;
    Vector eye() const { return {position.x, position.y + eyeHeight, position.z}; }
    // Loads the view through the eye onto the model-view matrix. Needs GL.
    void applyCamera() const;
};

// The player step: falling, landing, jumping, bumping the head, stopping at
// walls, the eight walking directions, flying, and the floor outside the world.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "player/player.h"
#include "support/world_helpers.h"

namespace {

constexpr float tolerance = 1e-4f;

struct Keys {
    Keyboard keyboard;
    Keys(const std::vector<unsigned>& held = {}) {
        for (unsigned code : held)
            keyboard.keyPressed(code);
    }
};

// One idle call's worth of movement.
void step(Player& player, const World& world, const std::vector<unsigned>& held = {}) {
    Keys keys(held);
    player.walk(keys.keyboard);
    player.update(world);
}

class PlayerPhysics : public testing::Test {
protected:
    void SetUp() override { world.generateFlatWorld(); }

    // A player standing still on the floor at (x, 1, z).
    Player standingAt(float x, float z) {
        Player p;
        p.position = {x, 1, z};
        step(p, world);
        EXPECT_TRUE(p.onGround);
        EXPECT_EQ(p.position.y, 1.0f);
        return p;
    }

    World world{catalogueRegistry()};
};

using namespace keycode;

TEST_F(PlayerPhysics, NewPlayerFallsToRestJustAboveTheFloor) {
    Player p;
    EXPECT_EQ(p.position.x, 64.0f);
    EXPECT_EQ(p.position.y, 16.0f);
    EXPECT_EQ(p.position.z, 64.0f);
    EXPECT_FALSE(p.onGround);
    EXPECT_FALSE(p.flying);

    int updates = 0;
    while (p.position.y > 1.005f && updates < 1000) {
        step(p, world);
        ASSERT_FALSE(p.checkCollision(p.position, world)) << "inside the floor after update " << updates;
        ++updates;
    }
    for (int i = 0; i < 100; ++i) // settling steps, each shorter than the last blocked one
        step(p, world);
    const float rest = p.position.y;
    EXPECT_GE(rest, 1.0f);
    EXPECT_LT(rest - 1.0f, 0.005f);
    for (int i = 0; i < 200; ++i) {
        step(p, world);
        ASSERT_TRUE(p.onGround) << "update " << i << " after coming to rest";
        ASSERT_EQ(p.position.y, rest);
    }
    EXPECT_EQ(p.position.x, 64.0f);
    EXPECT_EQ(p.position.z, 64.0f);
}

TEST_F(PlayerPhysics, FallSpeedGrowsBySmallStepsToHalfAUnit) {
    Player p;
    p.position = {64.5f, 120, 64.5f};
    float previousY = p.position.y;
    for (int k = 1; k <= 120; ++k) {
        step(p, world);
        const float expected = std::max(-0.005f * float(k), -0.5f);
        ASSERT_NEAR(p.gravityVelocity.y, expected, tolerance) << "update " << k;
        ASSERT_GE(p.gravityVelocity.y, -0.5f);
        ASSERT_NEAR(p.position.y - previousY, expected, tolerance) << "update " << k;
        previousY = p.position.y;
    }
    EXPECT_EQ(p.gravityVelocity.y, -0.5f);
}

TEST_F(PlayerPhysics, JumpRisesTwentyNineUpdatesToEightySevenFortieths) {
    Player p = standingAt(64.5f, 64.5f);
    std::vector<float> heights{p.position.y};
    step(p, world, {jump});
    EXPECT_FALSE(p.onGround);
    heights.push_back(p.position.y);
    for (int i = 0; i < 150; ++i) {
        step(p, world);
        heights.push_back(p.position.y);
    }

    int rising = 0;
    while (heights[std::size_t(rising) + 1] - heights[std::size_t(rising)] > tolerance) {
        const float rise = heights[std::size_t(rising) + 1] - heights[std::size_t(rising)];
        EXPECT_NEAR(rise, 0.15f - 0.005f * float(rising + 1), tolerance) << "update " << rising + 1;
        ++rising;
    }
    EXPECT_EQ(rising, 29);
    const float peak = *std::max_element(heights.begin(), heights.end());
    EXPECT_NEAR(peak - 1.0f, 87.0f / 40.0f, 1e-3f);
    EXPECT_NEAR(heights[29] - 1.0f, 87.0f / 40.0f, 1e-3f);
    // And back down onto the floor.
    EXPECT_GE(p.position.y, 1.0f);
    EXPECT_LT(p.position.y - 1.0f, 0.005f);
    EXPECT_TRUE(p.onGround);
}

TEST_F(PlayerPhysics, HeadBumpEndsTheRiseAndAllowsTheNextJump) {
    world.setBlock(64, 3, 64, 3); // bottom at y = 3; the head reaches 2.8 standing
    Player p = standingAt(64.5f, 64.5f);
    step(p, world, {jump});
    EXPECT_NEAR(p.position.y, 1.145f, tolerance);
    EXPECT_FALSE(p.onGround);

    step(p, world, {jump}); // 0.14 more would put the head at 3.085: undone whole
    EXPECT_NEAR(p.position.y, 1.145f, tolerance);
    EXPECT_TRUE(p.onGround);
    EXPECT_EQ(p.gravityVelocity.y, 0.0f);
    EXPECT_FALSE(p.checkCollision(p.position, world));

    // Space still held: the very next step starts a new jump.
    Keys held({jump});
    p.walk(held.keyboard);
    EXPECT_EQ(p.gravityVelocity.y, 2 * p.speed);
    EXPECT_FALSE(p.onGround);
    p.update(world);
    EXPECT_FALSE(p.checkCollision(p.position, world));

    for (int i = 0; i < 100; ++i) {
        step(p, world);
        ASSERT_FALSE(p.checkCollision(p.position, world));
    }
    EXPECT_GE(p.position.y, 1.0f);
    EXPECT_LT(p.position.y - 1.0f, 0.005f);
}

TEST_F(PlayerPhysics, WalkingIntoAWallStopsShortOfIt) {
    world.setBlock(62, 1, 64, 3);
    Player p = standingAt(63.7f, 64.5f);
    for (int k = 1; k <= 12; ++k) {
        step(p, world, {left}); // yaw 0: A walks toward -x
        const float expected = 63.7f - 0.075f * float(std::min(k, 5));
        ASSERT_NEAR(p.position.x, expected, tolerance) << "step " << k;
        ASSERT_GE(p.position.x + p.box.min.x, 63.0f) << "step " << k;
        ASSERT_FALSE(p.checkCollision(p.position, world)) << "step " << k;
        ASSERT_EQ(p.position.y, 1.0f);
        ASSERT_NEAR(p.position.z, 64.5f, 1e-5f);
    }
    // The motion along the wall survives a diagonal push into it.
    step(p, world, {forward, left});
    EXPECT_NEAR(p.position.x, 63.7f - 5 * 0.075f, tolerance);
    EXPECT_NEAR(p.position.z, 64.5f - 0.075f * std::sqrt(0.5f), tolerance);
}

struct Motion {
    const char* what;
    std::vector<unsigned> keys;
    bool flying;
    float yaw;
    float dx, dy, dz;
};

TEST_F(PlayerPhysics, EveryDirectionAndFlyingMovesAtItsSpeed) {
    const float s = 0.075f, d = 0.075f * std::sqrt(0.5f), f = 0.15f, fd = 0.15f * std::sqrt(0.5f);
    const Motion motions[] = {
        {"W", {forward}, false, 0, 0, 0, -s},
        {"S", {back}, false, 0, 0, 0, s},
        {"A", {left}, false, 0, -s, 0, 0},
        {"D", {right}, false, 0, s, 0, 0},
        {"W+A", {forward, left}, false, 0, -d, 0, -d},
        {"W+D", {forward, right}, false, 0, d, 0, -d},
        {"S+A", {back, left}, false, 0, -d, 0, d},
        {"S+D", {back, right}, false, 0, d, 0, d},
        {"W+S goes forward", {forward, back}, false, 0, 0, 0, -s},
        {"A+D goes left", {left, right}, false, 0, -s, 0, 0},
        {"all four: W and A win", {forward, back, left, right}, false, 0, -d, 0, -d},
        {"nothing", {}, false, 0, 0, 0, 0},
        {"W looking along +x", {forward}, false, kHalfPi, s, 0, 0},
        {"S+D looking along +x", {back, right}, false, kHalfPi, -d, 0, d},
        {"shift alone on the ground", {leftShift}, false, 0, 0, 0, 0},
        {"flying W", {forward}, true, 0, 0, 0, -f},
        {"flying W+D", {forward, right}, true, 0, fd, 0, -fd},
        {"flying Space rises", {jump}, true, 0, 0, f, 0},
        {"flying Shift sinks", {leftShift}, true, 0, 0, -f, 0},
        {"flying Space+Shift holds", {jump, leftShift}, true, 0, 0, 0, 0},
        {"flying S+Space", {back, jump}, true, 0, 0, f, f},
    };
    for (const Motion& m : motions) {
        SCOPED_TRACE(m.what);
        Player p = standingAt(64.5f, 64.5f);
        p.angle = Angle(0, m.yaw);
        if (m.flying) {
            p.flying = true;
            p.position.y = 20;
        }
        const Vector start = p.position;
        Keys keys(m.keys);
        p.walk(keys.keyboard);
        if (m.flying) { // Space never starts a jump while flying, even standing on the ground
            EXPECT_EQ(p.gravityVelocity.y, 0.0f);
        }
        p.update(world);
        EXPECT_NEAR(p.position.x - start.x, m.dx, 1e-5f);
        EXPECT_NEAR(p.position.y - start.y, m.dy, 1e-5f);
        EXPECT_NEAR(p.position.z - start.z, m.dz, 1e-5f);
        if (!m.flying) {
            EXPECT_TRUE(p.onGround);
        }
    }
}

TEST_F(PlayerPhysics, OutsideTheWorldTheFloorIsYZero) {
    Player p;
    p.position = {-10, 5, -10};
    for (int i = 0; i < 100; ++i)
        step(p, world);
    EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_TRUE(p.onGround);
    EXPECT_EQ(p.gravityVelocity.y, 0.0f);

    // Walking along outside is free; walking into the world meets the side of its floor layer.
    for (int i = 0; i < 10; ++i)
        step(p, world, {forward});
    EXPECT_NEAR(p.position.z, -10.75f, tolerance);
    EXPECT_EQ(p.position.y, 0.0f);

    p.position = {-1, 0, 64.5f};
    for (int i = 0; i < 20; ++i) {
        step(p, world, {right});
        ASSERT_FALSE(p.checkCollision(p.position, world));
    }
    EXPECT_NEAR(p.position.x, -1 + 9 * 0.075f, tolerance); // the box's side stops short of x = 0
    EXPECT_EQ(p.position.y, 0.0f);
    EXPECT_TRUE(p.onGround);

    // A jump out there lands back on y = 0.
    step(p, world, {jump});
    EXPECT_GT(p.position.y, 0.0f);
    for (int i = 0; i < 100; ++i)
        step(p, world);
    EXPECT_EQ(p.position.y, 0.0f);
}

TEST_F(PlayerPhysics, StartingInsideBlocksLiftsToTheFirstSpaceAboveThatFits) {
    const struct {
        int from, to;   // solid cells (64, from..to, 64) under and around the start
        float expected; // the feet afterwards
    } cases[] = {
        {1, 20, 21},   // a filled column: on top of it
        {16, 16, 17},  // one block at the feet
        {17, 17, 18},  // one block at the head
        {1, 15, 16},   // nothing at the start itself: no lift
        {1, 127, 128}, // filled to the top: above the world
    };
    for (const auto& c : cases) {
        World w{catalogueRegistry()};
        w.generateFlatWorld();
        for (int y = c.from; y <= c.to; ++y)
            w.setBlock(64, y, 64, 3);
        Player p;
        p.liftClear(w);
        EXPECT_EQ(p.position.y, c.expected) << c.from << ".." << c.to;
        EXPECT_EQ(p.position.x, 64.0f);
        EXPECT_EQ(p.position.z, 64.0f);
        EXPECT_FALSE(p.checkCollision(p.position, w));
        // And the next steps stand on what is below.
        for (int i = 0; i < 5; ++i)
            step(p, w);
        EXPECT_EQ(p.position.y, c.expected) << c.from << ".." << c.to;
    }
}

} // namespace

// Block targeting: which cell the view ray stops in, the cell in front of it,
// and which sample along the ray finds it.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "player/player.h"
#include "support/world_helpers.h"
#include "world/raycast.h"

namespace {

Player playerAt(float x, float y, float z, float pitch, float yaw) {
    Player p;
    p.position = {x, y, z};
    p.angle = Angle(pitch, yaw);
    return p;
}

void expectHit(const RaycastHit& hit, int x, int y, int z, int px, int py, int pz) {
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.x, x);
    EXPECT_EQ(hit.y, y);
    EXPECT_EQ(hit.z, z);
    EXPECT_EQ(hit.prevX, px);
    EXPECT_EQ(hit.prevY, py);
    EXPECT_EQ(hit.prevZ, pz);
}

void expectMiss(const RaycastHit& hit) {
    EXPECT_FALSE(hit.hit);
    EXPECT_EQ(hit.x, 0);
    EXPECT_EQ(hit.y, 0);
    EXPECT_EQ(hit.z, 0);
    EXPECT_EQ(hit.prevX, 0);
    EXPECT_EQ(hit.prevY, 0);
    EXPECT_EQ(hit.prevZ, 0);
}

class Targeting : public testing::Test {
protected:
    void SetUp() override { world.generateFlatWorld(); }
    World world{catalogueRegistry()};
};

TEST_F(Targeting, LevelViewHitsTheBlockAheadAtTheThirtySeventhSample) {
    const Player player = playerAt(64.5f, 1, 64.5f, 0, 0);
    expectMiss(raycast(player, world, reach)); // nothing but air ahead

    world.setBlock(64, 2, 60, 3);
    expectHit(raycast(player, world, reach), 64, 2, 60, 64, 2, 61);
    // Samples 1..36 reach t = 3.5 and stay in cell z = 61; the 37th, at t = 3.6, is the first in z = 60.
    expectMiss(raycast(player, world, 3.55f));
    expectHit(raycast(player, world, 3.65f), 64, 2, 60, 64, 2, 61);
}

TEST_F(Targeting, LookingDownHitsTheFloorAtTheNineteenthSample) {
    const Player player = playerAt(64.5f, 1, 64.5f, -1, 0);
    expectHit(raycast(player, world, reach), 64, 0, 63, 64, 1, 63);
    expectMiss(raycast(player, world, 1.75f));
    expectHit(raycast(player, world, 1.85f), 64, 0, 63, 64, 1, 63);
}

TEST_F(Targeting, WhatStopsTheRay) {
    const struct {
        int id;
        bool stops;
    } cases[] = {{3, true}, {23, true}, {24, true}, {0, false}, {300, false}, {-5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        world.setBlock(64, 2, 62, c.id);
        const RaycastHit hit = raycast(playerAt(64.5f, 1, 64.5f, 0, 0), world, reach);
        if (c.stops)
            expectHit(hit, 64, 2, 62, 64, 2, 63);
        else
            expectMiss(hit);
    }
}

TEST_F(Targeting, EyeInsideABlockHitsItAtTheFirstSample) {
    // Eye at (64.5, 2.5, 64.95) in cell (64, 2, 64), looking along -z: the
    // earlier cell is that of the point 0.1 behind the eye, z = 65.05.
    world.setBlock(64, 2, 64, 3);
    world.setBlock(64, 2, 63, 4); // would be hit first if the eye's own cell were skipped
    const RaycastHit hit = raycast(playerAt(64.5f, 1, 64.95f, 0, 0), world, reach);
    expectHit(hit, 64, 2, 64, 64, 2, 65);
    EXPECT_FALSE(hit.prevAhead) << "the earlier cell lies behind the eye";
}

TEST_F(Targeting, TheEarlierCellLiesAheadOfTheEyeWheneverTheEyeIsInAir) {
    const struct { float pitch, yaw; } views[] = {{0, 0}, {-1, 0}, {-1.5607964f, 0}, {-0.8f, 2}, {-0.9f, -1.2f}};
    world.setBlock(64, 2, 60, 3);
    for (const auto& v : views) {
        const RaycastHit hit = raycast(playerAt(64.5f, 1, 64.5f, v.pitch, v.yaw), world, reach);
        ASSERT_TRUE(hit.hit) << v.pitch << ", " << v.yaw;
        EXPECT_TRUE(hit.prevAhead) << v.pitch << ", " << v.yaw;
    }
}

TEST_F(Targeting, NoRangeTakesNoSample) {
    world.setBlock(64, 2, 64, 3); // the eye's own cell: any sample at all would hit it
    const Player player = playerAt(64.5f, 1, 64.5f, 0, 0);
    for (const float range :
         {0.0f, -1.0f, -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(range);
        expectMiss(raycast(player, world, range));
    }
    expectHit(raycast(player, world, 0.05f), 64, 2, 64, 64, 2, 64);
}

TEST_F(Targeting, SamplesOutsideTheWorldAreSkippedNotTheEnd) {
    world.setBlock(64, 125, 64, 3);
    // Eye at y = 141.5 looking straight down: the first 14 samples are above the world.
    const Player above = playerAt(64.5f, 140, 64.5f, -kHalfPi, 0);
    expectMiss(raycast(above, world, reach)); // never reaches y = 128
    expectHit(raycast(above, world, 20), 64, 125, 64, 64, 126, 64);

    // The same from beside the world: eye at x = -2.45 looking along +x.
    const Player beside = playerAt(-2.45f, 1, 64.5f, 0, kHalfPi);
    world.setBlock(2, 2, 64, 3);
    expectHit(raycast(beside, world, reach), 2, 2, 64, 1, 2, 64);
    // The earlier cell may lie outside the world.
    world.setBlock(0, 2, 64, 3);
    expectHit(raycast(beside, world, reach), 0, 2, 64, -1, 2, 64);
}

TEST_F(Targeting, FiftyOneSamplesReachFiveUnits) {
    // Eye at z = 64.95 looking along -z: the 51st sample, at t just below 5,
    // lies at z = 59.95, the only one in cell z = 59; none reaches z = 58.
    const Player player = playerAt(64.5f, 1, 64.95f, 0, 0);
    world.setBlock(64, 2, 58, 3);
    expectMiss(raycast(player, world, reach));
    world.setBlock(64, 2, 59, 3);
    expectHit(raycast(player, world, reach), 64, 2, 59, 64, 2, 60);
}

} // namespace

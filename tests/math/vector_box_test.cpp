// Vector and Angle math and the collision box: the small value types that
// the player, targeting and the drawing build on.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "math/box.h"
#include "math/vector.h"

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

void expectVector(const Vector& v, float x, float y, float z, float tolerance = 0) {
    if (tolerance == 0) {
        EXPECT_EQ(v.x, x);
        EXPECT_EQ(v.y, y);
        EXPECT_EQ(v.z, z);
    } else {
        EXPECT_NEAR(v.x, x, tolerance);
        EXPECT_NEAR(v.y, y, tolerance);
        EXPECT_NEAR(v.z, z, tolerance);
    }
}

// ---- Vector ----

TEST(VectorTest, UnitHasLengthOneAndTheZeroVectorStaysZero) {
    EXPECT_EQ(Vector(3, 4, 0).abs(), 5.0f);
    EXPECT_EQ(Vector(0, -12, 5).abs(), 13.0f);
    EXPECT_EQ(Vector(1, 1, 1).abs(), float(std::sqrt(3.0)));
    EXPECT_EQ(Vector(0, 0, 0).abs(), 0.0f);

    expectVector(Vector(0, 0, -2).unit(), 0, 0, -1);
    expectVector(Vector(3, 4, 0).unit(), 0.6f, 0.8f, 0);
    // A zero vector stays zero instead of turning into NaN.
    const Vector zero = Vector(0, 0, 0).unit();
    expectVector(zero, 0, 0, 0);
    EXPECT_FALSE(std::isnan(zero.x) || std::isnan(zero.y) || std::isnan(zero.z));
    // A NaN length is not zero: the NaN shows instead of a made-up direction.
    EXPECT_TRUE(std::isnan(Vector(nan, 0, 0).unit().x));
    // Any non-zero direction comes out with length 1.
    const Vector directions[] = {{1e-3f, 0, 0}, {-7, 2, 0.5f}, {100, -100, 100}, {0, 1e6f, 0}};
    for (const Vector& d : directions)
        EXPECT_NEAR(d.unit().abs(), 1.0f, 1e-6f) << d.x << " " << d.y << " " << d.z;
}

TEST(VectorTest, ScalingAndAddingGoAxisByAxisAndLeaveTheOperands) {
    const Vector a(1, 2, 3);
    expectVector(a * 0, 0, 0, 0);
    expectVector(a * -2.5f, -2.5f, -5, -7.5f);
    expectVector(a + Vector(-1, -2, -3), 0, 0, 0);
    expectVector(a + Vector(0.5f, 10, -4), 1.5f, 12, -1);
    expectVector(a, 1, 2, 3); // the operators leave their operands alone

    Vector b(9, 9, 9);
    Vector c(0, 0, 0);
    c = b = a;
    expectVector(b, 1, 2, 3);
    expectVector(c, 1, 2, 3);
}

// ---- Angle ----

// Stored values follow fmod(angle + half, 2 half) - half with the sum in float
// and the rest in double; the expected floats below are that rule's results.
struct AngleCase {
    float pitch, yaw;
    float storedPitch, storedYaw;
};

const AngleCase angleCases[] = {
    {0, 0, 0, 0},
    {0, 4, 0, -2.2831852436065674f},    // 4 - 2 pi
    {0, -4, 0, -4.0f},                  // below -pi: fmod keeps the sign, -4 stays
    {0, -10, 0, -3.7168142795562744f},  // -10 + 2 pi, from the float sum -10 + pi
    {0, 7, 0, 0.7168147563934326f},     // 7 - 2 pi
    {0, kPi, 0, -kPi},                  // the upper end wraps to the lower end
    {-2, 0, -2.0f, 0},                  // below -pi/2: unchanged
    {2, 0, -1.1415926218032837f, 0},    // 2 - pi
    {kHalfPi, 0, -kHalfPi, 0},          // straight up wraps to straight down
    {-1.5607964f, -2, -1.5607964f, -2}, // inside the ranges: unchanged
};

TEST(AngleTest, ConstructorNormalisesExactly) {
    for (const AngleCase& c : angleCases) {
        const Angle a(c.pitch, c.yaw);
        EXPECT_EQ(a.pitch, c.storedPitch) << "Angle(" << c.pitch << ", " << c.yaw << ")";
        EXPECT_EQ(a.yaw, c.storedYaw) << "Angle(" << c.pitch << ", " << c.yaw << ")";
    }
    // Every wrapped value still points the same way.
    const float yaws[] = {-20, -7, -4, -1, 0, 1, 3.2f, 4, 9, 50};
    for (float yaw : yaws) {
        const Angle a(0, yaw);
        EXPECT_NEAR(std::sin(a.yaw), std::sin(yaw), 1e-5) << yaw;
        EXPECT_NEAR(std::cos(a.yaw), std::cos(yaw), 1e-5) << yaw;
    }
}

TEST(AngleTest, CooPointsWhereTheViewLooksAtLengthR) {
    expectVector(Angle(0, 0).coo(5), 0, 0, -5);
    expectVector(Angle(0, kHalfPi).coo(1), 1, 0, 0, 1e-6f);
    expectVector(Angle(0, -kHalfPi).coo(2), -2, 0, 0, 1e-6f);
    expectVector(Angle(0, 3).coo(1), std::sin(3.0f), 0, -std::cos(3.0f), 1e-6f);
    const float h = std::sqrt(2.0f) / 2;
    expectVector(Angle(-kPi / 4, 0).coo(1), 0, -h, -h, 1e-6f);
    Angle up;
    up.pitch = kHalfPi; // set directly: the constructor would wrap it
    expectVector(up.coo(3), 0, 3, 0, 1e-6f);
    // coo(r) has length r for any direction.
    for (float yaw : {-2.0f, 0.3f, 1.7f})
        for (float pitch : {-1.2f, 0.0f, 0.9f})
            EXPECT_NEAR(Angle(pitch, yaw).coo(4).abs(), 4.0f, 1e-5f);
}

// ---- Box ----

Box box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return Box(Vector(x0, y0, z0), Vector(x1, y1, z1));
}

struct OverlapCase {
    const char* what;
    Box a, b;
    bool overlap;
};

TEST(BoxTest, IntersectsIsStrictAndSymmetric) {
    const Box unit = box(0, 0, 0, 1, 1, 1);
    const OverlapCase cases[] = {
        {"shared face +x", unit, box(1, 0, 0, 2, 1, 1), false},
        {"shared face -y", unit, box(0, -1, 0, 1, 0, 1), false},
        {"shared face +z", unit, box(0, 0, 1, 1, 1, 2), false},
        {"shared edge", unit, box(1, 1, 0, 2, 2, 1), false},
        {"shared corner", unit, box(1, 1, 1, 2, 2, 2), false},
        {"half overlap", unit, box(0.5f, 0, 0, 2, 1, 1), true},
        {"sliver overlap", unit, box(0.999f, 0.999f, 0.999f, 2, 2, 2), true},
        {"inside", unit, box(0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f), true},
        {"identical", unit, unit, true},
        {"apart on z only", unit, box(0, 0, 1.5f, 1, 1, 2), false},
        {"player on a block top", box(-0.3f, 1, -0.3f, 0.3f, 2.8f, 0.3f), unit, false},
        {"player sunk into a block", box(0.2f, 0.99f, 0.2f, 0.8f, 2.79f, 0.8f), unit, true},
        {"point on a face", box(1, 0.5f, 0.5f, 1, 0.5f, 0.5f), unit, false},
        {"point on a corner", box(0, 0, 0, 0, 0, 0), unit, false},
        {"point inside", box(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), unit, true},
        {"point against itself", box(2, 2, 2, 2, 2, 2), box(2, 2, 2, 2, 2, 2), false},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(c.a.intersects(c.b), c.overlap) << c.what;
        EXPECT_EQ(c.b.intersects(c.a), c.overlap) << c.what << " (other way)";
    }
    // A NaN in any one coordinate: no overlap, even with a box that contains it.
    for (int coordinate = 0; coordinate < 6; ++coordinate) {
        Box withNaN = box(0.25f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f);
        float* corners[] = {&withNaN.min.x, &withNaN.min.y, &withNaN.min.z,
                            &withNaN.max.x, &withNaN.max.y, &withNaN.max.z};
        *corners[coordinate] = nan;
        EXPECT_FALSE(withNaN.intersects(unit)) << "NaN at " << coordinate;
        EXPECT_FALSE(unit.intersects(withNaN)) << "NaN at " << coordinate << " (other way)";
    }
}

TEST(BoxTest, MoveShiftsACopyAndACellSpansOneUnitFromItsCorner) {
    const Box player = box(-0.3f, 0, -0.3f, 0.3f, 1.8f, 0.3f);
    const Box moved = player.move(64, 16, 64);
    expectVector(moved.min, -0.3f + 64, 16, -0.3f + 64);
    expectVector(moved.max, 0.3f + 64, 1.8f + 16, 0.3f + 64);
    EXPECT_NEAR(moved.min.x, 63.7f, 1e-5f);
    EXPECT_NEAR(moved.max.y, 17.8f, 1e-5f);
    expectVector(player.min, -0.3f, 0, -0.3f); // the original stays put
    expectVector(player.max, 0.3f, 1.8f, 0.3f);
    const Box back = moved.move(-64, -16, -64);
    EXPECT_NEAR(back.min.x, -0.3f, 1e-5f);
    EXPECT_NEAR(back.max.z, 0.3f, 1e-5f);

    expectVector(box(0, 0, 0, 2, 4, 6).center(), 1, 2, 3);
    expectVector(box(-1, 3, 10, 1, 3, 11).center(), 0, 3, 10.5f);

    const Box cell = Box::cell(3, -1, 127);
    expectVector(cell.min, 3, -1, 127);
    expectVector(cell.max, 4, 0, 128);
}

} // namespace

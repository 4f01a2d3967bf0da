// Which chunks the camera may see: a chunk outside the view is never drawn,
// so the test must never call a visible box invisible.
#include <gtest/gtest.h>

#include "support/game_camera.h"

namespace {

TEST(Frustum, BoxesAroundTheViewVolume) {
    const Frustum view = cameraLookingAlongMinusZ();
    struct Case {
        const char* where;
        float minX, minY, minZ, maxX, maxY, maxZ;
        bool mayBeSeen;
    };
    // The box straddling the right edge has its left side at x = 10: that is 10 / 10 = 1 sideways
    // per unit of depth at its near end, but only 10 / 20 = 0.5 at its far end, where it comes
    // into view.
    const Case cases[] = {
        {"ahead", -1, -1, -20, 1, 1, -10, true},
        {"around the eye", -1, -1, -1, 1, 1, 1, true},
        {"behind", -1, -1, 5, 1, 1, 20, false},
        {"far to the right", 100, -1, -20, 116, 1, -10, false},
        {"far above", -1, 100, -20, 1, 116, -10, false},
        {"straddling the right edge", 10, -1, -20, 30, 1, -10, true},
        {"beyond the far plane", -1, -1, -1100, 1, 1, -1010, false},
        {"a chunk under the feet", -8, -17, -8, 8, -1, 8, true},
    };
    // Equality also checks the false rows, so a test that called every box visible would fail.
    for (const Case& c : cases)
        EXPECT_EQ(view.mayContain(Box({c.minX, c.minY, c.minZ}, {c.maxX, c.maxY, c.maxZ})), c.mayBeSeen) << c.where;
}

TEST(Frustum, IdentityIsTheUnitCube) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // With w staying 1, clip space equals world space, so the planes lie at -1 and 1 on each axis.
    const Frustum cube = Frustum::fromClipMatrix(identity);
    EXPECT_TRUE(cube.mayContain(Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})));
    // Only the corner from 0.9 to 1 overlaps, which is enough.
    EXPECT_TRUE(cube.mayContain(Box({0.9f, 0.9f, 0.9f}, {3, 3, 3})));
    EXPECT_FALSE(cube.mayContain(Box({1.1f, 0, 0}, {3, 1, 1})));
    EXPECT_FALSE(cube.mayContain(Box({0, 0, -3}, {1, 1, -1.1f})));
}

} // namespace

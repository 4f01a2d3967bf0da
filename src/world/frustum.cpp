#include "world/frustum.h"

#include <GL/gl.h>

Frustum Frustum::fromClipMatrix(const float m[16]) {
    // Row i of the matrix is (m[i], m[4 + i], m[8 + i], m[12 + i]); the planes
    // are row 3 plus or minus rows 0, 1 and 2 (left, right, bottom, top, near, far).
    Frustum f{};
    for (int p = 0; p < 6; ++p) {
        const int row = p / 2;
        const float sign = p % 2 == 0 ? 1.0f : -1.0f;
        for (int c = 0; c < 4; ++c)
            f.planes[p][c] = m[4 * c + 3] + sign * m[4 * c + row];
    }
    return f;
}

bool Frustum::mayContain(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) const {
    for (const auto& plane : planes) {
        // The corner furthest along the plane's normal.
        const float x = plane[0] >= 0 ? maxX : minX;
        const float y = plane[1] >= 0 ? maxY : minY;
        const float z = plane[2] >= 0 ? maxZ : minZ;
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < 0)
            return false;
    }
    return true;
}

Frustum currentFrustum() {
    float projection[16], modelview[16], clip[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[4 * k + row] * modelview[4 * col + k];
            clip[4 * col + row] = sum;
        }
    return Frustum::fromClipMatrix(clip);
}

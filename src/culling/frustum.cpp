#include "culling/frustum.h"

#include <cmath>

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

bool Frustum::mayContain(const Box& box) const {
    for (const auto& plane : planes) {
        // The corner furthest along the plane's normal.
        const float x = plane[0] >= 0 ? box.max.x : box.min.x;
        const float y = plane[1] >= 0 ? box.max.y : box.min.y;
        const float z = plane[2] >= 0 ? box.max.z : box.min.z;
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] < 0)
            return false;
    }
    return true;
}

bool Frustum::apex(Vector& eye) const {
    // Back to the clip matrix's rows 0, 1 and 3, whose planes all pass
    // through the eye: x, y and w of clip space vanish there.
    double rows[3][4];
    for (int c = 0; c < 4; ++c) {
        rows[0][c] = (double(planes[0][c]) - planes[1][c]) / 2;
        rows[1][c] = (double(planes[2][c]) - planes[3][c]) / 2;
        rows[2][c] = (double(planes[0][c]) + planes[1][c]) / 2;
    }
    auto det3 = [](const double a[3], const double b[3], const double c[3]) {
        return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    };
    double columns[4][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            columns[c][r] = rows[r][c];
    const double det = det3(columns[0], columns[1], columns[2]);
    double scale = 1;
    for (const auto& row : rows)
        scale *= std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    if (!(std::fabs(det) > 1e-6 * scale))
        return false;
    double minusW[3];
    for (int r = 0; r < 3; ++r)
        minusW[r] = -rows[r][3];
    // Cramer's rule, one column replaced at a time.
    eye = Vector(float(det3(minusW, columns[1], columns[2]) / det), float(det3(columns[0], minusW, columns[2]) / det),
                 float(det3(columns[0], columns[1], minusW) / det));
    return true;
}

void currentClipMatrix(float clip[16]) {
    float projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[4 * k + row] * modelview[4 * col + k];
            clip[4 * col + row] = sum;
        }
}

Frustum currentFrustum() {
    float clip[16];
    currentClipMatrix(clip);
    return Frustum::fromClipMatrix(clip);
}

// The view volume of the game's camera, built without GL for tests.
#pragma once

#include <cmath>

#include "culling/frustum.h"
#include "math/vector.h"

// The game's perspective (60 degrees, 4:3, near 0.1, far 1000) with the eye
// at `eye` looking along -z, as one column-major clip matrix.
inline void cameraClipMatrix(Vector eye, float m[16]) {
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180), nearPlane = 0.1f, farPlane = 1000;
    for (int i = 0; i < 16; ++i)
        m[i] = 0;
    m[0] = f / (4.0f / 3);
    m[5] = f;
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1;
    m[14] = 2 * farPlane * nearPlane / (nearPlane - farPlane);
    // times a translation by -eye
    for (int row = 0; row < 4; ++row)
        m[12 + row] -= m[row] * eye.x + m[4 + row] * eye.y + m[8 + row] * eye.z;
}

// The view volume of that camera.
inline Frustum cameraLookingAlongMinusZ(Vector eye = Vector(0, 0, 0)) {
    float m[16];
    cameraClipMatrix(eye, m);
    return Frustum::fromClipMatrix(m);
}

// Which boxes the camera can see: the six planes of the view volume.
#pragma once

#include "math/box.h"

struct Frustum {
    // a x + b y + c z + d >= 0 inside, for each plane
    float planes[6][4];

    // From a column-major clip matrix (projection times model-view), as GL stores it.
    static Frustum fromClipMatrix(const float m[16]);
    // False only when the box lies wholly outside one plane: a box reported
    // visible may still be off screen, never the other way round.
    bool mayContain(const Box& box) const;
    // The point where the side planes meet: the eye of a perspective camera.
    // False when they meet nowhere, as for an orthographic camera.
    bool apex(Vector& eye) const;
};

// The clip matrix (column-major) of the current GL projection and model-view matrices. Needs GL.
void currentClipMatrix(float clip[16]);
// The view volume of that matrix. Needs GL.
Frustum currentFrustum();

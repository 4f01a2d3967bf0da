// Axis-aligned boxes for the player's collisions and block placement.
#pragma once

#include "math/vector.h"

struct Box {
    Vector min, max; // not checked or sorted: callers keep min <= max

    Box() = default; // the point at the origin
    Box(Vector min_, Vector max_) : min(min_), max(max_) {}

    Box move(float dx, float dy, float dz) const {
        return {Vector(min.x + dx, min.y + dy, min.z + dz), Vector(max.x + dx, max.y + dy, max.z + dz)};
    }
    Vector center() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2}; }

    // Strict overlap: boxes that only touch do not intersect, nor does a NaN box.
    bool intersects(const Box& o) const {
        return min.x < o.max.x && max.x > o.min.x && min.y < o.max.y && max.y > o.min.y && min.z < o.max.z &&
               max.z > o.min.z;
    }

    // Both corners multiplied by s: a box in cells to one in world units, say.
    Box scaled(float s) const { return {min * s, max * s}; }
    // d further out on every side.
    Box grown(float d) const {
        return {Vector(min.x - d, min.y - d, min.z - d), Vector(max.x + d, max.y + d, max.z + d)};
    }
    // Inclusive of the surface.
    bool contains(const Vector& p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }

    // The unit cube of block cell (i, j, k).
    static Box cell(int i, int j, int k) {
        return {Vector(float(i), float(j), float(k)), Vector(float(i + 1), float(j + 1), float(k + 1))};
    }
};

/*
 * Measures and normalises vectors, wraps view angles as they are stored, and turns a stored pitch
 * and yaw into a direction.
 */
#include "math/vector.h"

#include <cmath>

float Vector::abs() const {
    const float squares = (x * x + y * y) + z * z;
    return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

Vector Vector::unit() const {
    const float length = abs();
    if (length == 0)
        return {0, 0, 0};
    return {x / length, y / length, z / length};
}

float wrapAngle(float value, float half) {
    const double shifted = value + half; // float sum, then widened
    const double h = half;
    // With half = pi, a value of 4 becomes 7.14, fmod by 6.28 leaves 0.86, and taking pi off gives
    // -2.28.
    return static_cast<float>(std::fmod(shifted, 2 * h) - h);
}

Angle::Angle(float pitch_, float yaw_) : pitch(wrapAngle(pitch_, kHalfPi)), yaw(wrapAngle(yaw_, kPi)) {}

Vector Angle::coo(float r) const {
    const double p = pitch, w = yaw, rd = r;
    return {static_cast<float>(rd * std::cos(p) * std::sin(w)), static_cast<float>(rd * std::sin(p)),
            static_cast<float>(-rd * std::cos(p) * std::cos(w))};
}

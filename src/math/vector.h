// Positions, displacements and view angles, in world units and radians.
#pragma once

struct Vector {
    float x = 0, y = 0, z = 0;

    Vector() = default;
    Vector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float abs() const;
    // Length 1, or the zero vector for a zero-length input.
    Vector unit() const;
    Vector operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector operator+(const Vector& v) const { return {x + v.x, y + v.y, z + v.z}; }
    Vector operator-(const Vector& v) const { return {x - v.x, y - v.y, z - v.z}; }
};

// Single-precision pi and its multiples, as mouse look and walking use them.
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

struct Angle {
    float pitch = 0; // 0 is level, positive looks up
    float yaw = 0;   // 0 looks along -z, positive turns toward +x

    Angle() = default;
    // Stores both angles wrapped: pitch into [-pi/2, pi/2), yaw into [-pi, pi)
    // for inputs not below those ranges (fmod keeps the sign of its input).
    Angle(float pitch, float yaw);

    // The view direction scaled to length r.
    Vector coo(float r) const;
};

// fmod(value + half, 2 * half) - half with the sum in single precision and
// the rest in double, the rounding that both Angle and mouse look rely on.
float wrapAngle(float value, float half);

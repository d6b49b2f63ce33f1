/*
 * Plain float aggregates, passed and returned by value: vector arithmetic works component by
 * component into a new value and leaves its operands unchanged.
 */
#pragma once
// Small value types shared by the engine and the scripts: vectors and colours.

#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;

    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    // Exact comparison with no tolerance, so results that differ only by rounding are unequal, and
    // a NaN component makes a vector unequal even to itself.
    friend bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    // Squares are summed before the root: (2, 3, 6) gives sqrt(4 + 9 + 36) = 7.
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static Vector3 One() { return {1, 1, 1}; }
};

// RGBA, each channel 0..1.
struct Color {
    // Defaults to opaque white; nothing here clamps a channel to the range.
    float r = 1, g = 1, b = 1, a = 1;

    friend bool operator==(Color p, Color q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    }
};

}  // namespace engine

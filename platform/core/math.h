/*
 * Supplies the vector, colour, quaternion, matrix and box arithmetic that transforms are built on,
 * plus scalar helpers in mathf. Vec3 is the common currency: quaternions rotate it, matrices map
 * it as a point or a vector, and Bounds stores a box as two of them. The types are plain values
 * with public fields and no shared state, so copies are independent and calls need no set order.
 * Degenerate input is mostly answered with a fallback value, such as a zero vector or the identity
 * rotation, instead of a division by zero. Keeping a quaternion at unit length is left to the
 * caller, and rotation and Inverse rely on it.
 */
#pragma once
// Small value types for the engine layer. Coordinates: +x right, +y up, +z
// forward, left-handed. Euler angles are in degrees and apply z first, then x, then y (see
// docs/architecture.md).

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

namespace platform {

inline constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;
// Compared with plain lengths in some places and with a squared length in ProjectOnPlane, where it
// therefore means a length of about 0.001.
inline constexpr float kEpsilon = 1e-6f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // Does not clamp t, unlike Vec3::Lerp: t = 1.5 lands half the distance beyond b.
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison per component, with no tolerance for rounding.
    constexpr bool operator==(const Vec3&) const = default;
    // Any index other than 0 or 1 selects z, so callers must keep to 0..2.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(SqrLength()); }
    // A vector of length 1e-5 or less gives zero, so the result is not guaranteed to have unit
    // length.
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-5f ? *this / l : Vec3{};
    }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of arguments sets the sign: Cross(Right(), Up()) is Forward(), and swapping them
    // gives Back().
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return a + (b - a) * t;
    }
    static Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
        Vec3 d = target - current;
        float l = d.Length();
        // Returning the target itself makes arrival exact and prevents overshoot. The second test
        // keeps the division below from a near-zero length when maxDelta is 0. From the origin
        // towards (3, 4, 0) with maxDelta 2, the length is 5 and the step ends at (1.2, 1.6, 0).
        if (l <= maxDelta || l < kEpsilon) return target;
        return current + d / l * maxDelta;
    }
    static Vec3 ClampMagnitude(Vec3 v, float maxLength) {
        float l = v.Length();
        // Only shortens: (3, 4, 0) with a limit of 2 is scaled by 2 / 5 to (1.2, 1.6, 0), while
        // shorter vectors come back unchanged. The l > 0 test prevents a division by zero if
        // maxLength is negative.
        return l > maxLength && l > 0 ? v * (maxLength / l) : v;
    }
    static Vec3 ProjectOnPlane(Vec3 v, Vec3 normal) {
        float s = normal.SqrLength();
        if (s < kEpsilon) return v;
        // Dividing by the squared length means the normal need not be unit length. For v = (1, 3,
        // 0) and normal (0, 2, 0), the factor is 6 / 4 = 1.5, which removes (0, 3, 0) and leaves
        // (1, 0, 0).
        return v - normal * (Dot(v, normal) / s);
    }
    static Vec3 Min(Vec3 a, Vec3 b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
    }
    static Vec3 Max(Vec3 a, Vec3 b) {
        return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
    }
    // Unsigned angle in degrees.
    static float Angle(Vec3 a, Vec3 b) {
        float d = std::sqrt(a.SqrLength() * b.SqrLength());
        if (d < 1e-15f) return 0;
        // Rounding can push the ratio for parallel vectors just past 1, where acos would return
        // NaN, hence the clamp.
        return std::acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
    }
};
inline constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Alpha takes part in the arithmetic too, and nothing is clamped: White() * 0.5f is also half
    // transparent.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    static Color Lerp(Color x, Color y, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return x + (y - x) * t;
    }
    // "#RRGGBB" or "#RRGGBBAA"; anything else gives white.
    static Color FromHex(const char* hex);
    // The same, but says whether the text was a colour at all, so readers can name a bad one.
    static bool ParseHex(std::string_view hex, Color& out);
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Compares components, not rotations: q and its negation turn vectors identically but are
    // unequal here.
    constexpr bool operator==(const Quat&) const = default;
    static constexpr Quat Identity() { return {0, 0, 0, 1}; }

    // The product applies q first and then this rotation, so a * b * v equals a * (b * v) for unit
    // quaternions. Swapping the factors generally gives a different rotation.
    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Rotates with two cross products instead of building a matrix; correct only for a unit
    // quaternion. For 90 degrees about y, (0, 0.707, 0, 0.707), and v = (0, 0, 1): t is (1.414, 0,
    // 0), t * w adds (1, 0, 0), the last cross product adds (0, 0, -1), and the result is (1, 0,
    // 0).
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    constexpr Quat Inverse() const { return {-x, -y, -z, w}; }  // unit quaternions only
    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        return l > kEpsilon ? Quat{x / l, y / l, z / l, w / l} : Identity();
    }
    static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    static Quat AngleAxis(float degrees, Vec3 axis);
    // Degrees; z applied first, then x, then y.
    static Quat Euler(float x, float y, float z);
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    // Degrees in [0, 360), the inverse of Euler.
    Vec3 EulerAngles() const;
    static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
    static Quat FromToRotation(Vec3 from, Vec3 to);
    static Quat Slerp(Quat a, Quat b, float t);
    static Quat Lerp(Quat a, Quat b, float t);
    static Quat RotateTowards(Quat from, Quat to, float maxDegrees);
    static float Angle(Quat a, Quat b);
    void ToAngleAxis(float& degrees, Vec3& axis) const;
};

// Column-major 4x4 matrix for transforms and the renderer.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 Identity() { return {}; }
    // Columns are contiguous, so At(0, 3) is m[12]; indices are not checked.
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;
    Vec3 MultiplyVector(Vec3 v) const;
    Mat4 Inverse() const;
    Mat4 Transposed() const;
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    // Left-handed perspective looking down +z, depth mapped to [-1, 1] for OpenGL.
    static Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Mat4 Orthographic(float left, float right, float bottom, float top, float zNear,
                             float zFar);
};

// Axis-aligned box.
struct Bounds {
    // A default box is a single point at the origin, so growing one with Encapsulate keeps the
    // origin inside. To fit a set of points, start from a box at the first point.
    Vec3 center;
    Vec3 extents;  // half the size
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    // Expects mn <= mx on each axis; a swapped pair gives a negative extent, and Contains then
    // rejects every point.
    static Bounds FromMinMax(Vec3 mn, Vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
    void Encapsulate(const Bounds& o) {
        *this = FromMinMax(Vec3::Min(Min(), o.Min()), Vec3::Max(Max(), o.Max()));
    }
    void Encapsulate(Vec3 p) { *this = FromMinMax(Vec3::Min(Min(), p), Vec3::Max(Max(), p)); }
    bool Contains(Vec3 p) const {
        Vec3 a = Min(), b = Max();
        // Points on the faces count as inside.
        return p.x >= a.x && p.y >= a.y && p.z >= a.z && p.x <= b.x && p.y <= b.y && p.z <= b.z;
    }
};

namespace mathf {
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// A range narrower than kEpsilon gives 0 instead of dividing by almost nothing. Descending ranges
// work: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75.
inline float InverseLerp(float a, float b, float v) {
    return std::abs(b - a) < kEpsilon ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger magnitude, and the 1.2e-7 floor takes over below about
    // 0.12, where a purely relative test would become too strict near zero. At 1000 the tolerance
    // is 0.001.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.2e-7f);
}
// Shortest signed difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
float PingPong(float t, float length);
}  // namespace mathf

}  // namespace platform

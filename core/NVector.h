#pragma once
// Two-, three- and four-component float vectors and the free functions the
// renderer, camera, physics and game code compute with. Plain values: no
// allocation, no hidden state, usable from any thread.

#include <cmath>

struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float inX, float inY) : x(inX), y(inY) {}

    constexpr Vec2 operator+(const Vec2& o) const { return Vec2(x + o.x, y + o.y); }
    constexpr Vec2 operator-(const Vec2& o) const { return Vec2(x - o.x, y - o.y); }
    constexpr Vec2 operator-() const { return Vec2(-x, -y); }
    constexpr Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    constexpr Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    constexpr Vec3 operator+(const Vec3& o) const { return Vec3(x + o.x, y + o.y, z + o.z); }
    constexpr Vec3 operator-(const Vec3& o) const { return Vec3(x - o.x, y - o.y, z - o.z); }
    constexpr Vec3 operator-() const { return Vec3(-x, -y, -z); }
    constexpr Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    constexpr Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
};

// Also zeroed by default, so a fresh value is never garbage.
struct Vec4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    constexpr Vec4 operator+(const Vec4& o) const { return Vec4(x + o.x, y + o.y, z + o.z, w + o.w); }
    constexpr Vec4 operator-(const Vec4& o) const { return Vec4(x - o.x, y - o.y, z - o.z, w - o.w); }
    constexpr Vec4 operator*(float s) const { return Vec4(x * s, y * s, z * s, w * s); }
    constexpr bool operator==(const Vec4&) const = default;
};

inline constexpr float Vec2Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
inline constexpr float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr float Vec4Dot(const Vec4& a, const Vec4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

inline float Vec2Length(const Vec2& v) { return std::sqrt(Vec2Dot(v, v)); }
inline float Vec3Length(const Vec3& v) { return std::sqrt(Vec3Dot(v, v)); }
inline constexpr float Vec3LengthSq(const Vec3& v) { return Vec3Dot(v, v); }

// Unit vector of v in out (out may be v). A zero, NaN or overflowing length
// gives the zero vector rather than spreading NaNs into the caller's state.
inline void Vec2Normalize(const Vec2& v, Vec2& out)
{
    const float inv = 1.0f / Vec2Length(v);
    out = std::isfinite(inv) ? v * inv : Vec2();
}

inline void Vec3Normalize(const Vec3& v, Vec3& out)
{
    const float inv = 1.0f / Vec3Length(v);
    out = std::isfinite(inv) ? v * inv : Vec3();
}

inline constexpr Vec3 Vec3Cross(const Vec3& a, const Vec3& b)
{
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline constexpr Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// b projected on the axis a; b unchanged when a has no length.
inline constexpr Vec3 Vec3Project(const Vec3& a, const Vec3& b)
{
    const float aa = Vec3Dot(a, a);
    if (aa <= 0.0f)
        return b;
    return a * (Vec3Dot(a, b) / aa);
}

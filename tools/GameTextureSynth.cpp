#include "tools/GameTextureSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
struct KindInfo
{
    const char* mName;
    int mNumbers;
    bool mMips; // seen from afar across the table, so filtered between levels
};

constexpr KindInfo kKinds[] = {
    {"grain", 4, false}, {"wood", 3, false}, {"overlay", 0, true}, {"sky", 0, false},
    {"puff", 3, false},  {"blob", 0, false}, {"ball", 3, false},   {"badge", 3, false},
    {"bars", 4, false},  {"streak", 3, false}, {"toy", 4, false},
};

const KindInfo* FindKind(const std::string& kind)
{
    for (const KindInfo& info : kKinds)
    {
        if (kind == info.mName)
            return &info;
    }
    return nullptr;
}

void Put(NSynthImage& image, int x, int y, float r, float g, float b, float a)
{
    uint8_t* pixel = &image.mPixels[(size_t(y) * size_t(image.mWidth) + size_t(x)) * 4];
    const float values[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        pixel[i] = uint8_t(std::clamp(values[i], 0.0f, 255.0f) + 0.5f);
}

float Hash(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

// Smooth value noise of period cells across the picture, tiling: 0..1.
float Noise(float u, float v, int cells)
{
    const float x = u * float(cells);
    const float y = v * float(cells);
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float fx = x - float(x0);
    const float fy = y - float(y0);
    const float sx = fx * fx * (3.0f - 2.0f * fx);
    const float sy = fy * fy * (3.0f - 2.0f * fy);
    auto at = [cells](int i, int j) { return Hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells); };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Several octaves, still tiling.
float Fractal(float u, float v)
{
    return (Noise(u, v, 4) * 0.5f + Noise(u, v, 8) * 0.3f + Noise(u, v, 32) * 0.2f);
}

float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Distance from the picture centre in units of half the smaller side.
float Radius(const NSynthImage& image, int x, int y)
{
    const float half = float(std::min(image.mWidth, image.mHeight)) * 0.5f;
    const float dx = (float(x) + 0.5f - float(image.mWidth) * 0.5f) / half;
    const float dy = (float(y) + 0.5f - float(image.mHeight) * 0.5f) / half;
    return std::sqrt(dx * dx + dy * dy);
}

template <class Shade>
void Fill(NSynthImage& image, Shade shade)
{
    for (int y = 0; y < image.mHeight; ++y)
    {
        for (int x = 0; x < image.mWidth; ++x)
        {
            float rgba[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            shade(x, y, (float(x) + 0.5f) / float(image.mWidth), (float(y) + 0.5f) / float(image.mHeight), rgba);
            Put(image, x, y, rgba[0], rgba[1], rgba[2], rgba[3]);
        }
    }
}

// The share of a texel's 8 x 8 sample points for which inside(x, y) holds,
// with x and y in texels from the picture's top-left.
template <class Inside>
float Coverage(int x, int y, Inside inside)
{
    int hits = 0;
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
            hits += inside(float(x) + (float(i) + 0.5f) / 8.0f, float(y) + (float(j) + 0.5f) / 8.0f) ? 1 : 0;
    return float(hits) / 64.0f;
}

// The table's markings seen from above, premultiplied so that filtering and
// the mip levels blend them cleanly: the colour is what a mark adds, alpha
// how much cloth shows, shaded towards the cushions. The picture spans
// kOverlayLength x kOverlayLength / 2 inches centred on the table, u falling
// as x grows and v as y grows. The head string, a faint chalk line, and its
// spot lie a quarter of the bed from the end the ball starts at, the foot
// spot as far from the other end, a third spot in the middle; the string
// stops at the cushions.
void Overlay(NSynthImage& image)
{
    const float w = float(image.mWidth);
    const float h = float(image.mHeight);
    const float spots[3] = {-25.0f, 0.0f, 25.0f};
    auto inches = [&](float px, float py, float& x, float& y) {
        x = (0.5f - px / w) * kOverlayLength;
        y = (0.5f - py / h) * kOverlayLength * 0.5f;
    };
    auto spot = [&](float px, float py) {
        float x, y;
        inches(px, py, x, y);
        for (const float at : spots)
        {
            if (std::hypot(x - at, y) < 0.5f)
                return true;
        }
        return false;
    };
    auto string = [&](float px, float py) {
        float x, y;
        inches(px, py, x, y);
        return std::fabs(x + 25.0f) < 0.1f && std::fabs(y) < 25.0f;
    };
    Fill(image, [&](int x, int y, float u, float v, float* out) {
        const float edge = std::min(std::min(u, 1.0f - u) * 2.0f, std::min(v, 1.0f - v));
        const float lit = std::clamp(0.8f + edge * 2.0f, 0.0f, 1.0f);
        const float shade = lit * lit;
        const float mark = std::max(0.9f * Coverage(x, y, spot), 0.5f * Coverage(x, y, string));
        out[0] = out[1] = out[2] = 240.0f * mark * shade;
        out[3] = 255.0f * (1.0f - mark) * shade;
    });
}

void Sky(NSynthImage& image)
{
    Fill(image, [](int, int, float u, float v, float* out) {
        // v runs from the zenith (0) through the horizon (0.5) to the nadir.
        const float clouds = Fractal(u, v) * std::clamp(1.0f - std::fabs(v - 0.35f) * 4.0f, 0.0f, 1.0f);
        if (v < 0.5f)
        {
            const float t = std::pow(v / 0.5f, 2.0f);
            out[0] = Mix(40.0f, 200.0f, t) + clouds * 40.0f;
            out[1] = Mix(95.0f, 222.0f, t) + clouds * 30.0f;
            out[2] = Mix(185.0f, 240.0f, t) + clouds * 15.0f;
        }
        else
        {
            const float t = std::clamp((v - 0.5f) * 6.0f, 0.0f, 1.0f);
            out[0] = Mix(200.0f, 110.0f, t);
            out[1] = Mix(222.0f, 135.0f, t);
            out[2] = Mix(240.0f, 120.0f, t);
        }
        out[3] = 255.0f;
    });
}
// Whether (u, v) lies within radius of (cu, cv).
bool Within(float u, float v, float cu, float cv, float radius)
{
    return std::hypot(u - cu, v - cv) < radius;
}

// A capsule toy's picture on a disc of its colour (n[1..3]) with a dark rim:
// shape 0 cherries (two fruits on green stalks), 1 a strawberry (seeds and a
// green crown), 2 a bomb (its fuse and spark), 3 a one-up (a white cross).
void Toy(NSynthImage& image, const std::vector<float>& n)
{
    const int shape = int(n[0]);
    const float colour[3] = {n[1], n[2], n[3]};
    Fill(image, [&](int x, int y, float u, float v, float* out) {
        const float r = Radius(image, x, y);
        if (r > 0.8f)
            return;
        out[3] = 255.0f;
        const float light = std::clamp(1.0f - std::hypot(u - 0.38f, v - 0.35f) * 5.0f, 0.0f, 1.0f);
        for (int i = 0; i < 3; ++i)
            out[i] = r > 0.72f ? colour[i] * 0.3f : Mix(colour[i], 255.0f, light * 0.5f);
        if (r > 0.72f)
            return;
        auto paint = [out](float red, float green, float blue) {
            out[0] = red;
            out[1] = green;
            out[2] = blue;
        };
        if (shape == 0)
        {
            // Stalks from the top, the fruits' dark edges below them.
            const bool stalk = std::fabs(u - 0.5f - (0.25f - v) * 0.6f) < 0.02f && v > 0.12f && v < 0.3f;
            const bool stalk2 = std::fabs(u - 0.5f + (0.25f - v) * 0.6f) < 0.02f && v > 0.12f && v < 0.3f;
            if (stalk || stalk2 || Within(u, v, 0.58f, 0.16f, 0.05f))
                paint(40.0f, 140.0f, 40.0f);
            else if (!Within(u, v, 0.36f, 0.5f, 0.2f) && !Within(u, v, 0.64f, 0.5f, 0.2f) && v > 0.3f)
                paint(colour[0] * 0.45f, colour[1] * 0.45f, colour[2] * 0.45f);
        }
        else if (shape == 1)
        {
            // Yellow seeds in rows, a green crown over the top.
            const float su = std::fmod(u * 8.0f + (int(v * 8.0f) % 2) * 0.5f, 1.0f);
            const float sv = std::fmod(v * 8.0f, 1.0f);
            if (v < 0.28f)
                paint(50.0f, 160.0f, 50.0f);
            else if (std::hypot(su - 0.5f, sv - 0.5f) < 0.16f)
                paint(240.0f, 215.0f, 90.0f);
        }
        else if (shape == 2)
        {
            // The fuse up to the top right, its spark at the end: the segment
            // from (0.58, 0.34) to (0.66, 0.22).
            const float t = std::clamp(((u - 0.58f) * 0.08f - (v - 0.34f) * 0.12f) / 0.0208f, 0.0f, 1.0f);
            const bool fuse = std::hypot(u - 0.58f - 0.08f * t, v - 0.34f + 0.12f * t) < 0.025f;
            if (Within(u, v, 0.67f, 0.2f, 0.06f))
                paint(255.0f, 210.0f, 60.0f);
            else if (fuse)
                paint(150.0f, 110.0f, 60.0f);
        }
        else if (shape == 3)
        {
            const bool across = std::fabs(v - 0.5f) < 0.08f && std::fabs(u - 0.5f) < 0.3f;
            const bool down = std::fabs(u - 0.5f) < 0.08f && std::fabs(v - 0.5f) < 0.3f;
            if (across || down)
                paint(250.0f, 250.0f, 250.0f);
        }
    });
}
} // namespace

int GameTextureNumbers(const std::string& kind)
{
    const KindInfo* info = FindKind(kind);
    return info ? info->mNumbers : -1;
}

bool GameTextureHasMips(const std::string& kind)
{
    const KindInfo* info = FindKind(kind);
    return info && info->mMips;
}

void SynthesizeGameTexture(const NTextureRecipe& recipe, NSynthImage& image)
{
    const std::vector<float>& n = recipe.mNumbers;
    const std::string& kind = recipe.mKind;
    if (kind == "grain")
    {
        Fill(image, [&](int, int, float u, float v, float* out) {
            const float shade = (Fractal(u, v) - 0.5f) * 2.0f * n[3];
            for (int i = 0; i < 3; ++i)
                out[i] = n[i] + shade;
            out[3] = 255.0f;
        });
    }
    else if (kind == "wood")
    {
        Fill(image, [&](int, int, float u, float v, float* out) {
            const float bands = std::sin((v + Noise(u, v, 4) * 0.15f) * 2.0f * 3.14159265f * 9.0f);
            const float shade = 0.8f + 0.12f * bands + 0.1f * Noise(u * 0.25f, v, 32);
            for (int i = 0; i < 3; ++i)
                out[i] = n[i] * shade;
            out[3] = 255.0f;
        });
    }
    else if (kind == "overlay")
        Overlay(image);
    else if (kind == "sky")
        Sky(image);
    else if (kind == "puff")
    {
        Fill(image, [&](int x, int y, float u, float v, float* out) {
            const float r = Radius(image, x, y);
            const float body = std::clamp(1.0f - r, 0.0f, 1.0f);
            const float alpha = std::clamp(body * body * (0.6f + 0.8f * Fractal(u, v)), 0.0f, 1.0f);
            for (int i = 0; i < 3; ++i)
                out[i] = n[i] * (0.8f + 0.2f * body);
            out[3] = 255.0f * alpha;
        });
    }
    else if (kind == "blob")
    {
        Fill(image, [&](int x, int y, float, float, float* out) {
            const float body = std::clamp(1.0f - Radius(image, x, y), 0.0f, 1.0f);
            out[3] = 200.0f * body * body * (3.0f - 2.0f * body);
        });
    }
    else if (kind == "ball")
    {
        Fill(image, [&](int, int, float u, float v, float* out) {
            const bool band = std::fabs(v - 0.5f) < 0.17f;
            // The number's white disc on both sides of the band.
            const float du = std::fmod(u, 0.5f) - 0.25f;
            const bool disc = std::hypot(du * 2.0f, (v - 0.5f)) < 0.1f;
            for (int i = 0; i < 3; ++i)
                out[i] = band && !disc ? n[i] : 245.0f;
            if (disc && std::hypot(du * 2.0f, v - 0.5f) > 0.085f)
                out[0] = out[1] = out[2] = 30.0f;
            out[3] = 255.0f;
        });
    }
    else if (kind == "badge")
    {
        Fill(image, [&](int x, int y, float u, float v, float* out) {
            const float r = Radius(image, x, y);
            if (r > 0.8f)
                return;
            const float light = std::clamp(1.0f - std::hypot(u - 0.38f, v - 0.35f) * 5.0f, 0.0f, 1.0f);
            for (int i = 0; i < 3; ++i)
                out[i] = r > 0.72f ? n[i] * 0.3f : Mix(n[i], 255.0f, light * 0.7f);
            out[3] = 255.0f;
        });
    }
    else if (kind == "bars")
    {
        const int count = int(n[0]);
        Fill(image, [&](int, int, float u, float v, float* out) {
            const bool body = u > 0.2f && u < 0.8f && v > 0.1f && v < 0.95f;
            const bool cap = u > 0.38f && u < 0.62f && v > 0.03f && v <= 0.1f;
            if (!body && !cap)
                return;
            out[0] = out[1] = out[2] = 50.0f;
            out[3] = 255.0f;
            // Four bars from the bottom up; the first count are lit.
            const float slot = (0.93f - v) / 0.2f;
            const int bar = int(slot);
            if (body && u > 0.27f && u < 0.73f && slot > 0.0f && slot - float(bar) > 0.15f && bar < count)
            {
                out[0] = n[1];
                out[1] = n[2];
                out[2] = n[3];
            }
        });
    }
    else if (kind == "toy")
        Toy(image, n);
    else if (kind == "streak")
    {
        Fill(image, [&](int, int, float u, float v, float* out) {
            const float streaks = 0.5f + 0.5f * Noise(u, v * 0.125f, 16);
            for (int i = 0; i < 3; ++i)
                out[i] = n[i];
            out[3] = 255.0f * streaks * streaks;
        });
    }
}

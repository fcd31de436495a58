#include "platform/render/sky_bake.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

namespace Kestrel::Engine {
namespace {

// Each face's major axis and the directions of its texture's s and t, as cube lookups read them.
constexpr float kFaces[6][3][3] = {
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
};
// Threads a bake is split over, rows dealt out in turn so that each gets its share of clouds:
// a warm launch draws the sky some 20 ms into its first frame, and six threads were not always done.
constexpr unsigned kMaxThreads = 12;

// Every argument here is well inside an int: a truncation is cheaper than std::floor.
float Floor(float x) {
    const float t = static_cast<float>(static_cast<int>(x));
    return t > x ? t - 1.0f : t;
}
float Fract(float x) { return x - Floor(x); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
float SmoothStep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Value noise from an arithmetic hash, as a GPU would compute it too (sin-based hashes lose
// their bits on GLES GPUs).
float Hash(float x, float y) {
    float qx = Fract(x * 0.1031f), qy = Fract(y * 0.1031f), qz = qx;
    const float d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
    qx += d, qy += d, qz += d;
    return Fract((qx + qy) * qz);
}
float Noise(float x, float y) {
    const float ix = Floor(x), iy = Floor(y);
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    return Mix(Mix(Hash(ix, iy), Hash(ix + 1, iy), fx), Mix(Hash(ix, iy + 1), Hash(ix + 1, iy + 1), fx), fy);
}

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }
Vec3 Lerp3(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
std::uint8_t Unorm8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void BakeRows(const SkyColours& colours, int size, unsigned first, unsigned stride, std::uint8_t* texels) {
    const float step = 2.0f / static_cast<float>(size);
    for (int f = 0; f < 6; ++f) {
        const Vec3 forward{kFaces[f][0][0], kFaces[f][0][1], kFaces[f][0][2]};
        const Vec3 right{kFaces[f][1][0], kFaces[f][1][1], kFaces[f][1][2]};
        const Vec3 up{kFaces[f][2][0], kFaces[f][2][1], kFaces[f][2][2]};
        for (int t = static_cast<int>(first); t < size; t += static_cast<int>(stride)) {
            const Vec3 row = forward + up * ((static_cast<float>(t) + 0.5f) * step - 1.0f);
            std::uint8_t* out = texels + (static_cast<std::size_t>(f) * size + t) * size * 4;
            for (int s = 0; s < size; ++s, out += 4) {
                const Vec3 c = SkyBake::Colour(colours, row + right * ((static_cast<float>(s) + 0.5f) * step - 1.0f));
                out[0] = Unorm8(c.x), out[1] = Unorm8(c.y), out[2] = Unorm8(c.z), out[3] = 255;
            }
        }
    }
}

}  // namespace

Vec3 SkyBake::Colour(const SkyColours& colours, Vec3 direction) {
    const Vec3 d = direction.Normalized();
    Vec3 c;
    if (d.y >= 0) {
        const float a = 1.0f - d.y;
        c = Lerp3(Rgb(colours.horizon), Rgb(colours.top), 1.0f - a * a * a);
    } else {
        const float a = 1.0f + d.y, a3 = a * a * a, a12 = a3 * a3 * a3 * a3;
        c = Lerp3(Rgb(colours.horizon), Rgb(colours.ground), 1.0f - a12);
    }
    const float cover = std::clamp(colours.cloud.a, 0.0f, 1.0f);
    if (cover > 0 && d.y > 0) {
        // A flat cloud deck overhead: seen toward the horizon it thins into streaks, and it
        // fades out before its cells shrink below a pixel.
        const float k = 1.5f / (d.y + 0.08f), x = d.x * k, z = d.z * k;
        const float n = (0.5f * Noise(x, z) + 0.25f * Noise(x * 2.03f + 7.1f, z * 2.03f + 7.1f) +
                         0.125f * Noise(x * 4.01f + 3.7f, z * 4.01f + 3.7f)) / 0.875f;
        const float amount = SmoothStep(1.0f - cover, 1.25f - cover, n) * SmoothStep(0.02f, 0.25f, d.y);
        c = Lerp3(c, Rgb(colours.cloud), 0.85f * amount);
    }
    return c;
}

void SkyBake::Start(const SkyColours& colours, int size) {
    Wait();
    texels_.assign(static_cast<std::size_t>(size) * size * 6 * 4, 0);
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    for (unsigned first = 0; first < threads; ++first) {
        try {
            rows_.push_back(std::async(std::launch::async, BakeRows, colours, size, first, threads, texels_.data()));
        } catch (const std::system_error&) {  // no thread to be had: this one bakes those rows
            BakeRows(colours, size, first, threads, texels_.data());
        }
    }
}

void SkyBake::Wait() {
    for (std::future<void>& rows : rows_) rows.get();
    rows_.clear();
}

std::vector<std::uint8_t> SkyBake::Take() {
    Wait();
    return std::move(texels_);
}

}  // namespace Kestrel::Engine

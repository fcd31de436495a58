// Measurements the sound tests make on rendered audio: levels, bands, pitch and tempo. Plain
// textbook signal processing, independent of the synthesis code it checks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/sample_generator.h"

namespace Kestrel::Content::SoundTest {

constexpr double kRate = Engine::kAudioSampleRate;
constexpr double kPi = 3.14159265358979;

inline double Db(double linear) { return 20.0 * std::log10(std::max(linear, 1e-12)); }

// Renders frames [first, first + count) in calls of `chunk` frames.
inline std::vector<float> Render(Engine::SampleGenerator& g, std::int64_t first, std::int64_t count, int chunk) {
    std::vector<float> out(static_cast<std::size_t>(count * g.channels()));
    for (std::int64_t f = 0; f < count; f += chunk) {
        const int n = static_cast<int>(std::min<std::int64_t>(chunk, count - f));
        g.Render(first + f, n, out.data() + f * g.channels());
    }
    return out;
}

inline std::vector<float> Mono(const std::vector<float>& interleaved, int channels) {
    if (channels == 1) return interleaved;
    std::vector<float> m(interleaved.size() / static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < m.size(); ++i) {
        double s = 0.0;
        for (int c = 0; c < channels; ++c) s += interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        m[i] = static_cast<float>(s / channels);
    }
    return m;
}

inline double Rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    if (to <= from) return 0.0;
    double s = 0.0;
    for (std::size_t i = from; i < to; ++i) s += static_cast<double>(x[i]) * x[i];
    return std::sqrt(s / static_cast<double>(to - from));
}

inline double Peak(const std::vector<float>& x) {
    double p = 0.0;
    for (float v : x) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

inline double Mean(const std::vector<float>& x, std::size_t from, std::size_t to, std::size_t stride = 1) {
    double s = 0.0;
    std::size_t n = 0;
    for (std::size_t i = from; i < to; i += stride, ++n) s += x[i];
    return n ? s / static_cast<double>(n) : 0.0;
}

// Second-order Butterworth sections (the audio cookbook's forms), run twice for 24 dB/octave.
inline std::vector<float> Band(const std::vector<float>& x, double hz, bool highPass) {
    const double w = 2.0 * kPi * hz / kRate, c = std::cos(w), alpha = std::sin(w) / (2.0 * 0.7071);
    const double b0 = highPass ? (1 + c) / 2 : (1 - c) / 2, b1 = highPass ? -(1 + c) : 1 - c, b2 = b0;
    const double a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    std::vector<float> y(x);
    for (int pass = 0; pass < 2; ++pass) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float& v : y) {
            const double in = v;
            const double out = (b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
            x2 = x1;
            x1 = in;
            y2 = y1;
            y1 = out;
            v = static_cast<float>(out);
        }
    }
    return y;
}

// The pitch between lo and hi Hz: the shortest lag whose normalised autocorrelation comes within
// 10 % of the best (every multiple of a period correlates as well as the period itself).
inline double PitchHz(const std::vector<float>& x, std::size_t from, std::size_t count, double lo, double hi) {
    const int minLag = static_cast<int>(kRate / hi), maxLag = static_cast<int>(kRate / lo);
    std::vector<double> r(static_cast<std::size_t>(maxLag + 1), -1.0);
    double best = -1.0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double s = 0.0, e0 = 0.0, e1 = 0.0;
        for (std::size_t i = from; i + static_cast<std::size_t>(lag) < from + count && i + static_cast<std::size_t>(lag) < x.size(); ++i) {
            const double a = x[i], b = x[i + static_cast<std::size_t>(lag)];
            s += a * b;
            e0 += a * a;
            e1 += b * b;
        }
        r[static_cast<std::size_t>(lag)] = s / std::sqrt(std::max(e0 * e1, 1e-30));
        best = std::max(best, r[static_cast<std::size_t>(lag)]);
    }
    for (int lag = minLag; lag <= maxLag; ++lag) {
        // The first peak that reaches 90 % of the best: walk on while the correlation still rises.
        if (r[static_cast<std::size_t>(lag)] < 0.9 * best) continue;
        while (lag < maxLag && r[static_cast<std::size_t>(lag + 1)] > r[static_cast<std::size_t>(lag)]) ++lag;
        return kRate / lag;
    }
    return 0.0;
}

// Onset strength in 5 ms hops: rises of energy above 4 kHz, where hats, snares, claps and
// shakers mark the beat and sustained bass notes and melodies do not blur it.
inline std::vector<double> Onsets(const std::vector<float>& mono) {
    constexpr int kHop = 240;
    const std::vector<float> band = Band(mono, 4000.0, true);
    std::vector<double> energy(band.size() / kHop);
    double total = 0.0;
    for (std::size_t h = 0; h < energy.size(); ++h) {
        double e = 0.0;
        for (std::size_t k = h * kHop; k < (h + 1) * kHop; ++k) e += static_cast<double>(band[k]) * band[k];
        energy[h] = e;
        total += e;
    }
    const double scale = 1e3 * static_cast<double>(energy.size()) / std::max(total, 1e-30);  // relative to the mean
    std::vector<double> onset(energy.size(), 0.0);
    for (std::size_t h = 1; h < energy.size(); ++h)
        onset[h] = std::max(0.0, std::log1p(scale * energy[h]) - std::log1p(scale * energy[h - 1]));
    return onset;
}

// How strongly the onsets keep to a grid of 8th notes at `bpm`: the onsets' autocorrelation at
// one to eight 8th notes, over the same a 32nd note either side of each. Music at that tempo
// scores well above 1 (its onsets land on the grid); at another tempo, about 1.
inline double PulseContrast(const std::vector<double>& onset, double bpm) {
    const double hop = 240.0 / kRate, eighth = 30.0 / bpm;
    auto r = [&](double seconds) {
        const auto lag = static_cast<std::size_t>(std::lround(seconds / hop));
        double s = 0.0;
        for (std::size_t i = 0; i + lag < onset.size(); ++i) s += onset[i] * onset[i + lag];
        return s;
    };
    double on = 0.0, off = 0.0;
    for (int k = 1; k <= 8; ++k) {
        on += r(k * eighth);
        off += 0.5 * (r((k - 0.25) * eighth) + r((k + 0.25) * eighth));
    }
    return on / std::max(off, 1e-30);
}

}  // namespace Kestrel::Content::SoundTest

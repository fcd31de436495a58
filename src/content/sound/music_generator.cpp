#include "content/sound/music_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "content/sound/note_renderer.h"
#include "content/sound/synth_dsp.h"

namespace Kestrel::Content::Sound {
namespace {

// Mixing runs over blocks this long, so the two sums stay in the first-level cache.
constexpr int kBlockFrames = 1024;
// The inner loops work in fixed runs of this many frames, which compilers turn into vector code
// at any optimisation level that vectorises at all; the remainder runs one frame at a time.
constexpr int kRun = 8;

void AddConstant(float* __restrict left, float* __restrict right, const std::int16_t* __restrict src, int count,
                 float gl, float gr) {
    int k = 0;
    for (; k + kRun <= count; k += kRun) {
        for (int j = 0; j < kRun; ++j) {
            const float s = static_cast<float>(src[k + j]);
            left[k + j] += gl * s;
            right[k + j] += gr * s;
        }
    }
    for (; k < count; ++k) {
        const float s = static_cast<float>(src[k]);
        left[k] += gl * s;
        right[k] += gr * s;
    }
}

// Two notes at once into the same stretch of the sums: the sums are loaded and stored once for
// both, and each sample still adds the first note, then the second, as two calls would.
void AddConstantPair(float* __restrict left, float* __restrict right, const std::int16_t* __restrict a,
                     const std::int16_t* __restrict b, int count, float al, float ar, float bl, float br) {
    int k = 0;
    for (; k + kRun <= count; k += kRun) {
        for (int j = 0; j < kRun; ++j) {
            const float sa = static_cast<float>(a[k + j]), sb = static_cast<float>(b[k + j]);
            left[k + j] = (left[k + j] + al * sa) + bl * sb;
            right[k + j] = (right[k + j] + ar * sa) + br * sb;
        }
    }
    for (; k < count; ++k) {
        const float sa = static_cast<float>(a[k]), sb = static_cast<float>(b[k]);
        left[k] = (left[k] + al * sa) + bl * sb;
        right[k] = (right[k] + ar * sa) + br * sb;
    }
}

// The early release of a note let go before its rendering's gate: gain ((fadeEnd - j) / release)^2
// at the note's own frame j = step * i of sample i, the curve the renderer bakes into a note it
// holds to the end; never below 0, for the half-rate samples just past the end of the fade.
void AddFading(float* __restrict left, float* __restrict right, const std::int16_t* __restrict src, int count,
               float gl, float gr, int firstSample, int step, int fadeEnd, float invRelease) {
    // In runs, the frames to the fade's end are a run's first less step * j: whole numbers far
    // below 2^24, so the float subtraction is exact and gives the same gains as one by one.
    float offsets[kRun];
    for (int j = 0; j < kRun; ++j) offsets[j] = static_cast<float>(step * j);
    int k = 0;
    for (; k + kRun <= count; k += kRun) {
        const float first = static_cast<float>(fadeEnd - step * (firstSample + k));
        for (int j = 0; j < kRun; ++j) {
            const float u = Positive((first - offsets[j]) * invRelease);
            const float s = static_cast<float>(src[k + j]) * (u * u);
            left[k + j] += gl * s;
            right[k + j] += gr * s;
        }
    }
    for (; k < count; ++k) {
        const float u = Positive(static_cast<float>(fadeEnd - step * (firstSample + k)) * invRelease);
        const float s = static_cast<float>(src[k]) * (u * u);
        left[k] += gl * s;
        right[k] += gr * s;
    }
}

float Peak(const float* data, int count) {
    float acc[kRun] = {};
    int k = 0;
    for (; k + kRun <= count; k += kRun)
        for (int j = 0; j < kRun; ++j) acc[j] = MaxF(acc[j], std::fabs(data[k + j]));
    float peak = 0.0f;
    for (float a : acc) peak = MaxF(peak, a);
    for (; k < count; ++k) peak = MaxF(peak, std::fabs(data[k]));
    return peak;
}

// Round to nearest through a positive offset, which conversion's truncation then floors.
void Quantise(const float* __restrict data, int count, float scale, std::int16_t* __restrict out) {
    int k = 0;
    for (; k + kRun <= count; k += kRun)
        for (int j = 0; j < kRun; ++j)
            out[k + j] = static_cast<std::int16_t>(static_cast<int>(data[k + j] * scale + 32768.5f) - 32768);
    for (; k < count; ++k) out[k] = static_cast<std::int16_t>(static_cast<int>(data[k] * scale + 32768.5f) - 32768);
}

// The limiter and the interleaving in one pass. A run of frames whose samples all lie below the
// knee passes unchanged (the limiter returns such a sample bit for bit), so only the loud runs
// pay for the curve.
void LimitInterleave(const float* __restrict left, const float* __restrict right, float* __restrict out, int count) {
    constexpr float knee = MusicGenerator::kLimiterKnee, ceiling = MusicGenerator::kLimiterCeiling;
    int k = 0;
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), kneeAt = _mm_set1_ps(knee);
    for (; k + kRun <= count; k += kRun) {
        const __m128 l0 = _mm_loadu_ps(left + k), l1 = _mm_loadu_ps(left + k + 4);
        const __m128 r0 = _mm_loadu_ps(right + k), r1 = _mm_loadu_ps(right + k + 4);
        const __m128 loud = _mm_max_ps(_mm_max_ps(_mm_and_ps(l0, magnitude), _mm_and_ps(l1, magnitude)),
                                       _mm_max_ps(_mm_and_ps(r0, magnitude), _mm_and_ps(r1, magnitude)));
        float* o = out + 2 * k;
        if (_mm_movemask_ps(_mm_cmplt_ps(loud, kneeAt)) == 0xF) {  // a NaN comes out a NaN either way
            _mm_storeu_ps(o, _mm_unpacklo_ps(l0, r0));
            _mm_storeu_ps(o + 4, _mm_unpackhi_ps(l0, r0));
            _mm_storeu_ps(o + 8, _mm_unpacklo_ps(l1, r1));
            _mm_storeu_ps(o + 12, _mm_unpackhi_ps(l1, r1));
        } else {
            for (int j = 0; j < kRun; ++j) {
                o[2 * j] = SoftLimit(left[k + j], knee, ceiling);
                o[2 * j + 1] = SoftLimit(right[k + j], knee, ceiling);
            }
        }
    }
#else
    for (; k + kRun <= count; k += kRun) {
        float loud = 0.0f;
        for (int j = 0; j < kRun; ++j) loud = MaxF(loud, MaxF(std::fabs(left[k + j]), std::fabs(right[k + j])));
        float* o = out + 2 * k;
        if (loud < knee) {
            for (int j = 0; j < kRun; ++j) {
                o[2 * j] = left[k + j];
                o[2 * j + 1] = right[k + j];
            }
        } else {
            for (int j = 0; j < kRun; ++j) {
                o[2 * j] = SoftLimit(left[k + j], knee, ceiling);
                o[2 * j + 1] = SoftLimit(right[k + j], knee, ceiling);
            }
        }
    }
#endif
    for (; k < count; ++k) {
        out[2 * k] = SoftLimit(left[k], knee, ceiling);
        out[2 * k + 1] = SoftLimit(right[k], knee, ceiling);
    }
}

// Adds the half-rate sum to the full-rate one: frame j takes the mean of the half-rate samples at
// frames j and j + 1 rounded down to even, which is the sample itself on an even frame (exactly).
// half[0] is the sample of frame first rounded down to even.
void AddHalfRateSum(float* __restrict full, const float* __restrict half, std::int64_t first, int count) {
    const int odd = static_cast<int>(first & 1);
    auto one = [&](int k) {
        const int j = k + odd;
        full[k] += 0.5f * (half[j >> 1] + half[(j + 1) >> 1]);
    };
    int k = 0;
    if (odd && count > 0) one(k++);
    // From here k + odd is even: runs of eight frames read five samples. An even frame's mean of
    // one sample with itself is that sample exactly, so it is added as it is.
#if defined(__SSE2__)
    const __m128 halfOf = _mm_set1_ps(0.5f);
    for (; k + kRun <= count; k += kRun) {
        const float* e = half + ((k + odd) >> 1);
        const __m128 at = _mm_loadu_ps(e), next = _mm_loadu_ps(e + 1);
        const __m128 mid = _mm_mul_ps(halfOf, _mm_add_ps(at, next));
        _mm_storeu_ps(full + k, _mm_add_ps(_mm_loadu_ps(full + k), _mm_unpacklo_ps(at, mid)));
        _mm_storeu_ps(full + k + 4, _mm_add_ps(_mm_loadu_ps(full + k + 4), _mm_unpackhi_ps(at, mid)));
    }
#else
    for (; k + kRun <= count; k += kRun) {
        const float* e = half + ((k + odd) >> 1);
        for (int j = 0; j < kRun; ++j) full[k + j] += 0.5f * (e[j >> 1] + e[(j + 1) >> 1]);
    }
#endif
    for (; k < count; ++k) one(k);
}

}  // namespace

MusicGenerator::MusicGenerator(Score score) : score_(std::move(score)), buffers_(score_.keys.size()) {
    left_.resize(kBlockFrames);
    right_.resize(kBlockFrames);
    halfLeft_.resize(kBlockFrames / 2 + 2);
    halfRight_.resize(kBlockFrames / 2 + 2);
}

void MusicGenerator::Seek(std::int64_t frame) {
    active_.clear();
    const auto& ev = score_.events;
    auto byStart = [](const NoteEvent& e, std::int64_t f) { return e.start < f; };
    const auto lo = std::lower_bound(ev.begin(), ev.end(), frame - score_.longestEventFrames, byStart);
    const auto hi = std::lower_bound(lo, ev.end(), frame, byStart);
    for (auto it = lo; it != hi; ++it)
        if (it->start + it->frames > frame) active_.push_back(static_cast<std::size_t>(it - ev.begin()));
    next_ = static_cast<std::size_t>(hi - ev.begin());
    warm_ = next_;
}

const MusicGenerator::NoteBuffer& MusicGenerator::Buffer(int keyIndex) {
    NoteBuffer& b = buffers_[static_cast<std::size_t>(keyIndex)];
    if (b.ready) return b;
    const NoteKey& key = score_.keys[static_cast<std::size_t>(keyIndex)];
    const Patch& patch = score_.patches[static_cast<std::size_t>(key.patch)];
    std::vector<float>& note = scratch_;
    RenderNote(patch, key.pitch, key.layer, key.gateFrames, HashSeed(score_.seed, static_cast<std::uint64_t>(keyIndex)), note);
    const float peak = Peak(note.data(), static_cast<int>(note.size()));
    b.scale = peak / 32767.0f;
    b.pcm.resize(note.size());
    Quantise(note.data(), static_cast<int>(note.size()), peak > 0.0f ? 32767.0f / peak : 0.0f, b.pcm.data());
    b.ready = true;
    noteBytes_ += b.pcm.size() * sizeof(std::int16_t);
    ++renderedNotes_;
    return b;
}

void MusicGenerator::MixBlock(std::int64_t first, int count) {
    // Full-rate notes add into left_ and right_ frame by frame; half-rate notes add into halfLeft_
    // and halfRight_, one sample per even frame from first rounded down to even through the even
    // frame after the block's last, and are interpolated into the full sums once at the end.
    const std::int64_t last = first + count;
    const std::int64_t halfFirst = first >> 1;
    const std::int64_t halfLast = ((last - 1) >> 1) + 2;
    const int halfCount = static_cast<int>(halfLast - halfFirst);
    std::fill_n(left_.data(), count, 0.0f);
    std::fill_n(right_.data(), count, 0.0f);
    std::fill_n(halfLeft_.data(), halfCount, 0.0f);
    std::fill_n(halfRight_.data(), halfCount, 0.0f);
    // A note held at its gain waits for the next of its rate: when that one adds the same stretch
    // at a gain too, the two go in one pass. Anything else into the same sums sends the waiting
    // one in first, so every sample still adds its notes in event order.
    struct Waiting {
        float *l = nullptr, *r = nullptr;
        const std::int16_t* src = nullptr;
        int count = 0;
        float gl = 0, gr = 0;
    } waiting[2];  // full rate, half rate
    auto flush = [](Waiting& w) {
        if (w.count > 0) AddConstant(w.l, w.r, w.src, w.count, w.gl, w.gr);
        w.count = 0;
    };
    auto add = [&](Waiting& w, float* l, float* r, const std::int16_t* src, int n, float gl, float gr) {
        if (n <= 0) return;
        if (w.count == n && w.l == l) {
            AddConstantPair(l, r, w.src, src, n, w.gl, w.gr, gl, gr);
            w.count = 0;
            return;
        }
        flush(w);
        w = {l, r, src, n, gl, gr};
    };
    for (std::size_t index : active_) {
        const NoteEvent& e = score_.events[index];
        // In samples of the note's own buffer: the first and the end it adds here, and where it
        // lands in the sums.
        std::int64_t from, to;
        float *l, *r;
        int step;
        if (e.halfRate) {
            const std::int64_t s0 = e.start >> 1;
            from = std::max(s0, halfFirst) - s0;
            to = std::min(s0 + (e.frames >> 1), halfLast) - s0;
            l = halfLeft_.data() + (s0 + from - halfFirst);
            r = halfRight_.data() + (s0 + from - halfFirst);
            step = 2;
        } else {
            from = std::max(e.start, first) - e.start;
            to = std::min(e.start + e.frames, last) - e.start;
            l = left_.data() + (e.start + from - first);
            r = right_.data() + (e.start + from - first);
            step = 1;
        }
        if (from >= to) continue;
        const NoteBuffer& b = Buffer(e.key);
        const float gl = e.gainL * b.scale, gr = e.gainR * b.scale;
        const std::int16_t* src = b.pcm.data() + from;
        const int f = static_cast<int>(from), t = static_cast<int>(to);
        Waiting& w = waiting[e.halfRate ? 1 : 0];
        if (!e.earlyRelease()) {
            add(w, l, r, src, t - f, gl, gr);
            continue;
        }
        // Samples before the gate are held; from the gate on they fade.
        const int held = std::clamp((e.gateFrames + step - 1) / step, f, t);
        add(w, l, r, src, held - f, gl, gr);
        flush(w);
        const NoteKey& key = score_.keys[static_cast<std::size_t>(e.key)];
        AddFading(l + (held - f), r + (held - f), src + (held - f), t - held, gl, gr, held, step, e.fadeEnd,
                  1.0f / static_cast<float>(std::max(1, key.releaseFrames)));
    }
    flush(waiting[0]);
    flush(waiting[1]);
    AddHalfRateSum(left_.data(), halfLeft_.data(), first, count);
    AddHalfRateSum(right_.data(), halfRight_.data(), first, count);
}

void MusicGenerator::WarmAhead(std::int64_t from) {
    const auto& ev = score_.events;
    int budget = kWarmFramesPerCall;
    warm_ = std::max(warm_, next_);
    while (warm_ < ev.size() && ev[warm_].start < from + kWarmAheadFrames && budget > 0) {
        const int key = ev[warm_].key;
        if (!buffers_[static_cast<std::size_t>(key)].ready) budget -= static_cast<int>(Buffer(key).pcm.size());
        ++warm_;
    }
}

void MusicGenerator::Render(std::int64_t first, int count, float* out) {
    if (count <= 0) return;
    const std::int64_t lo = std::clamp<std::int64_t>(first, 0, score_.lengthFrames);
    const std::int64_t hi = std::clamp<std::int64_t>(first + count, 0, score_.lengthFrames);
    if (lo > first || hi < first + count) std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(count));
    if (lo >= hi) return;
    if (lo != cursor_) Seek(lo);

    const auto& ev = score_.events;
    // Up to and including frame hi: a half-rate note starting there already adds to the frame
    // before it, which is interpolated toward its first sample.
    while (next_ < ev.size() && ev[next_].start <= hi) active_.push_back(next_++);
    for (std::int64_t b0 = lo; b0 < hi; b0 += kBlockFrames) {
        const int n = static_cast<int>(std::min<std::int64_t>(kBlockFrames, hi - b0));
        MixBlock(b0, n);
        LimitInterleave(left_.data(), right_.data(), out + 2 * (b0 - first), n);
    }
    std::erase_if(active_, [&](std::size_t i) { return ev[i].start + ev[i].frames <= hi; });
    cursor_ = hi;
    WarmAhead(hi);
}

}  // namespace Kestrel::Content::Sound

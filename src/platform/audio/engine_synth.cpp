#include "platform/audio/engine_synth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kestrel::Engine {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kTurn = 4294967296.0;  // one turn of a 32-bit phase

// Time constants of the input smoothing, in seconds. Fast enough that a shift is a crisp drop of
// the note, slow enough that the drivetrain's step-per-physics-tick becomes a glide.
constexpr float kRpmTau = 0.03f, kLoadTau = 0.05f, kSpeedTau = 0.15f, kReverseTau = 0.1f;
constexpr float kDistanceTau = 0.2f, kLimiterTau = 0.015f;
// Octave k of the tables serves cycle rates up to kOctaveHz * 2^k with kTopHarmonics >> k
// harmonics: at most 12.8 kHz, well below Nyquist with room for the cross-fade.
constexpr float kOctaveHz = 25.0f;
constexpr int kTopHarmonics = 512;
// Pulse sharpness: the spectrum falls past this many firing harmonics (full throttle, closed).
constexpr double kSharpPulses = 4.0, kSoftPulses = 1.5;
// Shares of the mix, before `level`. Measured so that full throttle at the limit peaks at `level`.
constexpr float kPulseShare = 0.65f, kNoiseShare = 0.22f, kWindShare = 0.3f, kWhineShare = 0.07f;
constexpr float kBodyGain = 1.1f, kPipeGain = 0.7f;
constexpr float kWindCoefficient = 0.0995f;  // one-pole at 800 Hz: the roar of air and tyres
// At the limiter a cut takes this much of the pulses and this much of the revs.
constexpr float kCutDepth = 0.9f, kCutDip = 0.05f;
constexpr float kAntiDenormal = 1e-20f;
// Combustion varies from one firing to the next: each pulse is this much louder or softer at
// random, the change spread over a sub-block, so it roughens the note without clicking.
constexpr float kFiringVariation = 0.18f;

float Follow(float current, float target, float tau) {
    const float a = 1.0f - std::exp(-static_cast<float>(EngineSynth::kSubBlock) / (tau * kAudioSampleRate));
    return current + a * (target - current);
}

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// In-place radix-2 FFT (inverse when `inverse`), size a power of two.
void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = (inverse ? kTwoPi : -kTwoPi) / static_cast<double>(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1, 0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

std::uint32_t NextRandom(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Where the octave `octave` fades toward the next, by cycle rate: 0 below 80 % of its top, 1 at 98 %.
float OctaveMix(float cycleHz, int octave, int octaves) {
    if (octave + 1 >= octaves) return 0.0f;
    const float top = kOctaveHz * static_cast<float>(1 << octave);
    return SmoothStep(0.8f * top, 0.98f * top, cycleHz);
}

int OctaveFor(float cycleHz, int octaves) {
    int octave = 0;
    while (octave + 1 < octaves && cycleHz > kOctaveHz * static_cast<float>(1 << octave)) ++octave;
    return octave;
}

}  // namespace

const EngineSynth::NoiseTables& EngineSynth::Noise() {
    // Made once for every engine of the process. Each noise is the sum of two stretches of
    // different lengths (one a prime), so the sum repeats only after hours.
    static const NoiseTables tables = [] {
        NoiseTables t;
        std::uint32_t random = 0x9E3779B9u;
        Biquad hiss;
        hiss.BandPass(2500.0f, 0.7f);  // intake and exhaust hiss
        auto fill = [&](std::vector<float>& hissOut, std::vector<float>& roarOut, std::size_t length) {
            hissOut.resize(length);
            roarOut.resize(length);
            float s1 = 0, s2 = 0, roar = 0;
            constexpr float kHalf = 0.7071f / 2147483648.0f;  // two tables summed: each at 1/sqrt(2)
            for (std::size_t i = 0; i < length + 4096; ++i) {  // the first 4096 let the filters settle
                const float white = static_cast<float>(static_cast<std::int32_t>(NextRandom(random))) * kHalf;
                const float h = hiss.Run(white, s1, s2);
                roar += kWindCoefficient * (white - roar);  // air and tyres, below 800 Hz
                if (i >= 4096) hissOut[i - 4096] = h, roarOut[i - 4096] = roar;
            }
        };
        fill(t.hissA, t.roarA, NoiseTables::kLengthA);
        fill(t.hissB, t.roarB, NoiseTables::kLengthB);
        for (std::vector<float>* v : {&t.hissA, &t.hissB, &t.roarA, &t.roarB})
            v->insert(v->end(), v->begin(), v->begin() + kSubBlock);
        return t;
    }();
    return tables;
}

void EngineSynth::Biquad::BandPass(float hz, float q, float gain) {
    // RBJ band-pass, `gain` at the centre.
    const double w = kTwoPi * hz / kAudioSampleRate, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
    b0 = static_cast<float>(gain * alpha / a0);
    b2 = -b0;
    a1 = static_cast<float>(-2 * std::cos(w) / a0);
    a2 = static_cast<float>((1 - alpha) / a0);
}

void EngineSynth::Resonance::Build(const Biquad& body, const Biquad& pipe) {
    // Each column is four samples of the band-passes from one unit state or one unit input.
    auto run = [&](const double (&s0)[4], const double (&x)[4], double (&y)[4], double (&s)[4]) {
        std::copy(std::begin(s0), std::end(s0), s);
        for (int k = 0; k < 4; ++k) {
            const double yb = body.b0 * x[k] + s[0], yp = pipe.b0 * x[k] + s[2];
            s[0] = -body.a1 * yb + s[1];
            s[1] = body.b2 * x[k] - body.a2 * yb;
            s[2] = -pipe.a1 * yp + s[3];
            s[3] = pipe.b2 * x[k] - pipe.a2 * yp;
            y[k] = x[k] + yb + yp;
        }
    };
    for (int j = 0; j < 4; ++j) {
        double unit[4] = {}, none[4] = {}, y[4], s[4];
        unit[j] = 1;
        run(unit, none, y, s);
        for (int k = 0; k < 4; ++k) out[j][k] = static_cast<float>(y[k]), next[j][k] = static_cast<float>(s[k]);
        run(none, unit, y, s);
        for (int k = 0; k < 4; ++k) in[j][k] = static_cast<float>(y[k]), carry[j][k] = static_cast<float>(s[k]);
    }
}

EngineSynth::EngineSynth(const EngineSynthSettings& settings) : settings_(settings) {
    settings_.cylinders = std::clamp(settings_.cylinders, 1, 16);
    settings_.irregularity = std::clamp(settings_.irregularity, 0.0f, 1.0f);
    noiseState_ = settings_.seed * 2654435761u + 12345u;
    if (noiseState_ == 0) noiseState_ = 1;
    BuildTables(settings_);
    body_.BandPass(settings_.bodyHz, 1.2f, kBodyGain);
    pipe_.BandPass(settings_.pipeHz, 2.0f, kPipeGain);
    resonance_.Build(body_, pipe_);
    noise_ = &Noise();
    noiseA_ = noiseState_ % NoiseTables::kLengthA;
    noiseB_ = (noiseState_ / 7) % NoiseTables::kLengthB;
    sine_.resize(1025);
    for (int i = 0; i <= 1024; ++i) sine_[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / 1024));
}

void EngineSynth::BuildTables(const EngineSynthSettings& s) {
    // One cycle (two revolutions) holds a pulse per cylinder at (i + jitter_i) / n with strength
    // 1 + spread_i. Its k-th harmonic is P(k) * sum_i strength_i * e^(-2 pi i k time_i), where P
    // is the pulse's spectrum: flat to `sharpness` firing harmonics, then falling 12 dB per
    // octave, and tilted by 3 dB per octave past the firing rate so that the note (the firing
    // rate) leads its overtones. Harmonics below the firing rate come only from the jitter.
    const int n = s.cylinders;
    std::uint32_t random = s.seed * 747796405u + 2891336453u;
    if (random == 0) random = 1;
    std::vector<double> when(static_cast<std::size_t>(n)), strength(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double u = NextRandom(random) / kTurn - 0.5, v = NextRandom(random) / kTurn - 0.5;
        when[static_cast<std::size_t>(i)] = (i + 0.12 * s.irregularity * u) / n;
        strength[static_cast<std::size_t>(i)] = 1 + 0.6 * s.irregularity * v;
    }
    std::vector<std::complex<double>> spectrum(kTableSize);
    tables_.assign(kOctaves, {});
    double norm[2] = {1, 1};
    for (int variant = 0; variant < 2; ++variant) {
        const double sharpness = variant == 1 ? kSharpPulses : kSoftPulses;
        for (int octave = 0; octave < kOctaves; ++octave) {
            const int harmonics = kTopHarmonics >> octave;
            std::fill(spectrum.begin(), spectrum.end(), std::complex<double>());
            for (int k = 1; k <= harmonics && k < kTableSize / 2; ++k) {
                std::complex<double> sum;
                for (int i = 0; i < n; ++i)
                    sum += strength[static_cast<std::size_t>(i)] * std::polar(1.0, -kTwoPi * k * when[static_cast<std::size_t>(i)]);
                const double order = static_cast<double>(k) / n;  // in firing harmonics
                const double pulse = 1 / (1 + (order / sharpness) * (order / sharpness));
                const double tilt = order > 1 ? 1 / std::sqrt(order) : 1;
                spectrum[static_cast<std::size_t>(k)] = pulse * tilt * sum;
            }
            Fft(spectrum, true);
            std::vector<float>& table = tables_[static_cast<std::size_t>(octave)];
            table.resize(2 * (kTableSize + 1));
            double peak = 0;
            for (int j = 0; j < kTableSize; ++j) peak = std::max(peak, std::fabs(2 * spectrum[static_cast<std::size_t>(j)].real()));
            // Every octave of a variant shares the scale of its first, so crossing one keeps the level.
            if (octave == 0 && peak > 0) norm[variant] = 1 / peak;
            for (int j = 0; j < kTableSize; ++j)
                table[static_cast<std::size_t>(2 * j + variant)] =
                    static_cast<float>(static_cast<float>(2 * spectrum[static_cast<std::size_t>(j)].real()) * norm[variant]);
            table[static_cast<std::size_t>(2 * kTableSize + variant)] = table[static_cast<std::size_t>(variant)];
        }
    }
}

void EngineSynth::SetInputs(const EngineSynthInputs& in) {
    auto sane = [](float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; };
    targets_.engineSpeedLimit = sane(in.engineSpeedLimit, 500, 30000, targets_.engineSpeedLimit);
    targets_.topSpeedKph = sane(in.topSpeedKph, 10, 1000, targets_.topSpeedKph);
    targets_.engineSpeed = sane(in.engineSpeed, 0, 30000, targets_.engineSpeed);
    targets_.roadSpeedKph = sane(std::fabs(in.roadSpeedKph), 0, 1000, targets_.roadSpeedKph);
    targets_.load = sane(in.load, 0, 1, targets_.load);
    targets_.reversing = in.reversing;
    targets_.listenerDistance = sane(in.listenerDistance, 0, 1e5f, targets_.listenerDistance);
}

void EngineSynth::Smooth() {
    const bool limiting = targets_.engineSpeed >= targets_.engineSpeedLimit - settings_.limiterBand && targets_.load > 0.2f;
    if (first_) {
        rpm_ = targets_.engineSpeed;
        load_ = targets_.load;
        speed_ = targets_.roadSpeedKph;
        reverse_ = targets_.reversing ? 1.0f : 0.0f;
        distance_ = targets_.listenerDistance;
        limiter_ = limiting ? 1.0f : 0.0f;
        return;
    }
    rpm_ = Follow(rpm_, targets_.engineSpeed, kRpmTau);
    load_ = Follow(load_, targets_.load, kLoadTau);
    speed_ = Follow(speed_, targets_.roadSpeedKph, kSpeedTau);
    reverse_ = Follow(reverse_, targets_.reversing ? 1.0f : 0.0f, kReverseTau);
    distance_ = Follow(distance_, targets_.listenerDistance, kDistanceTau);
    limiter_ = Follow(limiter_, limiting ? 1.0f : 0.0f, kLimiterTau);
}

EngineSynth::Frame EngineSynth::Derive() {
    // The limiter's cut: a trapezoid at limiterRate, open half the time, with 7 ms edges.
    limitPhase_ += settings_.limiterRate * kSubBlock / kAudioSampleRate;
    limitPhase_ -= std::floor(limitPhase_);
    const float triangle = 1 - std::fabs(2 * limitPhase_ - 1);
    const float cut = limiter_ * std::clamp((triangle - 0.35f) * 4, 0.0f, 1.0f);

    const float limit = targets_.engineSpeedLimit;
    const float revs = std::clamp(rpm_ / limit, 0.0f, 1.2f);
    const float running = SmoothStep(100, 400, rpm_);  // a stalled engine falls silent
    const float level = settings_.level;
    Frame f;
    const float cycleHz = rpm_ / 120 * (1 - kCutDip * cut);
    f.increment = static_cast<double>(cycleHz) / kAudioSampleRate * kTurn;
    f.load = std::sqrt(load_);  // even a light foot brightens the note
    f.cycleHz = cycleHz;
    // Which cylinder fires now: each new one draws its strength.
    const auto firing = static_cast<std::uint32_t>((static_cast<std::uint64_t>(phase_) * static_cast<std::uint64_t>(settings_.cylinders)) >> 32);
    if (firing != firing_) {
        firing_ = firing;
        firingGain_ = 1 + kFiringVariation * (static_cast<float>(NextRandom(noiseState_)) / static_cast<float>(kTurn) * 2 - 1);
    }
    f.pulses = firingGain_ * level * kPulseShare * (0.25f + 0.75f * load_) * (0.55f + 0.45f * revs) * running * (1 - kCutDepth * cut);
    f.noise = level * kNoiseShare * (0.15f + 0.85f * load_) * (0.3f + 0.7f * revs) * running * (1 - 0.5f * cut);
    const float v = std::min(speed_ / targets_.topSpeedKph, 1.5f);
    f.wind = level * kWindShare * v * v;
    f.whine = level * kWhineShare * reverse_ * std::clamp(0.2f + speed_ / 25, 0.0f, 1.0f);
    f.whineStep = rpm_ / 60 * settings_.reverseTeeth / kAudioSampleRate;
    const float cutoff = (1800 + 7000 * load_) / (1 + distance_ / 25);
    f.lowpass = 1 - std::exp(static_cast<float>(-kTwoPi) * cutoff / kAudioSampleRate);
    return f;
}

void EngineSynth::Render(std::int64_t /*first*/, int count, float* out) {
    while (count > 0) {
        Smooth();
        const Frame next = Derive();
        if (first_) {
            last_ = next;
            first_ = false;
        }
        const int n = std::min(count, kSubBlock);
        RenderSubBlock(last_, next, n, out);
        last_ = next;
        out += n;
        count -= n;
    }
}

namespace {

constexpr int kLanes = 4;
constexpr int kFractionBits = 32 - 12;  // of a table phase, below its row
constexpr float kFraction = 1.0f / (1 << kFractionBits);

#if defined(__SSE2__)
template <int j> inline __m128 Broadcast(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(j, j, j, j)); }
// Lane j takes lane j - k, the first k lanes 0.
template <int k> inline __m128 Later(__m128 v) { return _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4 * k)); }

// The pulse of four samples from their phases: each from the two rows of `table` (soft and sharp
// interleaved) around it, soft and sharp blended by the load.
inline __m128 Pulses(const float* table, __m128i phases, __m128 load) {
    // Twice the row: where its pair of floats starts.
    const __m128i at = _mm_and_si128(_mm_srli_epi32(phases, kFractionBits - 1), _mm_set1_epi32(~1));
    const __m128 frac = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(phases, _mm_set1_epi32((1 << kFractionBits) - 1))), _mm_set1_ps(kFraction));
    auto row = [&](__m128i v) { return _mm_loadu_ps(table + static_cast<std::uint32_t>(_mm_cvtsi128_si32(v))); };
    __m128 r0 = row(at), r1 = row(_mm_shuffle_epi32(at, 1)), r2 = row(_mm_shuffle_epi32(at, 2)), r3 = row(_mm_shuffle_epi32(at, 3));
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);  // soft here, sharp here, soft next, sharp next
    const __m128 soft = _mm_add_ps(r0, _mm_mul_ps(frac, _mm_sub_ps(r2, r0)));
    const __m128 sharp = _mm_add_ps(r1, _mm_mul_ps(frac, _mm_sub_ps(r3, r1)));
    return _mm_add_ps(soft, _mm_mul_ps(load, _mm_sub_ps(sharp, soft)));
}
#endif

}  // namespace

void EngineSynth::RenderSubBlock(const Frame& from, const Frame& to, int n, float* out) {
    // Octaves by the higher of the two rates, so that nothing in the block can alias.
    const int octave = OctaveFor(std::max(from.cycleHz, to.cycleHz), kOctaves);
    const float mix0 = OctaveMix(from.cycleHz, octave, kOctaves), mix1 = OctaveMix(to.cycleHz, octave, kOctaves);
    const float* table = tables_[static_cast<std::size_t>(octave)].data();
    const float* tableUp = tables_[static_cast<std::size_t>(std::min(octave + 1, kOctaves - 1))].data();
    const bool blend = mix0 > 0 || mix1 > 0;
    const bool whining = from.whine > 0 || to.whine > 0;

    // Every control moves linearly across the sub-block: sample i takes from + i * (to - from) / n.
    const float step = 1.0f / static_cast<float>(n);
    const float dLoad = (to.load - from.load) * step, dMix = (mix1 - mix0) * step, dPulses = (to.pulses - from.pulses) * step;
    const float dNoise = (to.noise - from.noise) * step, dWind = (to.wind - from.wind) * step;
    const float dWhine = (to.whine - from.whine) * step, dLowpass = (to.lowpass - from.lowpass) * step;
    const auto whineIncrement = static_cast<std::uint32_t>(static_cast<double>(to.whineStep) * kTurn);
    static_assert(kFractionBits == 32 - kTableBits);

    // Stage 1, the phases: the one chain of the oscillator, run on to a whole four.
    const int lanes = (n + kLanes - 1) / kLanes * kLanes;
    alignas(16) std::uint32_t phases[kSubBlock];
    {
        std::uint32_t phase = phase_;
        double increment = from.increment;
        const double dIncrement = (to.increment - from.increment) / n;
        auto next = [&] {
            phase += static_cast<std::uint32_t>(increment);
            increment += dIncrement;
            return phase;
        };
        static_assert(kLanes == 4);
        for (int i = 0; i < lanes; i += kLanes) {  // by hand: the compiler keeps a loop of one
            phases[i] = next();
            phases[i + 1] = next();
            phases[i + 2] = next();
            phases[i + 3] = next();
        }
        phase_ = phases[n - 1];
    }

    // Stage 2, four samples at a time: the pulses and their body's resonances, the hiss they
    // shape, the distance's brightness and the road's roar, each at its level. The noise
    // tables' guards let a sub-block read straight on.
    const NoiseTables& noiseTables = *noise_;
    const float* hissA = noiseTables.hissA.data() + noiseA_;
    const float* hissB = noiseTables.hissB.data() + noiseB_;
    const float* roarA = noiseTables.roarA.data() + noiseA_;
    const float* roarB = noiseTables.roarB.data() + noiseB_;
    const int whole = n / kLanes * kLanes;  // samples the resonance takes four at a time
#if defined(__SSE2__)
    {
        const Resonance& r = resonance_;
        __m128 state = _mm_setr_ps(body_.z1, body_.z2, pipe_.z1, pipe_.z2);
        const __m128 ramp = _mm_setr_ps(0, 1, 2, 3), four = _mm_set1_ps(4);
        __m128 index = ramp;
        const __m128 load0 = _mm_set1_ps(from.load), loadStep = _mm_set1_ps(dLoad);
        const __m128 mixFrom = _mm_set1_ps(mix0), mixStep = _mm_set1_ps(dMix);
        const __m128 pulses0 = _mm_set1_ps(from.pulses), pulsesStep = _mm_set1_ps(dPulses);
        const __m128 noise0 = _mm_set1_ps(from.noise), noiseStep = _mm_set1_ps(dNoise);
        const __m128 wind0 = _mm_set1_ps(from.wind), windStep = _mm_set1_ps(dWind);
        const __m128 floor = _mm_set1_ps(0.35f), shaped = _mm_set1_ps(0.65f), zero = _mm_setzero_ps();
        const __m128 antiDenormal = _mm_set1_ps(kAntiDenormal);
        __m128 lowpassed = _mm_set1_ps(lowpassState_);
        for (int i = 0; i < lanes; i += kLanes) {
            const __m128i ph = _mm_load_si128(reinterpret_cast<const __m128i*>(phases + i));
            const __m128 load = _mm_add_ps(load0, _mm_mul_ps(index, loadStep));
            __m128 h = Pulses(table, ph, load);
            if (blend) {
                const __m128 mix = _mm_add_ps(mixFrom, _mm_mul_ps(index, mixStep));
                h = _mm_add_ps(h, _mm_mul_ps(mix, _mm_sub_ps(Pulses(tableUp, ph, load), h)));
            }
            __m128 resonant;
            if (i < whole) {
                const __m128 x0 = Broadcast<0>(h), x1 = Broadcast<1>(h), x2 = Broadcast<2>(h), x3 = Broadcast<3>(h);
                const __m128 s0 = Broadcast<0>(state), s1 = Broadcast<1>(state), s2 = Broadcast<2>(state), s3 = Broadcast<3>(state);
                auto apply = [&](const float (&ofState)[4][4], const float (&ofInput)[4][4]) {
                    const __m128 a = _mm_add_ps(_mm_mul_ps(s0, _mm_load_ps(ofState[0])), _mm_mul_ps(s1, _mm_load_ps(ofState[1])));
                    const __m128 b = _mm_add_ps(_mm_mul_ps(s2, _mm_load_ps(ofState[2])), _mm_mul_ps(s3, _mm_load_ps(ofState[3])));
                    const __m128 c = _mm_add_ps(_mm_mul_ps(x0, _mm_load_ps(ofInput[0])), _mm_mul_ps(x1, _mm_load_ps(ofInput[1])));
                    const __m128 d = _mm_add_ps(_mm_mul_ps(x2, _mm_load_ps(ofInput[2])), _mm_mul_ps(x3, _mm_load_ps(ofInput[3])));
                    return _mm_add_ps(_mm_add_ps(a, b), _mm_add_ps(c, d));
                };
                resonant = apply(r.out, r.in);
                state = apply(r.next, r.carry);
            } else {
                // The last few samples of a short sub-block, one by one.
                alignas(16) float x[kLanes], y[kLanes], s[kLanes];
                _mm_store_ps(x, h);
                _mm_store_ps(s, state);
                for (int j = 0; j < kLanes; ++j)
                    y[j] = i + j < n ? x[j] + body_.Run(x[j], s[0], s[1]) + pipe_.Run(x[j], s[2], s[3]) : 0.0f;
                resonant = _mm_load_ps(y);
                state = _mm_load_ps(s);
            }
            const __m128 hiss = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(hissA + i), _mm_loadu_ps(hissB + i)),
                                           _mm_add_ps(floor, _mm_mul_ps(shaped, _mm_max_ps(h, zero))));
            const __m128 pulses = _mm_add_ps(pulses0, _mm_mul_ps(index, pulsesStep));
            const __m128 noise = _mm_add_ps(noise0, _mm_mul_ps(index, noiseStep));
            const __m128 engine = _mm_add_ps(_mm_mul_ps(pulses, resonant), _mm_add_ps(_mm_mul_ps(noise, hiss), antiDenormal));
            // The one-pole y += a (x - y) over four samples at the coefficient of their middle:
            // y_k = c^(k+1) y + a * sum over j <= k of c^(k-j) x_j with c = 1 - a, the sum a
            // scan in two steps.
            const float a = from.lowpass + (static_cast<float>(i) + 1.5f) * dLowpass, c = 1.0f - a, c2 = c * c;
            __m128 sum = _mm_add_ps(engine, _mm_mul_ps(_mm_set1_ps(c), Later<1>(engine)));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(c2), Later<2>(sum)));
            const __m128 y = _mm_add_ps(_mm_mul_ps(_mm_setr_ps(c, c2, c2 * c, c2 * c2), lowpassed), _mm_mul_ps(_mm_set1_ps(a), sum));
            const __m128 roar = _mm_add_ps(_mm_loadu_ps(roarA + i), _mm_loadu_ps(roarB + i));
            const __m128 heard = _mm_add_ps(y, _mm_mul_ps(_mm_add_ps(wind0, _mm_mul_ps(index, windStep)), roar));
            if (i < whole) {
                _mm_storeu_ps(out + i, heard);
                lowpassed = Broadcast<3>(y);
            } else {
                alignas(16) float o[kLanes], last[kLanes];
                _mm_store_ps(o, heard);
                _mm_store_ps(last, y);
                std::copy(o, o + (n - i), out + i);
                lowpassed = _mm_set1_ps(last[n - i - 1]);
            }
            index = _mm_add_ps(index, four);
        }
        lowpassState_ = _mm_cvtss_f32(lowpassed);
        alignas(16) float s[kLanes];
        _mm_store_ps(s, state);
        body_.z1 = s[0], body_.z2 = s[1], pipe_.z1 = s[2], pipe_.z2 = s[3];
    }
#else
    {
        alignas(16) float engine[kSubBlock], roared[kSubBlock];
        float b1 = body_.z1, b2 = body_.z2, p1 = pipe_.z1, p2 = pipe_.z2;
        for (int i = 0; i < n; ++i) {
            const float x = static_cast<float>(i), load = from.load + x * dLoad;
            const std::uint32_t phase = phases[i];
            const float* row = nullptr;
            const float f = static_cast<float>(static_cast<std::int32_t>(phase & ((1u << kFractionBits) - 1))) * kFraction;
            auto read = [&](const float* t) {
                row = t + 2 * (phase >> kFractionBits);
                const float soft = row[0] + f * (row[2] - row[0]), sharp = row[1] + f * (row[3] - row[1]);
                return soft + load * (sharp - soft);
            };
            float h = read(table);
            if (blend) h += (mix0 + x * dMix) * (read(tableUp) - h);
            const float resonant = h + body_.Run(h, b1, b2) + pipe_.Run(h, p1, p2);
            const float hiss = (hissA[i] + hissB[i]) * (0.35f + 0.65f * std::max(h, 0.0f));
            engine[i] = (from.pulses + x * dPulses) * resonant + ((from.noise + x * dNoise) * hiss + kAntiDenormal);
            roared[i] = (from.wind + x * dWind) * (roarA[i] + roarB[i]);
        }
        body_.z1 = b1, body_.z2 = b2, pipe_.z1 = p1, pipe_.z2 = p2;
        // The distance's brightness.
        float lowpassed = lowpassState_, lowpass = from.lowpass;
        for (int i = 0; i < n; ++i) {
            lowpassed += lowpass * (engine[i] - lowpassed);
            lowpass += dLowpass;
            out[i] = lowpassed + roared[i];
        }
        lowpassState_ = lowpassed;
    }
#endif
    (void)whole;
    noiseA_ = (noiseA_ + static_cast<std::uint32_t>(n)) & (NoiseTables::kLengthA - 1);
    noiseB_ += static_cast<std::uint32_t>(n);
    if (noiseB_ >= NoiseTables::kLengthB) noiseB_ -= NoiseTables::kLengthB;

    if (whining) {
        std::uint32_t whinePhase = whinePhase_;
        float whine = from.whine;
        const float* sine = sine_.data();
        for (int i = 0; i < n; ++i) {
            whinePhase += whineIncrement;
            const std::uint32_t w = whinePhase >> 22;
            const float wf = static_cast<float>(whinePhase & ((1u << 22) - 1)) * (1.0f / (1 << 22));
            const float s1 = sine[w] + wf * (sine[w + 1] - sine[w]);
            out[i] += whine * (s1 + 0.3f * sine[(whinePhase * 2) >> 22]);
            whine += dWhine;
        }
        whinePhase_ = whinePhase;
    }
}

}  // namespace Kestrel::Engine

// The cost of the music made in code, and a way to listen to all of it. For each track: the
// time to write its score, the CPU milliseconds per second of music on the first pass (which
// renders every note as it first sounds) and on later passes (mixing only), the memory of its
// rendered notes, its peak and RMS level, and the longest single call of the first pass; then
// the time each effect takes to make.
//
//   sound_render_bench [--wav DIR] [--chunk FRAMES] [--passes N]
//
// --wav DIR writes every track (TRACK.wav), what a player hears across each loop jump
// (TRACK-loop.wav: 4 s up to returnFromTime, then on from returnToTime) and every effect
// (EFFECT.wav) as 48 kHz 16-bit WAV files into DIR, to be listened to or inspected with
// `sox FILE -n stat` and `sox FILE -n spectrogram -o FILE.png`.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/sound/music_generator.h"
#include "content/sound/sound_library.h"

namespace {

using namespace Kestrel;
using namespace Kestrel::Content::Sound;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples, int channels) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        f.write(b, 4);
    };
    auto u16 = [&](std::uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        f.write(b, 2);
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(Engine::kAudioSampleRate);
    u32(static_cast<std::uint32_t>(Engine::kAudioSampleRate * 2 * channels));
    u16(static_cast<std::uint16_t>(2 * channels));
    u16(16);
    f.write("data", 4);
    u32(bytes);
    for (float s : samples) {
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return static_cast<bool>(f);
}

std::string FileName(std::string name) {
    for (char& c : name) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Renders the whole track; returns the longest single call in ms (the worst hitch a streaming
// source on the main thread would see).
double RenderAll(Engine::SampleGenerator& g, std::vector<float>& out, int chunk) {
    const std::int64_t n = g.lengthFrames();
    out.resize(static_cast<std::size_t>(n) * 2);
    double longest = 0.0;
    for (std::int64_t f = 0; f < n; f += chunk) {
        const int c = static_cast<int>(std::min<std::int64_t>(chunk, n - f));
        const double a = CpuSeconds();
        g.Render(f, c, out.data() + 2 * f);
        longest = std::max(longest, CpuSeconds() - a);
    }
    return longest * 1e3;
}

int Usage(const char* message) {
    std::fprintf(stderr, "sound_render_bench: %s (usage: sound_render_bench [--wav DIR] [--chunk FRAMES] [--passes N])\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path wavDir;
    int chunk = 1024;
    int passes = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf("usage: sound_render_bench [--wav DIR] [--chunk FRAMES] [--passes N]\n"
                        "  --wav DIR        write every track, its loop jump and every effect as WAV files into DIR\n"
                        "  --chunk FRAMES   frames per Render call (default 1024)\n"
                        "  --passes N       later passes to time, the best kept (default 3)\n");
            return 0;
        }
        if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
        const std::string value = argv[++i];
        if (arg == "--wav") {
            wavDir = value;
        } else if (arg == "--chunk" || arg == "--passes") {
            char* end = nullptr;
            const long v = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || v < 1 || v > 1'000'000) return Usage(("bad number '" + value + "'").c_str());
            (arg == "--chunk" ? chunk : passes) = static_cast<int>(v);
        } else {
            return Usage(("unknown option " + arg).c_str());
        }
    }
    if (!wavDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(wavDir, ec);
        if (!std::filesystem::is_directory(wavDir)) return Usage(("cannot make folder " + wavDir.string()).c_str());
    }

    std::printf("%-18s %6s %8s %10s %10s %9s %6s %8s %8s\n", "track", "bpm", "seconds", "first_ms/s", "later_ms/s",
                "notes_KiB", "notes", "peak_dB", "rms_dB");
    double sumFirst = 0.0, sumLater = 0.0, seconds = 0.0;
    for (const MusicTrack& t : MusicTracks()) {
        const double c0 = CpuSeconds();
        auto made = t.makeGenerator();
        const double composeMs = (CpuSeconds() - c0) * 1e3;
        auto* g = dynamic_cast<MusicGenerator*>(made.get());
        // Buffers touched before timing, so that the figures hold the music and not page faults.
        std::vector<float> out(static_cast<std::size_t>(made->lengthFrames()) * 2, 0.0f);
        std::vector<float> again(out.size(), 0.0f);
        const double s = static_cast<double>(made->lengthFrames()) / Engine::kAudioSampleRate;
        const double a = CpuSeconds();
        const double longestCall = RenderAll(*made, out, chunk);
        const double first = (CpuSeconds() - a) * 1e3 / s;
        double later = 1e9;
        for (int p = 0; p < passes; ++p) {
            const double b = CpuSeconds();
            RenderAll(*made, again, chunk);
            later = std::min(later, (CpuSeconds() - b) * 1e3 / s);
        }
        double peak = 0.0, sum = 0.0;
        for (float x : out) {
            peak = std::max(peak, static_cast<double>(std::fabs(x)));
            sum += static_cast<double>(x) * x;
        }
        std::printf("%-18s %6.0f %8.1f %10.3f %10.3f %9.0f %6d %8.2f %8.2f   (score %.2f ms, longest call %.2f ms)\n",
                    t.name.c_str(), t.bpm, s, first, later, g ? g->noteBytes() / 1024.0 : 0.0, g ? g->renderedNotes() : 0,
                    20.0 * std::log10(peak), 10.0 * std::log10(sum / static_cast<double>(out.size())), composeMs, longestCall);
        sumFirst += first * s;
        sumLater += later * s;
        seconds += s;
        if (!wavDir.empty()) {
            const std::string base = FileName(t.name);
            bool ok = WriteWav(wavDir / (base + ".wav"), out, 2);
            // What the player hears over the jump: up to returnFromTime, then from returnToTime.
            const auto from = static_cast<std::int64_t>(std::llround(t.returnFromTime * Engine::kAudioSampleRate));
            const auto to = static_cast<std::int64_t>(std::llround(t.returnToTime * Engine::kAudioSampleRate));
            const std::int64_t span = 4 * Engine::kAudioSampleRate;
            std::vector<float> loop(out.begin() + 2 * (from - span), out.begin() + 2 * from);
            loop.insert(loop.end(), out.begin() + 2 * to, out.begin() + 2 * (to + span));
            ok = ok && WriteWav(wavDir / (base + "-loop.wav"), loop, 2);
            if (!ok) return Usage(("cannot write into " + wavDir.string()).c_str());
        }
    }
    std::printf("all tracks: first pass %.3f ms per second of music, later passes %.3f\n", sumFirst / seconds,
                sumLater / seconds);

    std::printf("\n%-16s %8s %4s %9s %8s\n", "effect", "seconds", "ch", "make_ms", "peak_dB");
    for (const EffectEntry& e : SoundEffects()) {
        const double a = CpuSeconds();
        const Clip clip = e.make();
        const double ms = (CpuSeconds() - a) * 1e3;
        float peak = 0.0f;
        for (float x : clip->samples) peak = std::max(peak, std::fabs(x));
        std::printf("%-16s %8.3f %4d %9.2f %8.2f\n", e.name, clip->seconds(), clip->channels, ms, 20.0 * std::log10(peak));
        if (!wavDir.empty() && !WriteWav(wavDir / (std::string(e.name) + ".wav"), clip->samples, clip->channels))
            return Usage(("cannot write into " + wavDir.string()).c_str());
    }
    return 0;
}

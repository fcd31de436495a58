// The mix as a WAV file: its header and length, its samples, refusing paths it cannot write, and
// reporting a disk that fails mid-run.
#include "platform/audio/wav_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_scene.h"
#include "platform/files/file_error.h"

namespace Kestrel::Engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Reads a little-endian 32-bit value; the caller must make sure that four bytes exist from `at`. A
// byte promotes to a signed int, so the top byte is cast before its shift: 0x80 << 24 would not
// fit an int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// Keeps its files in a directory named after the process id, so test processes that run side by
// side do not delete each other's files.
class WavWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kestrel-wav-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Checks a 48 kHz stereo 16-bit header whose sizes match the file; returns its frames.
    static std::int64_t CheckHeader(const std::vector<std::uint8_t>& b) {
        // ASSERT macros need a void function, so a short file is recorded here and then left by
        // hand with -1. No caller accepts -1 as a frame count, so the test fails there too instead
        // of reading past the end.
        EXPECT_GE(b.size(), 44u);
        if (b.size() < 44) return -1;
        EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
        // Counts what follows the first eight bytes. A file with no samples is 44 bytes long, so
        // this field holds 36 and the data size at offset 40 holds 0.
        EXPECT_EQ(U32(b, 4), b.size() - 8);
        EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(U32(b, 16), 16u);
        EXPECT_EQ(U16(b, 20), 1) << "PCM";
        EXPECT_EQ(U16(b, 22), 2) << "stereo";
        EXPECT_EQ(U32(b, 24), 48000u);
        // One frame is two channels of two bytes, 4 bytes in all, which gives 192000 bytes a
        // second.
        EXPECT_EQ(U32(b, 28), 48000u * 4);
        EXPECT_EQ(U16(b, 32), 4);
        EXPECT_EQ(U16(b, 34), 16);
        EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
        EXPECT_EQ(U32(b, 40), b.size() - 44);
        return static_cast<std::int64_t>(b.size() - 44) / 4;
    }

    fs::path dir;
};

TEST_F(WavWriterTest, TheFileHoldsTheWholeMixUnderAHeaderThatMatches) {
    const fs::path path = dir / "run.wav";
    std::vector<float> mix;
    {
        // The inner block ends the runtime before the file is read back, so the final header check
        // sees what destruction left on disk.
        Runtime rt;
        AudioService& audio = AudioService::Of(rt);
        audio.Open({.output = AudioOutput::Loopback});
        WavWriter& wav = audio.AddSink(WavWriter::Open(path.string()));
        // Receives the same mix as floats and serves as the reference for the file. The service
        // owns both sinks, so the samples are copied out before the block ends.
        CaptureSink& cap = audio.AddSink(std::make_unique<CaptureSink>());
        EXPECT_EQ(CheckHeader(ReadAll(path)), 0) << "a well-formed empty file from the start";
        AudioSource& s = rt.CreateObject("tone").AddComponent<AudioSource>();
        s.set_clip(SineClip("tone", 440, 1.2f, 1.0, 2));  // beyond full scale: clipped in the file
        s.loop = true;
        s.Play();
        rt.RunFrames(150, kFrame);
        // Counts stereo frames, not single samples: 2.5 seconds at 48 kHz are 120000 frames, or
        // 800 for each of the 150 runtime frames.
        EXPECT_EQ(wav.frames(), 150 * kFrameSamples);
        mix = cap.samples;
        // Quitting tears the runtime down without a word to the writer: its header must still be right.
    }
    const std::vector<std::uint8_t> bytes = ReadAll(path);
    ASSERT_EQ(CheckHeader(bytes), 150 * kFrameSamples) << "2.5 simulated seconds";
    ASSERT_EQ(mix.size(), 150u * kFrameSamples * 2);
    int clipped = 0;
    for (std::size_t i = 0; i < mix.size(); ++i) {
        // Samples of the two channels alternate, two bytes each, after the 44-byte header: sample
        // 3 starts at byte 50. The cast turns the unsigned pair back into a signed value.
        const auto stored = static_cast<std::int16_t>(U16(bytes, 44 + 2 * i));
        const float s = std::clamp(mix[i], -1.0f, 1.0f);
        // Scaling by 32767 on both sides keeps the range symmetric: 1.2 is stored as 32767, -1.2
        // as -32767, and -32768 does not occur.
        ASSERT_EQ(stored, static_cast<std::int16_t>(std::lrint(s * 32767))) << "sample " << i;
        clipped += std::abs(stored) == 32767;
    }
    // Proves that the tone really went past full scale; without it the clamping above could pass
    // untested.
    EXPECT_GT(clipped, 0);
}

TEST_F(WavWriterTest, APathThatCannotBeWrittenFailsAtOnceWithTheReason) {
    const fs::path fifo = dir / "pipe.wav";
    // Opening a pipe for writing normally blocks until someone reads from it, so a plain open
    // would hang the test here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path, reason;
    };
    const Case cases[] = {
        {(dir / "no-such-folder" / "x.wav").string(), "No such file or directory"},
        {dir.string(), "Is a directory"},
        {"/dev/null", "not a regular file"},
        {fifo.string(), ""},  // refused, without waiting for a reader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            WavWriter::Open(c.path);
            ADD_FAILURE() << "opened";
        } catch (const FileError& e) {
            // The message has to name the path as well as the system's reason, so that a user can
            // tell which file was refused.
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // The refusal must not have deleted the pipe or put a regular file in its place.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(WavWriterTest, AWriteFailureIsReportedAndTheHeaderStillMatchesTheDisk) {
    // A file size limit stands in for a full disk (and works for root too).
    struct rlimit old {};
    // The limit holds for the whole process, so the old value is kept and put back before the
    // results are checked.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit fails with EFBIG, which the writer can report.
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowers the soft limit alone, since a process may raise that again without privileges. 204800
    // bytes less the header leave room for 51189 frames, well short of the 144000 that are played.
    small.rlim_cur = 200 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    const fs::path path = dir / "full.wav";
    std::string closeError;
    std::vector<std::string> reported;
    {
        Runtime rt;
        rt.printErrors = false;
        AudioService& audio = AudioService::Of(rt);
        audio.Open({.output = AudioOutput::Loopback});
        WavWriter& wav = audio.AddSink(WavWriter::Open(path.string()));
        rt.RunFrames(180, kFrame);  // 3 s: 576 kB, far past the limit
        // The failure does not stop the run: RunFrames returns, the sink keeps the error, and
        // Close then throws it.
        EXPECT_FALSE(wav.error().empty());
        try {
            wav.Close();
        } catch (const FileError& e) {
            closeError = e.what();
        }
        reported = rt.errors();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(closeError.find("File too large"), std::string::npos) << closeError;
    ASSERT_EQ(reported.size(), 1u) << "reported once, when it happened";
    EXPECT_NE(reported[0].find(path.string()), std::string::npos) << reported[0];
    // The sizes in the header must describe the bytes that reached the disk, not the frames that
    // were offered, so the count lies strictly between none and the full run.
    const std::int64_t frames = CheckHeader(ReadAll(path));
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 180 * kFrameSamples);
}

}  // namespace
}  // namespace Kestrel::Engine

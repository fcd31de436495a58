// The mix written as a WAV file: 48 kHz, stereo, 16-bit PCM. The header is rewritten whenever a
// second of sound has gone to the disk and again at Close, so a file is well formed at every close
// and, should the process be killed, short by at most the last second.
//
// Samples are clipped to full scale and rounded to the nearest step, so the same mix gives the
// same bytes. The format counts bytes in 32 bits: past about 6 h 12 min of sound the writer stops
// and reports it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_sink.h"

namespace Kestrel::Engine {

class WavWriter : public AudioSink {
public:
    static constexpr int kChannels = 2;
    static constexpr int kBitsPerSample = 16;
    static constexpr int kHeaderBytes = 44;

    // Creates or truncates `path`, which must be (or become) a regular file, and writes the header
    // of an empty file. Throws FileError with the path and the reason, before any sound is made.
    static std::unique_ptr<WavWriter> Open(const std::string& path);
    // Closes if still open; a failure then is dropped (call Close to see it).
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends frames. After a failure nothing more is written and `error()` says what happened.
    void Write(std::span<const float> interleavedStereo) override;
    // Writes what is buffered, finishes the header and closes. Throws FileError if this or any
    // earlier write failed; the file then holds what could be written, under a matching header.
    void Close();

    const std::string& error() const override { return error_; }
    const std::string& path() const { return path_; }
    std::int64_t frames() const { return frames_; }  // frames taken so far (written or buffered)
    bool isOpen() const { return fd_ >= 0; }

private:
    WavWriter(int fd, std::string path);
    void Flush();
    void WriteHeader();
    void Fail(const std::string& what, int error);
    bool WriteAt(const void* data, std::size_t size, std::int64_t offset, std::size_t* written = nullptr);

    int fd_ = -1;
    std::string path_;
    std::string error_;
    std::vector<std::uint8_t> pending_;  // converted samples not yet on the disk
    std::int64_t frames_ = 0;
    std::int64_t bytesOnDisk_ = 0;       // data bytes after the header
    std::int64_t bytesAtLastHeader_ = 0;
};

}  // namespace Kestrel::Engine

#include "platform/audio/wav_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/audio/sample_generator.h"
#include "platform/files/system_error_text.h"

namespace Kestrel::Engine {

namespace {

constexpr int kBlockAlign = WavWriter::kChannels * WavWriter::kBitsPerSample / 8;
constexpr std::int64_t kBytesPerSecond = static_cast<std::int64_t>(kAudioSampleRate) * kBlockAlign;
// Sound buffered before it goes to the disk: about a third of a second, few system calls.
constexpr std::size_t kFlushBytes = 64 * 1024;
// The RIFF size field (36 + data bytes) must fit in 32 bits.
constexpr std::int64_t kMaxDataBytes = (0xFFFFFFFFLL - 36) / kBlockAlign * kBlockAlign;

void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

}  // namespace

WavWriter::WavWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) { pending_.reserve(kFlushBytes + 8192); }

std::unique_ptr<WavWriter> WavWriter::Open(const std::string& path) {
    // Not truncated until it is known to be a regular file: a device or a pipe given by mistake
    // is refused untouched (and a pipe without a reader does not block the start).
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) ThrowFileError("cannot open for writing", path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowFileError("cannot inspect", path, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileError("cannot write a WAV file to '" + path + "': not a regular file");
    }
    if (::fcntl(fd, F_SETFL, 0) != 0 || ::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        ThrowFileError("cannot truncate", path, error);
    }
    std::unique_ptr<WavWriter> writer(new WavWriter(fd, path));
    writer->WriteHeader();
    if (!writer->error_.empty()) {
        std::string error = writer->error_;
        ::close(std::exchange(writer->fd_, -1));
        throw FileError(error);
    }
    return writer;
}

WavWriter::~WavWriter() {
    try {
        Close();
    } catch (...) {
        // Dropped, as documented: the owner who cares calls Close.
    }
}

void WavWriter::Write(std::span<const float> interleavedStereo) {
    if (fd_ < 0 || !error_.empty()) return;
    const std::size_t frames = interleavedStereo.size() / kChannels;
    std::int64_t room = (kMaxDataBytes - bytesOnDisk_ - static_cast<std::int64_t>(pending_.size())) / kBlockAlign;
    std::size_t take = frames;
    if (static_cast<std::int64_t>(take) > room) take = static_cast<std::size_t>(std::max<std::int64_t>(room, 0));
    const std::size_t old = pending_.size();
    pending_.resize(old + take * kBlockAlign);
    std::uint8_t* out = pending_.data() + old;
    for (std::size_t i = 0; i < take * kChannels; ++i) {
        float s = interleavedStereo[i];
        s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : (s == s ? s : 0.0f));
        Put16(out + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(s * 32767.0f))));
    }
    frames_ += static_cast<std::int64_t>(take);
    if (take < frames) {
        Flush();
        WriteHeader();
        if (error_.empty()) error_ = "cannot write '" + path_ + "': a WAV file ends at 4 GiB (about 6 h 12 min of sound)";
        return;
    }
    if (pending_.size() >= kFlushBytes) Flush();
    if (bytesOnDisk_ - bytesAtLastHeader_ >= kBytesPerSecond) WriteHeader();
}

void WavWriter::Close() {
    if (fd_ < 0) {
        if (!error_.empty()) throw FileError(error_);
        return;
    }
    Flush();
    WriteHeader();
    const int fd = std::exchange(fd_, -1);
    // The descriptor is gone after close() whatever it returns; EINTR must not be retried on Linux.
    if (::close(fd) != 0 && errno != EINTR) Fail("cannot close", errno);
    if (!error_.empty()) throw FileError(error_);
}

void WavWriter::Flush() {
    if (pending_.empty() || !error_.empty()) return;
    std::size_t written = 0;
    if (WriteAt(pending_.data(), pending_.size(), kHeaderBytes + bytesOnDisk_, &written)) {
        bytesOnDisk_ += static_cast<std::int64_t>(pending_.size());
    } else {
        // Keep the whole frames that made it and cut the rest, so the header can tell the truth.
        bytesOnDisk_ += static_cast<std::int64_t>(written / kBlockAlign * kBlockAlign);
        if (::ftruncate(fd_, static_cast<off_t>(kHeaderBytes + bytesOnDisk_)) != 0) {
            // The header still counts only whole frames; a stray partial frame after them is harmless.
        }
    }
    pending_.clear();
}

void WavWriter::WriteHeader() {
    if (fd_ < 0) return;
    const auto data = static_cast<std::uint32_t>(bytesOnDisk_);
    std::uint8_t h[kHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);  // size of the format chunk
    Put16(h + 20, 1);   // PCM
    Put16(h + 22, kChannels);
    Put32(h + 24, kAudioSampleRate);
    Put32(h + 28, static_cast<std::uint32_t>(kBytesPerSecond));
    Put16(h + 32, kBlockAlign);
    Put16(h + 34, kBitsPerSample);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, data);
    // The header always describes what is on the disk, even after a failed write.
    if (WriteAt(h, sizeof h, 0)) bytesAtLastHeader_ = bytesOnDisk_;
}

bool WavWriter::WriteAt(const void* data, std::size_t size, std::int64_t offset, std::size_t* written) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    if (written) *written = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot write", errno);
            return false;
        }
        if (n == 0) {
            Fail("cannot write", ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
        if (written) *written = done;
    }
    return true;
}

void WavWriter::Fail(const std::string& what, int error) {
    if (error_.empty()) error_ = what + " '" + path_ + "': " + std::strerror(error);
}

}  // namespace Kestrel::Engine

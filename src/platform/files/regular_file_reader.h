// The read behind ReadWholeFile and ReadSmallFile (internal to the file service): open without
// blocking, check on the open descriptor that it is a regular file, refuse one above a bound
// before reading, and read to the end however the file's length changes meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kestrel::Engine {

// `followLinks` false refuses a link at the path's last name (the directories on the way may be
// links). Throws FileError.
std::vector<std::uint8_t> ReadRegularFile(const std::string& path, bool followLinks, std::size_t maxBytes);

}  // namespace Kestrel::Engine

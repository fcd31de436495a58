#include <stb_image_write.h>

#include <cerrno>
#include <cstring>

#include "platform/render/renderer.h"

namespace Kestrel::Engine {

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "cannot write " + path + ": empty image (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (rgba.size() != expected) {
        error = "cannot write " + path + ": " + std::to_string(rgba.size()) + " bytes for a " + std::to_string(width) +
                "x" + std::to_string(height) + " RGBA image (" + std::to_string(expected) + " expected)";
        return false;
    }
    stbi_flip_vertically_on_write(0);  // our rows already run from the top; the flag is global
    errno = 0;
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path + (errno ? std::string(": ") + std::strerror(errno) : std::string());
        return false;
    }
    return true;
}

}  // namespace Kestrel::Engine

#include <stb_image_write.h>

#include <exception>

#include "platform/files/file_system.h"
#include "platform/render/renderer.h"

namespace Kestrel::Engine {
namespace {

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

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
    // Encoded in memory first, so that the file is written by one checked call that either leaves
    // a whole PNG or reports why not (stb's own file writer ignores a failed or short write).
    std::vector<std::uint8_t> png;
    stbi_flip_vertically_on_write(0);  // our rows already run from the top; the flag is global
    if (!stbi_write_png_to_func(Append, &png, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path + ": the PNG could not be encoded";
        return false;
    }
    try {
        WriteUserFile(path, png);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace Kestrel::Engine

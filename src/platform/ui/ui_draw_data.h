// What the interface draws in one frame, in a form any renderer can take: triangles in drawable
// pixels (origin top left) with texture coordinates and straight-alpha colours, in drawing order,
// cut into commands by texture and clip rectangle. Blend "source over", no depth.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/ui_texture.h"
#include "platform/ui/ui_types.h"

namespace Kestrel::Engine {

struct UiVertex {
    float x = 0, y = 0;      // drawable pixels
    float u = 0, v = 0;      // 0..1 across the command's texture
    std::uint32_t color = 0; // R, G, B, A bytes in memory order
};

struct UiDrawCommand {
    std::uint32_t texture = 0;  // index into UiDrawData::textures
    UiRect clip;                // drawable pixels; nothing outside it is drawn
    std::uint32_t indexOffset = 0, indexCount = 0;
};

struct UiDrawData {
    int width = 0, height = 0;  // the drawable the coordinates are for
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;
    std::vector<std::shared_ptr<UiTexture>> textures;  // kept alive while this data is

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
        textures.clear();
    }
    bool empty() const { return commands.empty(); }
};

}  // namespace Kestrel::Engine

// How a surface is shaded. Materials are shared objects: changing one changes every mesh drawn
// with it (the body paint relies on that). Named float and colour properties carry what a
// particular shader needs, such as a sky's "_Rotation".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/math.h"

namespace Kestrel::Engine {

// RGBA8 pixels, rows from the bottom, uploaded once.
struct Texture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool repeat = true;   // wrap (asphalt, markings) or clamp
    bool mipmaps = true;
};

enum class ShaderKind {
    Standard,  // lit by the sun, fogged, shadowed
    Unlit,     // colour (and texture) only, still fogged: lamps, markings at night, the HUD world
    Sky,       // drawn behind everything by a camera's Skybox; see the sky properties below
    Particle,  // camera-facing quads, alpha blended, unlit
};

struct Material {
    Material() = default;
    Material(std::string name_, Color color_, ShaderKind shader_ = ShaderKind::Standard)
        : name(std::move(name_)), color(color_), shader(shader_) {}

    std::string name;
    Color color{1, 1, 1, 1};             // main colour; multiplies the texture and vertex colours
    std::shared_ptr<Texture> mainTexture;  // optional
    ShaderKind shader = ShaderKind::Standard;
    bool transparent = false;             // alpha blended, drawn after the opaque geometry
    // Lines narrower than a pixel far away (road markings): widened on the screen to a pixel
    // and blended by the share of it they cover, as multisampling would show them, so that they
    // do not break into dashes. The mesh's uvs hold each vertex's offset (x, z) from the
    // line's middle, in the mesh's space; drawn blended after the opaque geometry.
    bool thinLines = false;

    // Named properties. A Sky material reads the colours "_TopColor", "_HorizonColor",
    // "_GroundColor", "_SunColor", "_CloudColor" (alpha: the cloud cover, 0 for none) and the
    // floats "_Rotation" (degrees about the world's up: turns the clouds and the disc),
    // "_SunSize" (the disc's angular radius, 0 for none) and "_SunElevation" (above the
    // horizon), both in degrees. The sky's sun disc is only drawn: the Light says where the
    // light comes from.
    void SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
    float GetFloat(std::string_view property, float fallback = 0) const {
        auto it = floats_.find(std::string(property));
        return it == floats_.end() ? fallback : it->second;
    }
    bool HasFloat(std::string_view property) const { return floats_.contains(std::string(property)); }
    void SetColor(std::string_view property, Color value) { colors_[std::string(property)] = value; }
    Color GetColor(std::string_view property, Color fallback = {1, 1, 1, 1}) const {
        auto it = colors_.find(std::string(property));
        return it == colors_.end() ? fallback : it->second;
    }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
};

}  // namespace Kestrel::Engine

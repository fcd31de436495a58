// Turns widget looks into UiDrawData. Shapes are tessellated by Dear ImGui's ImDrawList, used on
// its own (no ImGui context): it gives anti-aliased rounded rectangles, circles and polygons with
// a one-pixel feathered edge, clip rectangles and texture switches, batched into few commands.
// Text quads come from our own layouts; everything but pictures samples the glyph atlas (its
// white block for solid shapes), so a whole interface is usually a handful of draw calls.
//
// The painter holds a stack of uniform scales about a point (widget animations), of alpha
// multipliers, and a shadow mode that replaces every colour by a tint and offsets every point
// (DropShadow: the same graphic again, tinted, behind it).
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/text_layout.h"
#include "platform/ui/ui_draw_data.h"

struct ImDrawList;
struct ImDrawListSharedData;

namespace Kestrel::Engine {

class UiPainter {
public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    void Begin(int width, int height, const std::shared_ptr<UiTexture>& atlas);
    void End(UiDrawData& out);

    // ---- state
    void PushClip(UiRect pixels);  // intersected with the current clip
    void PopClip();
    void PushTransform(Vec2 origin, float scale);
    void PopTransform();
    void PushAlpha(float alpha);
    void PopAlpha();
    void BeginShadow(Color tint, Vec2 offsetPixels);
    void EndShadow();
    float scale() const { return transforms_.back().a; }

    // ---- primitives, in pixels before the transform
    void FillRect(UiRect r, Color c, float radius = 0);
    void StrokeRect(UiRect r, Color c, float radius, float thickness);
    void FillCircle(Vec2 center, float radius, Color c);
    void StrokeCircle(Vec2 center, float radius, Color c, float thickness);
    // Any winding; convex only.
    void FillConvex(const Vec2* points, int count, Color c);
    void Picture(const std::shared_ptr<UiTexture>& texture, UiRect r, UiRect uv, Color tint, float radius = 0);
    // A laid-out text whose top left is `origin`; glyphs without a colour of their own take `color`.
    void Text(const TextLayout& layout, Vec2 origin, Color color);

private:
    struct Affine {
        float a = 1;   // scale
        Vec2 b;        // then offset
    };
    Vec2 Apply(Vec2 p) const;
    std::uint32_t Col(Color c) const;
    unsigned TextureIndex(const std::shared_ptr<UiTexture>& t);

    std::unique_ptr<ImDrawListSharedData> shared_;
    std::unique_ptr<ImDrawList> list_;
    std::shared_ptr<UiTexture> atlas_;
    std::vector<std::shared_ptr<UiTexture>> textures_;
    std::unordered_map<const UiTexture*, unsigned> textureIndex_;
    std::vector<Affine> transforms_;
    std::vector<float> alphas_;
    std::vector<UiRect> clips_;
    std::vector<std::uint8_t> normalised_;  // End(): vertices whose atlas coordinates are done
    bool shadow_ = false;
    Color shadowTint_;
    Vec2 shadowOffset_;
    int width_ = 0, height_ = 0;
};

}  // namespace Kestrel::Engine

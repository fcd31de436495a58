/*
 * Records shapes, pictures and glyphs into an ImDrawList and turns the result into the engine's
 * own vertex, index and command lists. A frame goes from Begin through the drawing calls to End,
 * and only End produces output. The drawing calls send positions through Apply and colours through
 * Col, which combine the current transform, opacity and shadow state. Transforms, alphas and clips
 * are stacks with a base entry set by Begin, so pushes and pops must be paired by the caller.
 * Atlas coordinates are in texels until End, because the atlas may grow while painting.
 */
#include "platform/ui/ui_painter.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/ui/glyph_atlas.h"

namespace Kestrel::Engine {

namespace {
// ImDrawList's own tolerance for circle segments in pixels: 0.3 keeps a 40-pixel knob round.
constexpr float kCircleError = 0.3f;
constexpr float kCurveTolerance = 1.25f;

ImVec2 V(Vec2 p) { return {p.x, p.y}; }
// Shifted by one so that texture 0 does not become a null id; TexIndex takes the one off again.
void* TexId(unsigned index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index) + 1); }
unsigned TexIndex(void* id) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(id) - 1); }
}  // namespace

// End reinterprets the vertex buffer as UiVertex, so the order of the fields must match too; this
// checks only the size.
static_assert(sizeof(UiVertex) == sizeof(ImDrawVert), "UiVertex mirrors ImDrawVert so vertices copy as they are");

UiPainter::UiPainter() : shared_(std::make_unique<ImDrawListSharedData>()) {
    shared_->SetCircleTessellationMaxError(kCircleError);
    shared_->CurveTessellationTol = kCurveTolerance;
    // AllowVtxOffset lets a list outgrow 16-bit indices by starting a command with a new vertex
    // offset. End has to add that offset back.
    shared_->InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    list_ = std::make_unique<ImDrawList>(shared_.get());
}

UiPainter::~UiPainter() = default;

void UiPainter::Begin(int width, int height, const std::shared_ptr<UiTexture>& atlas) {
    width_ = width;
    height_ = height;
    atlas_ = atlas;
    textures_.clear();
    textureIndex_.clear();
    transforms_.assign(1, Affine{});
    alphas_.assign(1, 1.0f);
    clips_.assign(1, UiRect{0, 0, static_cast<float>(width), static_cast<float>(height)});
    shadow_ = false;
    shared_->ClipRectFullscreen = ImVec4(0, 0, static_cast<float>(width), static_cast<float>(height));
    // Atlas coordinates stay in texels while painting (painting may add glyphs and grow the
    // atlas); End() turns them into fractions of the atlas's final size.
    shared_->TexUvWhitePixel = ImVec2(GlyphAtlas::kWhiteTexel, GlyphAtlas::kWhiteTexel);
    list_->_ResetForNewFrame();
    list_->_FringeScale = 1.0f;
    list_->PushClipRect(ImVec2(0, 0), ImVec2(static_cast<float>(width), static_cast<float>(height)));
    // The texture list was just cleared, so the atlas gets index 0. It stays the current texture
    // except while a picture is drawn.
    list_->PushTextureID(TexId(TextureIndex(atlas)));
}

unsigned UiPainter::TextureIndex(const std::shared_ptr<UiTexture>& t) {
    // The raw pointer is a usable key because textures_ holds a reference to each texture until
    // the next Begin.
    auto [it, added] = textureIndex_.try_emplace(t.get(), static_cast<unsigned>(textures_.size()));
    if (added) textures_.push_back(t);
    return it->second;
}

void UiPainter::End(UiDrawData& out) {
    out.Clear();
    out.width = width_;
    out.height = height_;
    const ImDrawList& l = *list_;
    const auto* verts = reinterpret_cast<const UiVertex*>(l.VtxBuffer.Data);
    out.vertices.assign(verts, verts + l.VtxBuffer.Size);
    out.indices.resize(static_cast<std::size_t>(l.IdxBuffer.Size));
    std::uint32_t* idx = out.indices.data();
    std::uint32_t written = 0;
    const float iw = 1.0f / atlas_->width(), ih = 1.0f / atlas_->height();
    // Quads share vertices between triangles, so an index can name the same vertex twice. This
    // marks the ones already divided: in an atlas 512 wide, texel 256 becomes 0.5 once and is not
    // divided again.
    normalised_.assign(out.vertices.size(), 0);
    for (const ImDrawCmd& cmd : l.CmdBuffer) {
        if (cmd.ElemCount == 0 || cmd.UserCallback) continue;
        const UiRect clip{cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z - cmd.ClipRect.x, cmd.ClipRect.w - cmd.ClipRect.y};
        const unsigned tex = TexIndex(cmd.TextureId);
        const bool atlas = textures_[tex] == atlas_;
        const ImDrawIdx* src = l.IdxBuffer.Data + cmd.IdxOffset;
        const std::uint32_t offset = written;
        for (unsigned i = 0; i < cmd.ElemCount; ++i) {
            // Turns the command's relative index into an absolute 32-bit one, so the output needs
            // no vertex offset.
            const std::uint32_t v = src[i] + cmd.VtxOffset;
            idx[written++] = v;
            // Atlas coordinates were texels (see Begin): fractions of its final size now.
            if (atlas && !normalised_[v]) {
                normalised_[v] = 1;
                out.vertices[v].u *= iw;
                out.vertices[v].v *= ih;
            }
        }
        // Only neighbouring commands are joined, which keeps the drawing order. Their indices are
        // adjacent in the output, so raising the count is enough.
        if (!out.commands.empty() && out.commands.back().texture == tex && out.commands.back().clip == clip)
            out.commands.back().indexCount += cmd.ElemCount;
        else
            out.commands.push_back({tex, clip, offset, cmd.ElemCount});
    }
    out.indices.resize(written);
    out.textures = textures_;
}

Vec2 UiPainter::Apply(Vec2 p) const {
    const Affine& t = transforms_.back();
    Vec2 q{p.x * t.a + t.b.x, p.y * t.a + t.b.y};
    // Added after the transform, so the shadow's distance is in pixels and does not shrink with an
    // animated scale.
    if (shadow_) q = q + shadowOffset_;
    return q;
}

std::uint32_t UiPainter::Col(Color c) const {
    // A shadow takes its colour from the tint and only its opacity from the shape: tint alpha 0.5,
    // shape alpha 0.8 and a pushed alpha of 0.5 give 0.2.
    if (shadow_) c = {shadowTint_.r, shadowTint_.g, shadowTint_.b, shadowTint_.a * c.a};
    c.a *= alphas_.back();
    return PackColor(c);
}

void UiPainter::PushClip(UiRect r) {
    const Vec2 a = Apply({r.x, r.y}), b = Apply({r.right(), r.bottom()});
    // The result is already cut to the enclosing clip, so ImGui is told not to intersect again.
    const UiRect next = clips_.back().Intersect({a.x, a.y, b.x - a.x, b.y - a.y});
    clips_.push_back(next);
    list_->PushClipRect(ImVec2(next.x, next.y), ImVec2(next.right(), next.bottom()), false);
}

void UiPainter::PopClip() {
    // The base entry stays, so a surplus pop is ignored and back() has something to return.
    if (clips_.size() <= 1) return;
    clips_.pop_back();
    list_->PopClipRect();
}

void UiPainter::PushTransform(Vec2 origin, float s) {
    // p' = parent(origin + (p - origin) * s)
    const Affine& t = transforms_.back();
    Affine n;
    n.a = t.a * s;
    // Keeps the origin where it is. Under the identity, origin 100 and s 0.5 give b = 50: point
    // 100 stays at 100 and point 120 moves to 110.
    n.b = Vec2{t.a * origin.x * (1 - s) + t.b.x, t.a * origin.y * (1 - s) + t.b.y};
    transforms_.push_back(n);
}

void UiPainter::PopTransform() {
    if (transforms_.size() > 1) transforms_.pop_back();
}

// Multiplied with the enclosing opacity and clamped, so a nested push can fade further but not
// brighten.
void UiPainter::PushAlpha(float a) { alphas_.push_back(alphas_.back() * Clamp01(a)); }
void UiPainter::PopAlpha() {
    if (alphas_.size() > 1) alphas_.pop_back();
}

void UiPainter::BeginShadow(Color tint, Vec2 offset) {
    shadow_ = true;
    shadowTint_ = tint;
    shadowOffset_ = offset;
}
void UiPainter::EndShadow() { shadow_ = false; }

void UiPainter::FillRect(UiRect r, Color c, float radius) {
    if (r.empty() || c.a <= 0) return;
    const float s = scale();
    list_->AddRectFilled(V(Apply({r.x, r.y})), V(Apply({r.right(), r.bottom()})), Col(c), std::max(radius * s, 0.0f));
}

void UiPainter::StrokeRect(UiRect r, Color c, float radius, float thickness) {
    if (r.empty() || c.a <= 0 || thickness <= 0) return;
    // ImGui centres a stroke on its path, so the path moves in by half the thickness. For
    // thickness 4 and radius 16 the path is inset by 2 with radius 14, and the outer corner still
    // has radius 16.
    const UiRect in = r.Inset(thickness * 0.5f);  // the stroke lies inside the rectangle
    const float s = scale();
    list_->AddRect(V(Apply({in.x, in.y})), V(Apply({in.right(), in.bottom()})), Col(c),
                   std::max((radius - thickness * 0.5f) * s, 0.0f), 0, thickness * s);
}

void UiPainter::FillCircle(Vec2 center, float radius, Color c) {
    if (radius <= 0 || c.a <= 0) return;
    // Zero segments lets ImGui choose the number from the radius and the circle error set in the
    // constructor.
    list_->AddCircleFilled(V(Apply(center)), radius * scale(), Col(c), 0);
}

void UiPainter::StrokeCircle(Vec2 center, float radius, Color c, float thickness) {
    if (radius <= 0 || c.a <= 0) return;
    list_->AddCircle(V(Apply(center)), (radius - thickness * 0.5f) * scale(), Col(c), 0, thickness * scale());
}

void UiPainter::FillConvex(const Vec2* points, int count, Color c) {
    if (count < 3 || c.a <= 0) return;
    // ImDrawList feathers outward only for clockwise outlines on screen (y down): positive area.
    float area = 0;
    // Sums twice the signed area. Points (0,0), (10,0), (10,10) give 100 and keep their order; the
    // reverse order gives -100 and is walked backwards below.
    for (int i = 0; i < count; ++i) {
        const Vec2 p = points[i], q = points[(i + 1) % count];
        area += p.x * q.y - q.x * p.y;
    }
    // Up to 16 points need no heap allocation.
    ImVec2 buf[16];
    std::vector<ImVec2> big;
    ImVec2* out = buf;
    if (count > 16) {
        big.resize(static_cast<std::size_t>(count));
        out = big.data();
    }
    for (int i = 0; i < count; ++i) out[i] = V(Apply(points[area >= 0 ? i : count - 1 - i]));
    list_->AddConvexPolyFilled(out, count, Col(c));
}

void UiPainter::Picture(const std::shared_ptr<UiTexture>& texture, UiRect r, UiRect uv, Color tint, float radius) {
    if (!texture || r.empty() || tint.a <= 0) return;
    if (shadow_) {
        // A shadow of a picture is its silhouette box; the texture's alpha is not consulted.
        FillRect(r, tint, radius);
        return;
    }
    list_->PushTextureID(TexId(TextureIndex(texture)));
    const ImVec2 a = V(Apply({r.x, r.y})), b = V(Apply({r.right(), r.bottom()}));
    const ImVec2 ua(uv.x, uv.y), ub(uv.right(), uv.bottom());
    if (radius > 0) list_->AddImageRounded(TexId(TextureIndex(texture)), a, b, ua, ub, Col(tint), radius * scale());
    else list_->AddImage(TexId(TextureIndex(texture)), a, b, ua, ub, Col(tint));
    // Back to the previous texture, since plain shapes sample the atlas's white texel.
    list_->PopTextureID();
}

void UiPainter::Text(const TextLayout& layout, Vec2 origin, Color color) {
    if (layout.glyphs.empty()) return;
    const float s = scale();
    Vec2 o = Apply(origin);
    // Only at a scale of about 1. Text that is being scaled keeps its fractional position, so it
    // does not jump from pixel to pixel.
    if (std::fabs(s - 1) < 1e-4f) o = {std::round(o.x), std::round(o.y)};  // glyphs on whole pixels
    const auto n = static_cast<int>(layout.glyphs.size());
    // Reserves exactly one quad per glyph, so the loop must emit one for each, even an invisible
    // one; skipping a glyph would leave reserved space unwritten.
    list_->PrimReserve(n * 6, n * 4);
    for (const LaidGlyph& g : layout.glyphs) {
        const ImVec2 a(o.x + g.x * s, o.y + g.y * s), b(o.x + (g.x + g.w) * s, o.y + (g.y + g.h) * s);
        const ImVec2 ua(static_cast<float>(g.atlasX), static_cast<float>(g.atlasY));
        const ImVec2 ub(static_cast<float>(g.atlasX + g.w), static_cast<float>(g.atlasY + g.h));
        Color c = color;
        // A glyph with its own colour keeps it and takes only the opacity of the text, so it fades
        // along with the rest.
        if (g.hasColor) c = {g.color.r, g.color.g, g.color.b, g.color.a * color.a};
        list_->PrimRectUV(a, b, ua, ub, Col(c));
    }
}

}  // namespace Kestrel::Engine

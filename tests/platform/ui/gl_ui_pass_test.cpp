// The GL pass on an offscreen context: what the layout says is where the pixels are.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>

#include "platform/render/egl_context.h"
#include "platform/render/gl_render_target.h"
#include "platform/render/gl_ui_pass.h"
#include "platform/runtime/drop_shadow.h"
#include "ui_fixture.h"

namespace Kestrel::Engine {
namespace {

// Channels are widened from bytes to int, so tests can compare and subtract them without unsigned
// wrap.
struct Px {
    int r, g, b, a;
};

// One EGL context serves the whole suite through the static members, while each test gets its own
// GLUiPass, target and runtime. Where no context can be made, the tests skip with the recorded
// reason instead of failing.
class GLUiPassTest : public UiTest {
protected:
    static constexpr int kW = 320, kH = 180;
    static void SetUpTestSuite() {
        // A second call does nothing once there is a context or a reason, so a failed creation is
        // not tried again.
        if (context_ || !reason_.empty()) return;
        try {
            context_ = new EglContext();
        } catch (const std::exception& e) {
            reason_ = e.what();
        }
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and the test body does not run. TearDown still does, and
        // resetting a null pass there is harmless.
        if (!context_) GTEST_SKIP() << reason_;
        context_->MakeCurrent();
        pass = std::make_unique<GLUiPass>();
        ui.SetScreen(kW, kH);
        // With the reference equal to the screen the scale is 1 and layout units are pixels.
        // Against the 1280x720 that the layout tests scale by, 320x180 would give 0.25 and the
        // coordinates below would miss.
        canvas.referenceResolution = {kW, kH};
    }
    // Members are destroyed in reverse order, so without this reset the pass would outlive the
    // target declared after it.
    void TearDown() override { pass.reset(); }
    // Lays out, draws over a mid-grey frame and reads it back.
    void Draw() {
        // The frame runs first so that widgets are laid out, and the target is bound before the
        // clear so that the grey lands in it. 0.5 reads back as 128, the value the tests expect
        // wherever nothing was drawn.
        Frames();
        target.Begin(kW, kH, 0);
        glClearColor(0.5f, 0.5f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        pass->Draw(ui.BuildDrawData());
        pixels = target.ReadPixels();
        // An ASSERT in a helper leaves only the helper: the calling test records the failure and
        // goes on.
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    Px At(int x, int y) const {
        // Four bytes per pixel, rows from the top as in the layout: (60, 40) starts at (40 * 320 +
        // 60) * 4 = 51440. Coordinates are not checked, and Draw must have filled pixels first.
        const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    std::unique_ptr<GLUiPass> pass;
    GLRenderTarget target;
    std::vector<std::uint8_t> pixels;

private:
    // SetUpTestSuite fills either the context or the reason, and SetUp decides by the context
    // pointer.
    static EglContext* context_;
    static std::string reason_;
};
EglContext* GLUiPassTest::context_ = nullptr;
std::string GLUiPassTest::reason_;

TEST_F(GLUiPassTest, PanelsBlendOverTheFrameWhereTheyAreLaidOut) {
    // Covers x 10..110 and y 10..70, so (60, 40) is its middle and (5, 5) lies outside.
    Panel& red = Ui::AddPanel(canvasObject, "red", Anchor::TopLeft, {10, 10}, {100, 60});
    red.color = {1, 0, 0, 1};
    // Negative offsets move it inward from the bottom right corner: x 210..310, y 110..170, with
    // its middle at (260, 140).
    Panel& glass = Ui::AddPanel(canvasObject, "glass", Anchor::BottomRight, {-10, -10}, {100, 60});
    glass.color = {0, 0, 1, 0.5f};
    glass.cornerRadius = 20;
    Draw();
    EXPECT_EQ(At(60, 40).r, 255);
    EXPECT_EQ(At(60, 40).g, 0);
    EXPECT_EQ(At(5, 5).r, 128) << "outside: the frame as it was";
    const Px mid = At(kW - 60, kH - 40);
    // Red is 0.5 * 0 + 0.5 * 128 = 64 and blue 0.5 * 255 + 0.5 * 128 = 191.5, hence the tolerance
    // of 2 for rounding.
    EXPECT_NEAR(mid.r, 64, 2) << "half blue over grey";
    EXPECT_NEAR(mid.b, 191, 2);
    EXPECT_EQ(mid.a, 255) << "the frame stays opaque for screenshots";
    // The rounded corner: the very corner pixel shows the frame, the edge is feathered.
    EXPECT_EQ(At(kW - 11, kH - 11).b, 128);
    // Scans the 20x20 square around the top left arc. Blue is 128 outside the shape and about 191
    // inside, so values strictly between 135 and 185 can only be partly covered edge pixels.
    int feathered = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (int b = At(kW - 110 + x, kH - 70 + y).b; b > 135 && b < 185) ++feathered;
    EXPECT_GT(feathered, 10) << "anti-aliased along the arc";

    EXPECT_LE(pass->drawCalls(), 1) << "shapes and text share the atlas: one batch";
}

TEST_F(GLUiPassTest, TextIsDrawnInsideItsRectAndNowhereElse) {
    std::string error;
    if (!ui.fonts().Load(error)) GTEST_SKIP() << error;
    Text& t = Ui::AddText(canvasObject, "speed", "188 km/h", 40, Anchor::Center, {0, 0}, {240, 60});
    t.alignment = HorizontalAlign::Center;
    t.color = {1, 1, 1, 1};
    Draw();
    // The optional is dereferenced unchecked: the widget must be shown, as it is after Draw.
    const UiRect r = *ui.WidgetRect("speed");
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // White over 128 grey passes 200 at about 57 % coverage, so faint glyph edges count on
            // neither side. The rect is tested at the pixel's centre.
            const bool bright = At(x, y).r > 200;
            if (r.Contains({x + 0.5f, y + 0.5f})) inside += bright;
            else outside += bright;
        }
    EXPECT_GT(inside, 300) << "the glyphs' solid pixels";
    EXPECT_EQ(outside, 0);
}

TEST_F(GLUiPassTest, TheDropShadowIsBehindTheGraphicAndOffsetDownAndRight) {
    Panel& square = Ui::AddPanel(canvasObject, "gas", Anchor::Center, {0, 0}, {80, 80});
    square.color = {1, 1, 1, 1};
    DropShadow& shadow = square.gameObject().AddComponent<DropShadow>();
    shadow.effectColor = {0, 0, 0, 1};
    // The effect's y points up, so -10 moves the shadow down. The square covers 120..200 by
    // 50..130 and its shadow 130..210 by 60..140, which puts (205, 135) in the shadow alone and
    // (115, 45) in neither.
    shadow.effectDistance = {10, -10, 0};
    Draw();
    const int cx = kW / 2, cy = kH / 2;
    EXPECT_EQ(At(cx, cy).r, 255) << "the graphic covers its own shadow";
    EXPECT_EQ(At(cx + 45, cy + 45).r, 0) << "the shadow shows right of and below the graphic";
    EXPECT_EQ(At(cx - 45, cy - 45).r, 128) << "and not up and to the left";
    shadow.set_enabled(false);
    Draw();
    EXPECT_EQ(At(cx + 45, cy + 45).r, 128);
}

TEST_F(GLUiPassTest, PicturesShowTheirTexelsTintedAndChangesAreUploaded) {
    // Two texels side by side: red and blue, stretched over a 100x50 image.
    auto tex = UiTexture::FromRgba(2, 1, {255, 0, 0, 255, 0, 0, 255, 255});
    // The texels meet at x = 50. The samples at x = 10 and x = 90 are far from that border, so
    // each shows one texel's pure colour.
    Image& img = Ui::AddImage(canvasObject, "picture", ImageShape::Rect, {1, 1, 1, 1}, Anchor::TopLeft, {0, 0}, {100, 50});
    img.texture = tex;
    Ui::AddPanel(canvasObject, "after", Anchor::BottomRight, {}, {20, 20}).color = {0, 1, 0, 1};
    Draw();
    EXPECT_EQ(At(10, 25).r, 255);
    EXPECT_EQ(At(10, 25).b, 0);
    EXPECT_EQ(At(90, 25).b, 255);
    EXPECT_EQ(At(kW - 5, kH - 5).g, 255) << "the batch goes back to the atlas after the picture";
    EXPECT_EQ(pass->drawCalls(), 2) << "the picture, then the atlas again";
    // Bytes 0 and 1 are the first texel's red and green, so it turns from red to green. Touch
    // comes after the writes to announce them. At half alpha green is 0.5 * 255 + 0.5 * 128 =
    // 191.5.
    tex->mutablePixels()[0] = 0;
    tex->mutablePixels()[1] = 255;
    tex->Touch();
    img.color = {1, 1, 1, 0.5f};
    Draw();
    EXPECT_NEAR(At(10, 25).g, 191, 2) << "the new texel, tinted half transparent";
}

TEST_F(GLUiPassTest, AScrollViewClipsItsContentToItsViewport) {
    ScrollView& sv = Ui::AddScrollView(canvasObject, "list", Anchor::TopLeft, {0, 0}, {200, 100});
    // The width of 0 is replaced by the view's own. The panel is 170 high in a viewport of 100, so
    // unclipped it would cover (50, 150).
    Panel& tall = Ui::AddPanel(sv.content->gameObject(), "tall", Anchor::Center, {}, {0, 170});
    tall.color = {0, 1, 0, 1};
    Draw();
    EXPECT_EQ(At(50, 50).g, 255);
    EXPECT_EQ(At(50, 150).g, 128) << "content below the viewport is cut off";
    // At most 170 - 100 = 70 can be scrolled, so the panel still fills the viewport at (50, 50)
    // afterwards.
    ui.Scroll({50, 50}, -1);
    Draw();
    EXPECT_EQ(At(50, 50).g, 255);
    EXPECT_EQ(At(50, 150).g, 128);
}

}  // namespace
}  // namespace Kestrel::Engine

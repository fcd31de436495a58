/*
 * Implements the fixture that the GL tests share: it makes one EGL context per process, builds
 * simple meshes and objects, and turns a rendered frame into pixels a test can look up. SetUp
 * makes the context current and only then creates the renderer. Draw stores the pixels together
 * with their size, and At and PixelOf rely on both, so a test draws before it calls either.
 */
#include "gl_scene.h"

#include <cmath>
#include <exception>

namespace Kestrel::Engine {

EglContext* GLScene::context_ = nullptr;
std::string GLScene::reason_;

void GLScene::SetUpTestSuite() {
    // A failed attempt is remembered through its reason, so later suites skip at once instead of
    // trying again.
    if (context_ || !reason_.empty()) return;
    try {
        context_ = new EglContext();
    } catch (const std::exception& e) {
        reason_ = e.what();
    }
}

void GLScene::TearDownTestSuite() {}  // one context serves every suite of the process

void GLScene::SetUp() {
    // The skip returns from SetUp here, so the renderer stays null and the test body does not run.
    if (!context_) GTEST_SKIP() << reason_;
    context_->MakeCurrent();
    rt.printErrors = false;
    rt.quality().antiAliasing = 0;
    rt.quality().shadows = ShadowQuality::Disable;
    renderer = std::make_unique<GLRenderer>(rt);
}

std::shared_ptr<Mesh> GLScene::Box(Vec3 size) {
    auto m = std::make_shared<Mesh>();
    const Vec3 h = size * 0.5f;
    // Each face: its normal n, and two axes u, v with Cross(u, v) = n, so (0, u, u+v) faces out.
    const Vec3 axes[6][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                             {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                             {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const auto& f : axes) {
        const Vec3 n = f[0], u = f[1], v = f[2];
        // Each face gets four vertices of its own, 24 in all. Shared corners would have their
        // normals averaged across faces, and the box would not be lit flat.
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        for (float su : {-1.0f, 1.0f})
            for (float sv : {-1.0f, 1.0f})
                m->positions.push_back(Scale(n + u * su + v * sv, h));
        // Corners: 0 (-u,-v), 1 (-u,+v), 2 (+u,-v), 3 (+u,+v).
        m->indices.insert(m->indices.end(), {base, base + 2, base + 3, base, base + 3, base + 1});
    }
    m->RecalculateNormals();
    return m;
}

std::shared_ptr<Mesh> GLScene::Square(float size, bool flipped) {
    auto m = std::make_shared<Mesh>();
    const float h = size * 0.5f;
    m->positions = {{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}};
    // Unflipped, the first triangle goes 0, 2, 1: its edges run along +z and +x, and their cross
    // product is +y. Swapping two corners reverses it.
    m->indices = flipped ? std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2} : std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3};
    m->RecalculateNormals();
    return m;
}

GameObject& GLScene::AddMesh(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                             Vec3 position, Quat rotation) {
    GameObject& o = rt.CreateObject(name);
    o.transform().SetPositionAndRotation(position, rotation);
    o.AddComponent<MeshFilter>().mesh = std::move(mesh);
    o.AddComponent<MeshRenderer>().material = std::move(material);
    return o;
}

Camera& GLScene::AddCamera(Vec3 position, Quat rotation) {
    GameObject& o = rt.CreateObject("Camera");
    o.transform().SetPositionAndRotation(position, rotation);
    Camera& c = o.AddComponent<Camera>();
    c.clearColor = {0, 0, 0, 1};
    return c;
}

Light& GLScene::AddSun(Quat rotation) {
    GameObject& o = rt.CreateObject("Sun");
    o.transform().set_rotation(rotation);
    Light& l = o.AddComponent<Light>();
    l.color = {1, 1, 1, 1};
    l.ambient = {0.2f, 0.2f, 0.2f, 1};
    return l;
}

void GLScene::Draw(int w, int h) {
    renderer->Render(w, h);
    pixels = renderer->ReadPixels(width, height);
    // A failed assertion leaves only this function; the calling test carries on.
    ASSERT_EQ(width, w);
    ASSERT_EQ(height, h);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(w * h * 4));
}

Rgba GLScene::At(int x, int y) const {
    // Four bytes per pixel, top row first: in a frame 160 wide, (2, 2) starts at byte (2 * 160 +
    // 2) * 4 = 1288.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

void GLScene::PixelOf(const Camera& camera, Vec3 world, int& x, int& y) const {
    const Transform& t = camera.transform();
    // The aspect ratio comes from the last frame read back, which must have a height above zero.
    const Mat4 vp = Mat4::Perspective(camera.fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                                      camera.nearClipPlane, camera.farClipPlane) *
                    Mat4::View(t.position(), t.rotation());
    const Vec3 ndc = vp.TransformPoint(world);
    // Maps -1..1 to pixels, so 0 lands on column 80 of 160. The y axis is flipped because rows
    // count from the top.
    x = static_cast<int>(std::floor((ndc.x * 0.5f + 0.5f) * static_cast<float>(width)));
    y = static_cast<int>(std::floor((0.5f - ndc.y * 0.5f) * static_cast<float>(height)));
}

}  // namespace Kestrel::Engine

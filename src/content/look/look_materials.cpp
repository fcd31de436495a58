/*
 * Makes each shared material on first request and then hands out the same instance for the rest of
 * the run. Fixed materials live in function statics, whose first construction C++ makes
 * thread-safe; those made from records live in a cache that needs its own lock. Callers get
 * pointers to the shared objects, so a change made through one shows for every holder.
 */
#include "content/look/look_materials.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace Kestrel::Content {

using Engine::Color;
using Engine::Material;
using Engine::ShaderKind;

std::shared_ptr<Material> SharedMaterial(const Material& record) {
    using Key = std::tuple<std::string, float, float, float, float, int>;
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<Material>> cache;
    // Only the name, colour and shader tell records apart. If two agree in these, the second gets
    // the first one's material, whatever its other fields say.
    const Key key{record.name, record.color.r, record.color.g, record.color.b, record.color.a,
                  static_cast<int>(record.shader)};
    // Held over both lookup and insertion, so two threads cannot each make a material for one key.
    // It does not guard later changes to the material.
    std::lock_guard lock(mutex);
    auto& slot = cache[key];
    // A new key starts with a null slot, filled here once.
    if (!slot) slot = std::make_shared<Material>(record);
    return slot;
}

std::shared_ptr<Material> RailConcreteMaterial() {
    static const auto m = std::make_shared<Material>("RailConcrete", Color{0.78f, 0.78f, 0.75f, 1});
    return m;
}

std::shared_ptr<Material> StructureMaterial() {
    static const auto m = std::make_shared<Material>("Structure", Color{0.55f, 0.56f, 0.55f, 1});
    return m;
}

std::shared_ptr<Material> TrimMaterial() {
    static const auto m = std::make_shared<Material>("Trim", Color{1, 1, 1, 1});
    return m;
}

std::shared_ptr<Material> LampMaterial() {
    static const auto m = std::make_shared<Material>("Lamp", Color{1, 1, 1, 1}, ShaderKind::Unlit);
    return m;
}

const std::vector<std::shared_ptr<Material>>& TrafficPaintMaterials() {
    // Mostly the whites, silvers and darks of real traffic, a few bright ones to pick out.
    static const std::vector<std::shared_ptr<Material>> paints = [] {
        const std::pair<const char*, Color> colours[] = {
            {"White", {0.88f, 0.88f, 0.86f, 1}},  {"Silver", {0.62f, 0.64f, 0.66f, 1}},
            {"Black", {0.08f, 0.08f, 0.09f, 1}},  {"NavyBlue", {0.10f, 0.16f, 0.36f, 1}},
            {"Red", {0.62f, 0.06f, 0.05f, 1}},    {"Beige", {0.72f, 0.64f, 0.50f, 1}},
            {"DarkGreen", {0.10f, 0.30f, 0.18f, 1}}, {"SkyBlue", {0.35f, 0.58f, 0.80f, 1}},
            {"Yellow", {0.90f, 0.72f, 0.10f, 1}},
        };
        std::vector<std::shared_ptr<Material>> out;
        for (const auto& [name, colour] : colours)
            out.push_back(std::make_shared<Material>(std::string("TrafficPaint") + name, colour));
        return out;
    }();
    return paints;
}

}  // namespace Kestrel::Content

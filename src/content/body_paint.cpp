/*
 * Creates both paint materials on the first call and returns the same list afterwards, so a colour
 * set on them reaches every holder.
 */
#include "content/body_paint.h"

namespace Kestrel::Content {

const std::vector<std::shared_ptr<Engine::Material>>& BodyPaintMaterials() {
    static const std::vector<std::shared_ptr<Engine::Material>> materials{
        std::make_shared<Engine::Material>("CarBody", Engine::Color{0.67f, 0, 0, 1}),
        std::make_shared<Engine::Material>("CarBodyMirrors", Engine::Color{0.67f, 0, 0, 1}),
    };
    return materials;
}

}  // namespace Kestrel::Content

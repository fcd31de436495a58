/*
 * Settles on a sky material, remembered or freshly drawn, and puts it on the Skybox of the same
 * object.
 */
#include "presentation/random_skybox.h"

#include <stdexcept>

#include "platform/render/skybox.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

void RandomSkybox::OnStart() {
    std::shared_ptr<Engine::Material> sky;
    // Reuse takes no draw from the random stream and works even with an empty list.
    if (useLastSkybox && lastSkybox_) {
        sky = lastSkybox_;
    } else {
        if (skyboxies.empty()) throw std::invalid_argument("RandomSkybox: no sky materials to pick from");
        const int k = runtime().random().RangeInclusive(0, static_cast<int>(skyboxies.size()) - 1);
        sky = skyboxies[static_cast<std::size_t>(k)];
        // Remembered even when useLastSkybox is false here, so a later instance can reuse it.
        lastSkybox_ = sky;
    }
    auto* skybox = GetComponent<Engine::Skybox>();
    if (!skybox) throw std::logic_error("RandomSkybox: no Skybox on " + gameObject().name);
    skybox->material = sky;
}

}  // namespace Kestrel

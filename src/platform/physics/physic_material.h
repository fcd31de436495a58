// Friction and bounce of a surface. Data only: the solver does not read it yet; road assets carry
// it so that surfaces keep their tuning when it does.
#pragma once

namespace Kestrel::Engine {

struct PhysicMaterial {
    float dynamicFriction = 0.6f;  // coefficient while sliding; 0.6 is the engine's usual default
    float staticFriction = 0.6f;   // coefficient at rest
    float bounciness = 0.0f;       // 0 (no bounce) .. 1 (elastic); road surfaces do not bounce
};

}  // namespace Kestrel::Engine

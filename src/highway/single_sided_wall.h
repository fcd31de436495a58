// Wall models for a road edge with a wall on one side only.
#pragma once

#include "highway/wall.h"

namespace Corvid::Highway {

class SingleSidedWall final : public Wall {};

}  // namespace Corvid::Highway

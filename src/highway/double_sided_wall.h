// Wall models for a road edge walled on both sides (a median between carriageways).
#pragma once

#include "highway/wall.h"

namespace Corvid::Highway {

class DoubleSidedWall final : public Wall {};

}  // namespace Corvid::Highway

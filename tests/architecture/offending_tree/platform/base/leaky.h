// A runtime header that reaches into the game: the include check must fail on this tree.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "core/program.h"

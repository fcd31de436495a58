// Road cover asset; it carries no settings of its own yet.
#pragma once

namespace Corvid::Highway {

struct Cover {};

}  // namespace Corvid::Highway

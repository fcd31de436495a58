/*
 * The failure path of KESTREL_ASSERT: reports on stderr, flushes because abort need not, and never
 * returns.
 */
#include "platform/base/assert.h"

#include <cstdio>
#include <cstdlib>

namespace Kestrel::Engine {

void AssertionFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "assertion failed: %s\n  %s\n  at %s:%d\n", condition, message, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace Kestrel::Engine

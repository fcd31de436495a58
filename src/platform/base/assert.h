// Invariants said out loud. KESTREL_ASSERT(condition, message) stops a debug build at once with
// the message, which says what to set and where; a release build (NDEBUG) goes on, and the code
// after the assertion takes its safe fallback: every use has one, so bad content degrades
// instead of crashing. Tests that feed bad values check the fallback with EXPECT_DEBUG_DEATH.
#pragma once

namespace Kestrel::Engine {

// Prints "assertion failed" with the condition, the message and the place, then aborts.
[[noreturn]] void AssertionFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace Kestrel::Engine

#ifdef NDEBUG
#define KESTREL_ASSERT(condition, message) ((void)0)
#else
#define KESTREL_ASSERT(condition, message) \
    ((condition) ? (void)0 : ::Kestrel::Engine::AssertionFailed(#condition, message, __FILE__, __LINE__))
#endif

// An offscreen OpenGL 3.3 core context with no display at all (Mesa's surfaceless platform), for
// screenshots and tests on machines without a window system. The renderer draws into its own
// framebuffers, so it needs no surface.
#pragma once

namespace Kestrel::Engine {

class EglContext {
public:
    // Creates the context and makes it current on this thread. Throws std::runtime_error with a
    // one-line reason when the platform, the API or the context is unavailable. The display is
    // the process's one surfaceless display; `terminateDisplay` false leaves it initialised when
    // the context goes, for contexts on other threads that may still be using it.
    explicit EglContext(bool terminateDisplay = true);
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    void MakeCurrent();

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    bool terminateDisplay_ = true;
};

}  // namespace Kestrel::Engine

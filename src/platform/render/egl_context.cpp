/*
 * Brings up a desktop OpenGL context on Mesa's surfaceless EGL display, turning a failed step into
 * a std::runtime_error that says which one. The constructor goes from display to config to context
 * and ends with the context current on the calling thread. From eglInitialize on, its catch block
 * does the cleanup, since the destructor does not run for an object whose constructor threw.
 */
#include "platform/render/egl_context.h"

#include <epoxy/egl.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Kestrel::Engine {
namespace {

// Matches whole names in a space-separated list: a bare strstr would also accept a longer name
// that merely begins with this one. A null list, which eglQueryString returns on failure, counts
// as having nothing.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// eglGetError reports and clears the status of this thread's latest EGL call, so call this
// straight after the failing one.
[[noreturn]] void Fail(const std::string& what) {
    char code[32];
    std::snprintf(code, sizeof code, " (EGL error 0x%04x)", static_cast<unsigned>(eglGetError()));
    throw std::runtime_error("offscreen GL unavailable: " + what + code);
}

}  // namespace

EglContext::EglContext(bool terminateDisplay) : terminateDisplay_(terminateDisplay) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        throw std::runtime_error("offscreen GL unavailable: EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) Fail("no eglGetPlatformDisplayEXT");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) Fail("no surfaceless display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) Fail("eglInitialize failed");
    display_ = display;
    try {
        if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
            throw std::runtime_error("offscreen GL unavailable: EGL_KHR_surfaceless_context missing");
        if (!eglBindAPI(EGL_OPENGL_API)) Fail("desktop OpenGL API not supported");
        // The surfaceless platform has no window configs (the default surface type); pbuffer
        // ones serve, and drivers that know no-config contexts need none at all.
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches, leaving count at 0, so both results
        // are tested.
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) {
            if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context"))
                Fail("no OpenGL config");
            config = EGL_NO_CONFIG_KHR;
        }
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
        if (context == EGL_NO_CONTEXT) Fail("cannot create an OpenGL 3.3 core context");
        // Stored before MakeCurrent, which reads the member, and so that the catch block can
        // destroy the context if that call fails.
        context_ = context;
        MakeCurrent();
    } catch (...) {
        if (context_) eglDestroyContext(display, context_);
        if (terminateDisplay_) eglTerminate(display);
        throw;
    }
}

EglContext::~EglContext() {
    // Unbind first: EGL puts off destroying a context while it is current on a thread.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    if (terminateDisplay_) eglTerminate(display_);
    else eglReleaseThread();
}

void EglContext::MakeCurrent() {
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) Fail("eglMakeCurrent failed");
}

}  // namespace Kestrel::Engine

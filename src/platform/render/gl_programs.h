// The renderer's shader programs: the source bodies are shared between desktop GL 3.3 core and
// GLES 3.0, and only the prelude (version, precision, feature defines) differs. The surface
// program comes in variants by feature so that llvmpipe never pays for a branch it does not take.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Kestrel::Engine {

// Uniform locations of one program; -1 where a variant lacks one.
struct GLProgram {
    unsigned id = 0;
    int viewProj = -1, model = -1, normalMatrix = -1, lightViewProj0 = -1, lightViewProj1 = -1, mvp = -1;
    int cascade = -1, shadowRect0 = -1, shadowRect1 = -1, shadowInner0 = -1, shadowInner1 = -1;
    int color = -1, texture = -1, shadowMap = -1, shadowNormalOffset = -1, shadowBias = -1;
    int sunDir = -1, sunColor = -1, ambient = -1, cameraPos = -1, fog = -1;
    int skyForward = -1, skyRight = -1, skyUp = -1, skySun = -1, sunDisc = -1, skyTurn = -1;
    int scene = -1, skyCube = -1, viewport = -1, receiveShadows = -1;
    std::uint64_t frameStamp = 0;  // the frame whose shared uniforms it holds
};

class GLPrograms {
public:
    enum Feature : unsigned { kLit = 1, kShadows = 2, kTexture = 4, kThinLines = 8 };

    GLPrograms();  // needs a current context; compiles lazily
    ~GLPrograms();
    GLPrograms(const GLPrograms&) = delete;
    GLPrograms& operator=(const GLPrograms&) = delete;

    // Throw std::runtime_error with the driver's log when a shader does not compile.
    GLProgram& Surface(unsigned features);
    GLProgram& Particle(bool textured);
    GLProgram& Depth();
    GLProgram& Sky();  // the sky drawn from its baked cube
    GLProgram& EdgeSmoothing();  // the post-processed anti-aliasing over the finished scene

private:
    GLProgram Build(const char* vertex, const char* fragment, const std::string& defines);

    bool desktop_ = true;
    std::array<GLProgram, 16> surface_{};
    std::array<GLProgram, 2> particle_{};
    GLProgram depth_, sky_, edges_;
};

}  // namespace Kestrel::Engine

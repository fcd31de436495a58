/*
 * Keeps the GLSL text of the surface, particle, shadow depth, sky and edge smoothing programs, and
 * turns it into linked GL programs on demand. An accessor looks at its slot and, while the id
 * there is 0, calls Build, which compiles both stages behind a common prelude, links them, looks
 * up the uniform locations and ties the samplers to texture units. Later calls return the same
 * slot by reference, so what a caller notes in it, such as the frame stamp, lasts between calls.
 * The context must be current for the constructor, for the accessors and for the destructor once a
 * program exists.
 */
#include "platform/render/gl_programs.h"

#include <epoxy/gl.h>

#include <stdexcept>

namespace Kestrel::Engine {
namespace {

// ---- surfaces: Standard (lit, optionally shadowed) and Unlit, both fogged
const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
#ifdef THIN_LINES
uniform vec2 uViewport;  // pixels
out float vCoverage;
// The line through this vertex widened on the screen to a pixel at least: the vertex moves out
// from the line's middle across it, and the line is blended by the share it really covers.
vec4 WidenedLine(out float coverage) {
    vec3 offset = vec3(aUv.x, -dot(aNormal.xz, aUv) / max(aNormal.y, 0.1), aUv.y);  // in the surface's plane
    vec3 middle = (uModel * vec4(aPosition - offset, 1.0)).xyz;
    vec3 across = (uModel * vec4(offset, 0.0)).xyz;
    vec3 along = cross(uNormalMatrix * aNormal, across);
    vec4 m = uViewProj * vec4(middle, 1.0), a = uViewProj * vec4(middle + across, 1.0);
    vec4 l = uViewProj * vec4(middle + along, 1.0);
    float widen = 1.0;
    if (m.w > 1e-3 && a.w > 1e-3 && l.w > 1e-3) {
        vec2 sa = (a.xy / a.w - m.xy / m.w) * 0.5 * uViewport, sl = (l.xy / l.w - m.xy / m.w) * 0.5 * uViewport;
        float run = length(sl);
        // Pixels from the middle to this side, square to the line as the screen shows it.
        float side = run > 1e-4 ? abs(sa.x * sl.y - sa.y * sl.x) / run : length(sa);
        widen = max(1.0, 0.5 / max(side, 1e-3));
    }
    coverage = 1.0 / widen;
    return vec4(middle + across * widen, 1.0);
}
#endif
#ifdef SHADOWS
uniform mat4 uLightViewProj0;  // the near cascade
uniform mat4 uLightViewProj1;  // the far one
uniform vec2 uShadowNormalOffset;  // m per cascade: moves the lookup off the surface against acne
uniform vec2 uShadowBias;          // per cascade
uniform vec4 uShadowRect0;  // where each cascade lies in the map: xy its corner, zw its size
uniform vec4 uShadowRect1;
// Where the lookup reads the map, its depth compared a little in front: orthographic, so no w
// to carry and linear across a face. Done here, the pixel has only to pick a cascade.
out vec3 vShadow0;
out vec3 vShadow1;
vec3 InMap(mat4 lightViewProj, vec3 world, vec4 rect, float bias) {
    vec3 p = (lightViewProj * vec4(world, 1.0)).xyz * 0.5 + 0.5;
    return vec3(rect.xy + rect.zw * p.xy, p.z - bias);
}
#endif
void main() {
#ifdef THIN_LINES
    vec4 world = WidenedLine(vCoverage);
#else
    vec4 world = uModel * vec4(aPosition, 1.0);
#endif
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vColor = aColor;
    vUv = aUv;
#ifdef SHADOWS
    vec3 n = normalize(vNormal);
    vShadow0 = InMap(uLightViewProj0, world.xyz + n * uShadowNormalOffset.x, uShadowRect0, uShadowBias.x);
    vShadow1 = InMap(uLightViewProj1, world.xyz + n * uShadowNormalOffset.y, uShadowRect1, uShadowBias.y);
#endif
    gl_Position = uViewProj * world;
}
)";

// Ambient light is added outside the shadow term, so a shadowed surface keeps it and loses only
// the sun. With uReceiveShadows at 0 the mix gives 1 whatever the lookup said. Fog is the share of
// the surface's own colour that survives: at a density of 0.01 and 100 m it is exp(-1), about
// 0.37, so 63% of the result is fog colour, and a density of 0 gives exactly 1. Alpha takes no
// fog, so a blended surface stays as transparent as it was. The in variables under THIN_LINES and
// SHADOWS need their outs in the vertex stage.
const char* kSurfaceFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uCameraPos;
uniform vec4 uFog;  // rgb colour, a density per metre (0: no fog)
#ifdef THIN_LINES
in float vCoverage;
#endif
#ifdef TEXTURE
uniform sampler2D uTexture;
#endif
#ifdef LIT
uniform vec3 uSunDir;  // toward the sun
uniform vec3 uSunColor;
uniform vec3 uAmbient;
#endif
#ifdef SHADOWS
in vec3 vShadow0;
in vec3 vShadow1;
uniform highp sampler2DShadow uShadowMap;  // the two cascades side by side
uniform vec4 uCascade;       // xyz the camera's forward, w where the near cascade ends (m along it)
uniform vec4 uShadowInner0;  // each cascade's region of the map less half a texel: xy lowest, zw highest
uniform vec4 uShadowInner1;
uniform float uReceiveShadows;  // 0 for a surface that takes none: it shares the program all the same
float SunVisible() {
    // Selected values and one lookup: a software rasteriser runs both sides of a branch.
    bool near = dot(vWorld - uCameraPos, uCascade.xyz) < uCascade.w;
    vec3 p = near ? vShadow0 : vShadow1;
    vec4 inner = near ? uShadowInner0 : uShadowInner1;
    // Beyond the cascade nothing casts; in its last half texel the filter would read the other's.
    if (p.x <= inner.x || p.y <= inner.y || p.x >= inner.z || p.y >= inner.w || p.z >= 1.0) return 1.0;
    // The map has one level: an explicit one spares the rasteriser working one out per pixel.
    return textureLod(uShadowMap, p, 0.0);
}
#endif
void main() {
    vec4 albedo = uColor * vColor;
#ifdef THIN_LINES
    albedo.a *= vCoverage;
#endif
#ifdef TEXTURE
    albedo *= texture(uTexture, vUv);
#endif
    vec3 c = albedo.rgb;
#ifdef LIT
    float sun = max(dot(normalize(vNormal), uSunDir), 0.0);
#ifdef SHADOWS
    // Not only where the sun is in front: a branch costs a software rasteriser more to compile
    // than the lookup it would spare, which it runs for the whole block of pixels anyway.
    sun *= mix(1.0, SunVisible(), uReceiveShadows);
#endif
    c *= uAmbient + uSunColor * sun;
#endif
    float fog = exp(-uFog.a * length(vWorld - uCameraPos));
    fragColor = vec4(mix(uFog.rgb, c, fog), albedo.a);
}
)";

// ---- particles: quads built on the CPU in world space
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
void main() {
    vWorld = aPosition;
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The round spark measures from the middle of the quad, so its texture coordinates must run from 0
// to 1. At (0.5, 0.5) the length is 0 and alpha stays whole; at (0.875, 0.5) it is 0.75,
// smoothstep gives 0.5 and alpha is halved; from 1 outward, corners included, it is 0. As on
// surfaces, fog changes the colour and leaves alpha alone.
const char* kParticleFragment = R"(
in vec3 vWorld;
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uCameraPos;
uniform vec4 uFog;
#ifdef TEXTURE
uniform sampler2D uTexture;
#endif
void main() {
    vec4 c = uColor * vColor;
#ifdef TEXTURE
    c *= texture(uTexture, vUv);
#else
    c.a *= 1.0 - smoothstep(0.5, 1.0, length(vUv * 2.0 - 1.0));  // a soft round spark
#endif
    float fog = exp(-uFog.a * length(vWorld - uCameraPos));
    fragColor = vec4(mix(uFog.rgb, c.rgb, fog), c.a);
}
)";

// ---- the shadow map's depth pass
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPosition, 1.0); }
)";

// Depth is written by the fixed pipeline, so there is nothing to output. The empty stage is still
// needed: GLES 3.0 does not link a program without a fragment shader, and Build compiles both
// stages.
const char* kDepthFragment = R"(
void main() {}
)";

// ---- the sky: one triangle over the screen at the far plane, drawn where nothing else is
const char* kSkyVertex = R"(
uniform vec3 uSkyForward;
uniform vec3 uSkyRight;  // scaled by the tangent of the half field of view
uniform vec3 uSkyUp;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vDir = uSkyForward + p.x * uSkyRight + p.y * uSkyUp;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient and the clouds come from a cube map baked in the sky's own frame (sky_bake.h),
// turned with the sky; the sun disc and its glow go on top, small and sharp and cheap.
const char* kSkyFragment = R"(
in vec3 vDir;
out vec4 fragColor;
uniform vec3 uSunColor;
uniform vec3 uSkySun;   // toward the sun disc
uniform vec2 uSunDisc;  // cosines of the disc's outer and inner edge; above 1: no disc
uniform vec2 uSkyTurn;  // cosine and sine of the sky's turn about world up
uniform samplerCube uSkyCube;
void main() {
    vec3 d = normalize(vDir);
    // Into the sky's own frame, where the cube was baked.
    vec3 w = vec3(d.x * uSkyTurn.x - d.z * uSkyTurn.y, d.y, d.x * uSkyTurn.y + d.z * uSkyTurn.x);
    vec3 c = textureLod(uSkyCube, w, 0.0).rgb;  // one level
    float s = dot(d, uSkySun);
    float hasSun = step(uSunDisc.x, 1.0);
    float disc = hasSun * smoothstep(uSunDisc.x, uSunDisc.y, s);
    float glow = hasSun * 0.25 * pow(max(s, 0.0), 64.0) * step(-0.02, d.y);
    fragColor = vec4(mix(c, uSunColor, disc) + uSunColor * glow * (1.0 - disc), 1.0);
}
)";

// ---- edge smoothing: anti-aliasing of the finished frame, one full-screen pass
// Where the luma contrast around a pixel is high, the edge through it is found (horizontal or
// vertical, and on which side), followed both ways to its ends, and the pixel is blended with
// its neighbour across the edge by how far it is from the nearer end: a stair of a long, shallow
// edge turns into a ramp, as coverage would shade it. Lone features smaller than a pixel are
// softened by their contrast with the neighbourhood instead. Pixels without an edge are
// discarded (the frame under the pass already holds them): a software rasteriser then skips the
// rest of the shader for whole blocks of them. Every read is a texel fetch, no filtering: on
// llvmpipe a filtered lookup costs several fetches.
const char* kEdgeVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The contrast needed grows with brightness: a brightest luma of 0.8 asks for a range of 0.1,
// while in the dark the floor of 0.0312 holds. The search starts one pixel out and adds strides of
// 2, 4, 8, 16 and 32, so it reaches 63 pixels each way. With the ends 1 and 7 pixels off, the
// blend is 0.5 - 1/8 = 0.375 of the neighbour; halfway between the ends it is 0. The lone feature
// term can reach 0.75, and the larger of the two wins.
const char* kEdgeFragment = R"(
out vec4 fragColor;
uniform sampler2D uScene;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec4 At(ivec2 p) { return texelFetch(uScene, p, 0); }
float LumaAt(ivec2 p) { return Luma(texelFetch(uScene, p, 0).rgb); }
void main() {
    ivec2 last = textureSize(uScene, 0) - 1;
    vec4 centre = At(ivec2(gl_FragCoord.xy));
    ivec2 p = clamp(ivec2(gl_FragCoord.xy), ivec2(1), last - 1);  // the border's neighbours from one pixel in
    vec4 cn = At(p + ivec2(0, 1)), cs = At(p - ivec2(0, 1)), ce = At(p + ivec2(1, 0)), cw = At(p - ivec2(1, 0));
    float m = Luma(centre.rgb), n = Luma(cn.rgb), s = Luma(cs.rgb), e = Luma(ce.rgb), w = Luma(cw.rgb);
    float hi = max(max(max(n, s), max(e, w)), m), lo = min(min(min(n, s), min(e, w)), m);
    float range = hi - lo;
    if (range < max(0.0312, hi * 0.125)) discard;
    float ne = LumaAt(p + ivec2(1, 1)), nw = LumaAt(p + ivec2(-1, 1));
    float se = LumaAt(p + ivec2(1, -1)), sw = LumaAt(p + ivec2(-1, -1));
    // Which way the luma changes most: from row to row (a horizontal edge) or from column to
    // column, by the second differences down each column and along each row.
    float byRows = abs(nw + sw - 2.0 * w) + 2.0 * abs(n + s - 2.0 * m) + abs(ne + se - 2.0 * e);
    float byColumns = abs(nw + ne - 2.0 * n) + 2.0 * abs(w + e - 2.0 * m) + abs(sw + se - 2.0 * s);
    bool horizontal = byRows >= byColumns;
    float below = horizontal ? s : w, above = horizontal ? n : e;
    float gradBelow = abs(below - m), gradAbove = abs(above - m);
    bool toAbove = gradAbove > gradBelow;
    ivec2 side = horizontal ? ivec2(0, toAbove ? 1 : -1) : ivec2(toAbove ? 1 : -1, 0);
    ivec2 dir = horizontal ? ivec2(1, 0) : ivec2(0, 1);
    float edgeLuma = 0.5 * (m + (toAbove ? above : below));
    float gradient = 0.25 * max(gradBelow, gradAbove);
    // Along the edge both ways, in doubling strides, on the two rows beside it averaged (the
    // luma of the edge line itself), until the luma leaves the edge's. The first step is in the
    // neighbourhood already read.
    ivec2 p1 = p - dir, p2 = p + dir;
    float end1 = 0.5 * ((horizontal ? w : s) + (horizontal ? (toAbove ? nw : sw) : (toAbove ? se : sw))) - edgeLuma;
    float end2 = 0.5 * ((horizontal ? e : n) + (horizontal ? (toAbove ? ne : se) : (toAbove ? ne : nw))) - edgeLuma;
    bool done1 = abs(end1) >= gradient, done2 = abs(end2) >= gradient;
    ivec2 rowsLo = max(-side, ivec2(0)), rowsHi = last - max(side, ivec2(0));  // both rows in the frame
    int stride = 1;
    for (int i = 0; i < 5 && !(done1 && done2); ++i) {
        stride *= 2;
        if (!done1) {
            p1 = clamp(p1 - dir * stride, rowsLo, rowsHi);
            end1 = 0.5 * (LumaAt(p1) + LumaAt(p1 + side)) - edgeLuma;
            done1 = abs(end1) >= gradient;
        }
        if (!done2) {
            p2 = clamp(p2 + dir * stride, rowsLo, rowsHi);
            end2 = 0.5 * (LumaAt(p2) + LumaAt(p2 + side)) - edgeLuma;
            done2 = abs(end2) >= gradient;
        }
    }
    float d1 = float(horizontal ? p.x - p1.x : p.y - p1.y);
    float d2 = float(horizontal ? p2.x - p.x : p2.y - p.y);
    // Only the end where the edge turns the way the centre lies moves the blend.
    bool turns = ((d1 < d2 ? end1 : end2) < 0.0) != (m < edgeLuma);
    float offset = turns ? 0.5 - min(d1, d2) / max(d1 + d2, 1.0) : 0.0;
    float average = (2.0 * (n + s + e + w) + ne + nw + se + sw) / 12.0;
    float sub = clamp(abs(average - m) / range, 0.0, 1.0);
    sub = (-2.0 * sub + 3.0) * sub * sub;
    offset = max(offset, sub * sub * 0.75);
    fragColor = mix(centre, horizontal ? (toAbove ? cn : cs) : (toAbove ? ce : cw), offset);
}
)";

// GLSL ES wants the version directive on the very first line, so this text goes before a body and
// the bodies carry none. The ES fragment stage has no default precision for floats and only
// mediump for ints, hence the two precision lines. The defines come last, ahead of the #ifdefs
// that test them.
std::string Prelude(bool desktop, const std::string& defines) {
    std::string s = desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
    return s + defines;
}

// Returns a shader the caller owns and must delete. On failure the log is read first, since it
// goes with the shader, then the shader is deleted before the throw. GL copies the source, so the
// string need not outlive the call.
unsigned Compile(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed, so an empty log still ends in a terminator; a longer one is cut to 2047
        // characters.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("shader does not compile: ") + log);
    }
    return shader;
}

}  // namespace

// Asked of the current context once; the answer picks the prelude for programs built much later,
// so those must be built under the same kind of context.
GLPrograms::GLPrograms() : desktop_(epoxy_is_desktop_gl()) {}

// An id of 0 marks a slot that was never built. If none was, no GL call is made here.
GLPrograms::~GLPrograms() {
    for (auto& p : surface_) if (p.id) glDeleteProgram(p.id);
    for (auto& p : particle_) if (p.id) glDeleteProgram(p.id);
    if (depth_.id) glDeleteProgram(depth_.id);
    if (sky_.id) glDeleteProgram(sky_.id);
    if (edges_.id) glDeleteProgram(edges_.id);
}

GLProgram GLPrograms::Build(const char* vertex, const char* fragment, const std::string& defines) {
    // Both stages get the same defines. The outs of the vertex stage and the ins of the fragment
    // stage stand under the same #ifdefs, so different sets would break the link.
    const std::string prelude = Prelude(desktop_, defines);
    GLuint vs = Compile(GL_VERTEX_SHADER, prelude + vertex);
    GLuint fs = 0;
    // The vertex shader is a bare GL name with no owner, so it has to be deleted by hand before
    // the error goes on to the caller.
    try {
        fs = Compile(GL_FRAGMENT_SHADER, prelude + fragment);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    GLuint id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // GL only marks an attached shader for deletion and frees it with the program. Doing this
    // before the link status is read covers the failing path too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        glDeleteProgram(id);
        throw std::runtime_error(std::string("shader program does not link: ") + log);
    }
    GLProgram p;
    p.id = id;
    // GL answers -1 for a name the program lacks or has optimised away, and ignores a glUniform
    // call on location -1. One list of names therefore serves all the programs.
    auto at = [id](const char* name) { return glGetUniformLocation(id, name); };
    p.viewProj = at("uViewProj");
    p.model = at("uModel");
    p.normalMatrix = at("uNormalMatrix");
    p.lightViewProj0 = at("uLightViewProj0");
    p.lightViewProj1 = at("uLightViewProj1");
    p.cascade = at("uCascade");
    p.shadowInner0 = at("uShadowInner0");
    p.shadowInner1 = at("uShadowInner1");
    p.shadowRect0 = at("uShadowRect0");
    p.shadowRect1 = at("uShadowRect1");
    p.mvp = at("uMVP");
    p.color = at("uColor");
    p.texture = at("uTexture");
    p.shadowMap = at("uShadowMap");
    p.shadowNormalOffset = at("uShadowNormalOffset");
    p.shadowBias = at("uShadowBias");
    p.sunDir = at("uSunDir");
    p.sunColor = at("uSunColor");
    p.ambient = at("uAmbient");
    p.cameraPos = at("uCameraPos");
    p.fog = at("uFog");
    p.skyForward = at("uSkyForward");
    p.skyRight = at("uSkyRight");
    p.skyUp = at("uSkyUp");
    p.skySun = at("uSkySun");
    p.sunDisc = at("uSunDisc");
    p.skyTurn = at("uSkyTurn");
    p.scene = at("uScene");
    p.skyCube = at("uSkyCube");
    p.viewport = at("uViewport");
    p.receiveShadows = at("uReceiveShadows");
    // Samplers are fixed units: 0 the main texture, 1 the shadow map.
    glUseProgram(id);
    // glUniform acts on the program in use, hence the glUseProgram above; it stays in use
    // afterwards, so a caller must not assume its earlier program is still bound. The values are
    // kept by the program and need setting only once. The main texture, the scene and the sky cube
    // can share unit 0 because no program here declares two of them. The shadow map can be sampled
    // in the same draw as the main texture, so it needs a unit of its own.
    if (p.texture >= 0) glUniform1i(p.texture, 0);
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, 1);
    if (p.scene >= 0) glUniform1i(p.scene, 0);
    if (p.skyCube >= 0) glUniform1i(p.skyCube, 0);
    return p;
}

// The mask keeps the index within the 16 slots, one for each mix of the four feature bits: kLit
// with kTexture is 1 + 4 = slot 5.
GLProgram& GLPrograms::Surface(unsigned features) {
    GLProgram& p = surface_[features & 15];
    if (!p.id) {
        std::string defines;
        // This variant reads aUv as the vertex's x and z offset from the line's middle, in the
        // mesh's own space, and aNormal to find the matching height. A side only 0.1 pixel from
        // the middle is widened 5 times, to half a pixel, and its alpha falls to 0.2; from 0.5
        // pixel on, nothing changes. A mesh drawn with it must carry such offsets.
        if (features & kThinLines) defines += "#define THIN_LINES 1\n";
        if (features & kLit) defines += "#define LIT 1\n";
        // Shadows only dim the sun, which exists only under LIT. Asked for without kLit, the bit
        // still picks its own slot (2 rather than 0), but the same source is compiled as without
        // it.
        if ((features & kShadows) && (features & kLit)) defines += "#define SHADOWS 1\n";
        if (features & kTexture) defines += "#define TEXTURE 1\n";
        // The slot is written only after Build returns. When it throws, the id stays 0 and the
        // next call tries again.
        p = Build(kSurfaceVertex, kSurfaceFragment, defines);
    }
    return p;
}

// The textured and plain variants have separate slots, so a caller can switch between them without
// a rebuild.
GLProgram& GLPrograms::Particle(bool textured) {
    GLProgram& p = particle_[textured ? 1 : 0];
    if (!p.id) p = Build(kParticleVertex, kParticleFragment, textured ? "#define TEXTURE 1\n" : "");
    return p;
}

// Needs only positions and uMVP; apart from mvp the locations stay -1.
GLProgram& GLPrograms::Depth() {
    if (!depth_.id) depth_ = Build(kDepthVertex, kDepthFragment, "");
    return depth_;
}

// Drawn as three vertices without attributes: gl_VertexID 0, 1 and 2 give (-1,-1), (3,-1) and
// (-1,3), a triangle that covers the whole screen. Its depth lands exactly on the far plane, so
// against a buffer cleared to 1 the depth test must let equal values pass; GL_LESS would reject
// the sky everywhere.
GLProgram& GLPrograms::Sky() {
    if (!sky_.id) sky_ = Build(kSkyVertex, kSkyFragment, "");
    return sky_;
}

// Draws the same kind of three-vertex triangle. Its target must already hold the frame, as after
// GLRenderTarget::Resolve, because discarded pixels keep what is there. It must also not be the
// framebuffer whose texture is being read.
GLProgram& GLPrograms::EdgeSmoothing() {
    if (!edges_.id) edges_ = Build(kEdgeVertex, kEdgeFragment, "");
    return edges_;
}

}  // namespace Kestrel::Engine

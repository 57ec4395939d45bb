/*
 * Owns the OpenGL context and the objects shared by drawing: shader programs, streaming buffers,
 * framebuffers and samplers. create starts SDL video, makes a hidden window with a 3.3 core
 * context and calls build. For a draw, bindDrawTarget picks the textures to render into,
 * useProgram picks a program specialised for the pixel states and sends changed uniforms, and the
 * stream calls place vertices and indices in the buffers. present then copies a finished texture
 * to the window and swaps. Attachments, uniforms and the swap interval are cached on the CPU, so
 * changing them behind this class makes the caches wrong.
 */
#include "platform/gfx/detail/GlCore.h"

#include "platform/win/PeripheryPainter.h"
#include "platform/win/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace gfx::detail {
namespace {

// Compares whole arrays by value; the shared N makes a length mismatch a compile error.
template <class T, std::size_t N>
bool same(const T (&a)[N], const T (&b)[N])
{
    return std::equal(a, a + N, b);
}

// Positions arrive already projected, with the reciprocal of w in aPos.w. The shader multiplies by
// w so that the hardware's divide gives back the same screen position while colours and texture
// coordinates are interpolated in perspective. On a target 640 wide, x = 319.5 gives 320 / 640 * 2
// - 1 = 0, the middle. A reciprocal of 0 or less falls back to w = 1, which interpolates flat.
const char* kVertexShader = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aUv;
uniform vec2 uTarget;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vUv;
void main()
{
    float w = aPos.w > 0.0 ? 1.0 / aPos.w : 1.0;
    // Screen coordinates name pixel centres at whole numbers; row 0 is the top.
    float nx = (aPos.x + 0.5) / uTarget.x * 2.0 - 1.0;
    float ny = 1.0 - (aPos.y + 0.5) / uTarget.y * 2.0;
    gl_Position = vec4(nx * w, ny * w, (aPos.z * 2.0 - 1.0) * w, w);
    vDiffuse = aDiffuse;
    vSpecular = aSpecular;
    vUv = aUv;
}
)";

// Without W-buffering the fragment depth is left alone, so the depth test can run early.
const char* kFragmentShader = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vUv;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
#if !FIXED_STATES
uniform int uHasTex[2];
uniform int uKeyed[2];
uniform int uKeyOpaque[2];
uniform int uColorKey;
uniform int uColorOp[2];
uniform int uColorArg1[2];
uniform int uColorArg2[2];
uniform int uAlphaOp[2];
uniform int uAlphaArg1[2];
uniform int uAlphaArg2[2];
uniform int uSpecular;
uniform int uFog;
uniform int uAlphaTest;
uniform int uAlphaFunc;
#endif
uniform vec3 uFogColor;
uniform int uAlphaRef;
uniform vec2 uWRange;
out vec4 fragColor;

vec4 texel(int s)
{
    if (uHasTex[s] == 0)
        return vec4(1.0);
    vec4 t = s == 0 ? texture(uTex0, vUv) : texture(uTex1, vUv);
    if (uKeyed[s] != 0) {
        if (uColorKey != 0 && t.a < 0.5)
            discard;
        if (uKeyOpaque[s] != 0)
            t.a = 1.0;
    }
    return t;
}

vec4 argument(int a, vec4 current, vec4 tex)
{
    vec4 v;
    int which = a & 15;
    if (which == 0) v = vDiffuse;
    else if (which == 1) v = current;
    else if (which == 2) v = tex;
    else if (which == 4) v = vSpecular;
    else v = vec4(1.0);
    if ((a & 16) != 0) v = vec4(1.0) - v;
    if ((a & 32) != 0) v = vec4(v.a);
    return v;
}

vec4 operation(int op, vec4 a1, vec4 a2)
{
    if (op == 2) return a1;
    if (op == 3) return a2;
    if (op == 4) return a1 * a2;
    if (op == 5) return clamp(a1 * a2 * 2.0, 0.0, 1.0);
    if (op == 6) return clamp(a1 * a2 * 4.0, 0.0, 1.0);
    if (op == 7) return clamp(a1 + a2, 0.0, 1.0);
    return a1;
}

bool passes(int func, int value, int ref)
{
    if (func == 1) return false;
    if (func == 2) return value < ref;
    if (func == 3) return value == ref;
    if (func == 4) return value <= ref;
    if (func == 5) return value > ref;
    if (func == 6) return value != ref;
    if (func == 7) return value >= ref;
    return true;
}

void main()
{
    vec4 current = vDiffuse;
    for (int s = 0; s < 2; ++s) {
        if (uColorOp[s] == 1)
            break;
        vec4 t = texel(s);
        vec3 c = operation(uColorOp[s], argument(uColorArg1[s], current, t),
                           argument(uColorArg2[s], current, t)).rgb;
        float a = current.a;
        if (uAlphaOp[s] != 1)
            a = operation(uAlphaOp[s], argument(uAlphaArg1[s], current, t),
                          argument(uAlphaArg2[s], current, t)).a;
        current = vec4(c, a);
    }
    if (uSpecular != 0)
        current.rgb = clamp(current.rgb + vSpecular.rgb, 0.0, 1.0);
    if (uFog != 0)
        current.rgb = mix(uFogColor, current.rgb, vSpecular.a);
    if (uAlphaTest != 0 && !passes(uAlphaFunc, int(current.a * 255.0 + 0.5), uAlphaRef))
        discard;
#if W_BUFFER
    gl_FragDepth = clamp((1.0 / gl_FragCoord.w - uWRange.x) / (uWRange.y - uWRange.x), 0.0, 1.0);
#endif
    fragColor = current;
}
)";

} // namespace

// Allocations made by this thread while a scope lives are left out of the leak report, since a GL
// driver keeps memory of its own until exit. The calls nest, so scopes may too. Without the
// address sanitizer the scope does nothing.
DriverScope::DriverScope()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

DriverScope::~DriverScope()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

// The two strings are compiled as one text, so prefix has to begin with the #version line, which
// GLSL wants ahead of other code. Answers 0 after logging a failure; otherwise the caller owns the
// shader.
GLuint GlCore::compileShader(GLenum type, const char* prefix, const char* source)
{
    const GLuint shader = glCreateShader(type);
    const char* parts[2] = {prefix, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "gfx: shader does not compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Each early return drops the half-built core, and its destructor frees the window and context
// made so far. On success the new context is left current on the hidden window.
std::shared_ptr<GlCore> GlCore::create()
{
    const DriverScope driverStart;
    std::shared_ptr<GlCore> core(new GlCore);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    // The GL driver stays loaded for the process too: SDL unloads it with the last GL window,
    // orphaning what the driver keeps for the thread (a leak at exit once every core is gone).
    static const bool driverHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)driverHeld;
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The window needs no depth buffer: bindDrawTarget attaches a depth texture for drawing
    // instead.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    core->hidden_ = SDL_CreateWindow("gfx", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!core->hidden_)
        return nullptr;
    core->context_ = SDL_GL_CreateContext(core->hidden_);
    if (!core->context_)
        return nullptr;
    SDL_GL_MakeCurrent(core->hidden_, core->context_);
    // epoxy reports the version of the current context as 33 for 3.3, so this has to follow
    // MakeCurrent.
    if (epoxy_gl_version() < 33 || !core->build())
        return nullptr;
    return core;
}

GlCore::~GlCore()
{
    if (context_) {
        // GL names can be deleted only with their context current, and the context has to go
        // before the window.
        makeCurrent();
        glDeleteProgram(programs_[0].id);
        glDeleteProgram(programs_[1].id);
        // Variants are freed through compiled_ rather than variants_, whose entries may point at
        // the general programs already deleted above.
        for (const auto& variant : compiled_)
            glDeleteProgram(variant->id);
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteFramebuffers(1, &drawFbo_);
        glDeleteFramebuffers(1, &readFbo_);
        glDeleteSamplers(2, samplers_);
        glDeleteTextures(1, &white_);
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (hidden_)
        SDL_DestroyWindow(hidden_);
    // The video subsystem stays up for the process, as the window layer keeps it: quitting it
    // would unload the GL driver under whatever it still holds.
}

// Writes the states as GLSL constants under the names of the uniforms they replace, so the shader
// body is the same for both kinds of program and the compiler can drop untaken branches. colorOp
// {4, 1} becomes "const int uColorOp[2] = int[2](4, 1);". Fog colour, alpha reference, target size
// and W range stay uniforms, so changing them needs no new variant. A state added to the shader's
// FIXED_STATES block needs a line here as well.
std::string GlCore::fixedStates(const PixelStates& states)
{
    std::string text;
    auto pair = [&text](const char* name, const int v[2]) {
        text += "const int " + std::string(name) + "[2] = int[2](" + std::to_string(v[0]) + ", " + std::to_string(v[1]) +
                ");\n";
    };
    auto one = [&text](const char* name, int v) { text += "const int " + std::string(name) + " = " + std::to_string(v) + ";\n"; };
    pair("uHasTex", states.hasTex);
    pair("uKeyed", states.keyed);
    pair("uKeyOpaque", states.keyOpaque);
    one("uColorKey", states.colorKey);
    pair("uColorOp", states.colorOp);
    pair("uColorArg1", states.colorArg1);
    pair("uColorArg2", states.colorArg2);
    pair("uAlphaOp", states.alphaOp);
    pair("uAlphaArg1", states.alphaArg1);
    pair("uAlphaArg2", states.alphaArg2);
    one("uSpecular", states.specular);
    one("uFog", states.fog);
    one("uAlphaTest", states.alphaTest);
    one("uAlphaFunc", states.alphaFunc);
    return text;
}

GlCore::Program& GlCore::program(bool wBuffer, const PixelStates& states)
{
    // A reference to the map's slot: a new key starts as null, and the assignments below fill the
    // cache itself.
    Program*& found = variants_[{wBuffer, states}];
    if (!found) {
        const DriverScope driverCompile;
        auto variant = std::make_unique<Program>();
        if (buildProgram(*variant, wBuffer, fixedStates(states))) {
            found = variant.get();
            // The vector holds pointers, so a Program keeps its address in variants_ when the
            // vector grows.
            compiled_.push_back(std::move(variant));
        } else {
            if (variant->id)
                glDeleteProgram(variant->id);
            // The general program takes its states as uniforms and so can stand in. Storing it
            // also keeps a failed variant from being compiled again on each draw.
            found = &programs_[wBuffer ? 1 : 0];
        }
    }
    return *found;
}

// Sends only what differs from the values this program was last given. GL keeps uniforms per
// program, so the record is kept per program too. The program has to be in use already, as
// glUniform writes to the current one.
void GlCore::setUniforms(Program& program, const DrawUniforms& u)
{
    const DrawUniforms* was = program.given ? &*program.given : nullptr;
    if (was && *was == u)
        return;
    const ProgramLocations& loc = program.loc;
    if (!was || !same(was->target, u.target))
        glUniform2f(loc.target, u.target[0], u.target[1]);
    if (!was || !same(was->wRange, u.wRange))
        glUniform2f(loc.wRange, u.wRange[0], u.wRange[1]);
    if (!was || was->alphaRef != u.alphaRef)
        glUniform1i(loc.alphaRef, u.alphaRef);
    if (!was || !same(was->fogColor, u.fogColor))
        glUniform3f(loc.fogColor, u.fogColor[0], u.fogColor[1], u.fogColor[2]);
    // The general program's state uniforms (a variant has none: these set nothing, and its states
    // never change).
    const PixelStates& s = u.states;
    // One general program may serve several state sets whose variants failed, so its states can
    // change between draws. In a variant the locations are -1, which GL ignores without an error.
    if (!was || was->states != s) {
        glUniform1i(loc.alphaTest, s.alphaTest);
        glUniform1i(loc.alphaFunc, s.alphaFunc);
        glUniform1i(loc.fog, s.fog);
        glUniform1i(loc.specular, s.specular);
        glUniform1i(loc.colorKey, s.colorKey);
        glUniform1iv(loc.hasTex, 2, s.hasTex);
        glUniform1iv(loc.keyed, 2, s.keyed);
        glUniform1iv(loc.keyOpaque, 2, s.keyOpaque);
        glUniform1iv(loc.colorOp, 2, s.colorOp);
        glUniform1iv(loc.colorArg1, 2, s.colorArg1);
        glUniform1iv(loc.colorArg2, 2, s.colorArg2);
        glUniform1iv(loc.alphaOp, 2, s.alphaOp);
        glUniform1iv(loc.alphaArg1, 2, s.alphaArg1);
        glUniform1iv(loc.alphaArg2, 2, s.alphaArg2);
    }
    program.given = u;
}

void GlCore::useProgram(bool wBuffer, const DrawUniforms& uniforms)
{
    Program& p = program(wBuffer, uniforms.states);
    glUseProgram(p.id);
    setUniforms(p, uniforms);
}

// Compiles both stages with the same prefix; an empty fixed text selects the general program with
// its state uniforms. On success the program is left in use. After a failed link its id stays in
// program, where the caller can delete it.
bool GlCore::buildProgram(Program& program, bool wBuffer, const std::string& fixed)
{
    const std::string prefix = std::string("#version 330 core\n#define W_BUFFER ") + (wBuffer ? "1" : "0") +
                               "\n#define FIXED_STATES " + (fixed.empty() ? "0" : "1") + "\n" + fixed;
    const GLuint vs = compileShader(GL_VERTEX_SHADER, prefix.c_str(), kVertexShader);
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, prefix.c_str(), kFragmentShader);
    if (!vs || !fs)
        return false;
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    // Flagged only: the attached shaders live on until the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (!ok)
        return false;
    const GLuint id = program.id;
    auto at = [id](const char* name) { return glGetUniformLocation(id, name); };
    program.loc = {at("uTarget"), at("uTex0"), at("uTex1"), at("uHasTex"), at("uKeyed"), at("uKeyOpaque"),
                   at("uColorKey"), at("uColorOp"), at("uColorArg1"), at("uColorArg2"), at("uAlphaOp"),
                   at("uAlphaArg1"), at("uAlphaArg2"), at("uSpecular"), at("uFog"), at("uFogColor"),
                   at("uAlphaTest"), at("uAlphaFunc"), at("uAlphaRef"), at("uWRange")};
    glUseProgram(program.id);
    // Texture units never change, so they are set once here and are not part of DrawUniforms.
    glUniform1i(program.loc.tex0, 0);
    glUniform1i(program.loc.tex1, 1);
    return true;
}

// Appends bytes to a buffer used front to back and answers the offset where they start. Space past
// head has not been handed out since the last fresh start, so it can be written unsynchronised,
// without waiting for the GPU. An index buffer's binding is recorded in whichever vertex array is
// bound at the time.
GLintptr GlCore::stream(Stream& s, GLenum target, const void* data, GLsizeiptr bytes)
{
    // Room for many frames of drawing between two fresh starts.
    constexpr GLsizeiptr kStreamBytes = GLsizeiptr(4) << 20;
    glBindBuffer(target, s.buffer);
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (bytes > s.capacity) {
        // Doubling from 4 MiB: a request of 5 MiB gets 8 MiB. Fresh storage under the same buffer
        // name leaves earlier draws their old contents, and the vertex array still refers to the
        // right buffer.
        GLsizeiptr capacity = kStreamBytes;
        while (capacity < bytes)
            capacity *= 2;
        glBufferData(target, capacity, nullptr, GL_STREAM_DRAW);
        s.capacity = capacity;
        s.head = 0;
    } else if (s.head + bytes > s.capacity) {
        // Draws handed over may still read the old contents: the whole buffer is given up.
        access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
        s.head = 0;
    }
    const GLintptr at = s.head;
    if (void* to = glMapBufferRange(target, at, bytes, access)) {
        std::memcpy(to, data, std::size_t(bytes));
        glUnmapBuffer(target);
    } else {
        // Mapping can fail; this slower path writes the same range.
        glBufferSubData(target, at, bytes, data);
    }
    // Every start a multiple of the vertex size, so it is a whole vertex index.
    s.head = at + ((bytes + 31) & ~GLsizeiptr(31));
    return at;
}

GLint GlCore::streamVertices(const void* vertices, std::size_t count)
{
    // Converts the byte offset to a vertex number for use as a base vertex: offset 320 is vertex
    // 10. The data has to be in the 32-byte layout set up in build.
    return GLint(stream(vertices_, GL_ARRAY_BUFFER, vertices, GLsizeiptr(count * 32)) / 32);
}

GLintptr GlCore::streamIndices(const std::uint16_t* indices, std::size_t count)
{
    // Answers a byte offset, not an index count: the first index of a run at offset 32 is the
    // sixteenth after the buffer's start.
    return stream(indices_, GL_ELEMENT_ARRAY_BUFFER, indices, GLsizeiptr(count * sizeof *indices));
}

// Makes the objects that last as long as the core. Both general programs have to build, because
// program falls back on them.
bool GlCore::build()
{
    if (!buildProgram(programs_[0], false) || !buildProgram(programs_[1], true))
        return false;

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    // A vertex is 32 bytes: four position floats at 0, diffuse at 16, specular at 20, two texture
    // floats at 24. Each pointer call records the buffer bound now, so vbo_ has to be bound first.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // GL_BGRA reorders a colour stored as blue, green, red, alpha bytes, and normalising maps 255
    // to 1.0.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 32, reinterpret_cast<void*>(20));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));

    vertices_.buffer = vbo_;
    indices_.buffer = ibo_;
    glGenFramebuffers(1, &drawFbo_);
    glGenFramebuffers(1, &readFbo_);
    glGenSamplers(2, samplers_);
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const unsigned char white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Geometry beyond the near or far plane is kept with its depth clamped instead of being
    // clipped away.
    glEnable(GL_DEPTH_CLAMP);
    // Rows are packed without padding: three 16-bit texels take 6 bytes, where the default
    // alignment of 4 would expect 8.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Also catches an error still pending from an earlier GL call, not just from the last one.
    return glGetError() == GL_NO_ERROR;
}

// Leaves the draw framebuffer bound and touches an attachment only when it differs from the
// remembered one. Passing 0 detaches, so a depth of 0 draws without a depth buffer.
void GlCore::bindDrawTarget(GLuint colour, GLuint depth)
{
    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    if (colour != attachedColour_) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        attachedColour_ = colour;
    }
    if (depth != attachedDepth_) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        attachedDepth_ = depth;
    }
}

// Meant to be called before a texture is deleted. GL may give the same name to a later texture,
// and bindDrawTarget would then take it for one already attached. A 0 is skipped because it stands
// for no attachment. When something is detached, the default framebuffer is left bound.
void GlCore::forgetTexture(GLuint texture)
{
    if (!texture)
        return;
    if (texture == attachedColour_ || texture == attachedDepth_) {
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        if (texture == attachedColour_)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        if (texture == attachedDepth_)
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (texture == attachedColour_)
        attachedColour_ = 0;
    if (texture == attachedDepth_)
        attachedDepth_ = 0;
}

// Without a present window, or when that has no OpenGL window, the hidden window keeps the context
// usable.
void GlCore::makeCurrent()
{
    SDL_Window* window = presentWindow_ ? win::sdlOpenGlWindowOf(presentWindow_) : nullptr;
    SDL_GL_MakeCurrent(window ? window : hidden_, context_);
}

// The interval applies to the current context's window, so present makes the window current before
// calling this.
void GlCore::setSwapInterval(SDL_Window* window, int interval)
{
    if (window == intervalWindow_ && interval == interval_)
        return;
    // A driver that cannot swap on the retrace answers -1; asking again each frame changes nothing.
    SDL_GL_SetSwapInterval(interval);
    intervalWindow_ = window;
    interval_ = interval;
}

// Scales the texture to the whole window and swaps; without an OpenGL window it does nothing. A
// 640 x 480 frame on a 1280 x 960 drawable is doubled with linear filtering. The context stays
// current on that window afterwards.
void GlCore::present(GLuint texture, int width, int height, bool paced)
{
    SDL_Window* window = presentWindow_ ? win::sdlOpenGlWindowOf(presentWindow_) : nullptr;
    if (!window)
        return;
    SDL_GL_MakeCurrent(window, context_);
    // The offscreen and dummy drivers have no retrace: headless presents stay as they are.
    if (win::hasDisplay())
        setSwapInterval(window, paced ? 1 : 0);
    int w = 0;
    int h = 0;
    // Measured in pixels, which can differ from the window size on a high-density display.
    SDL_GL_GetDrawableSize(window, &w, &h);
    // A framebuffer separate from drawFbo_ leaves the attachments remembered by bindDrawTarget
    // valid.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor test also clips blits, so a rectangle left from drawing would cut the frame.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, width, height, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // Dialogs, bars and tooltips go over the presented frame.
    if (win::hasPeripheryToPaint())
        win::paintPeriphery(w, h);
    SDL_GL_SwapWindow(window);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

} // namespace gfx::detail

#pragma once
// The one OpenGL 3.3 core context behind a DirectDraw object and everything made from it, with the
// shared drawing program and the presentation of the front buffer on the game window. Every
// object of the layer holds the core, so the context outlives them all.

#include "platform/win/WinTypes.h"

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>

struct SDL_Window;

namespace gfx::detail {

struct ProgramLocations {
    GLint target = -1, tex0 = -1, tex1 = -1, hasTex = -1, keyed = -1, keyOpaque = -1, colorKey = -1;
    GLint colorOp = -1, colorArg1 = -1, colorArg2 = -1, alphaOp = -1, alphaArg1 = -1, alphaArg2 = -1;
    GLint specular = -1, fog = -1, fogColor = -1, alphaTest = -1, alphaFunc = -1, alphaRef = -1;
    GLint wRange = -1;
};

// While one lives, allocations of this thread are not leak-checked: the GL driver keeps what it
// compiles (shader variants) until it is unloaded, after the leak check.
class DriverScope {
public:
    DriverScope();
    ~DriverScope();
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;
};

class GlCore {
public:
    // Null when no OpenGL 3.3 core context can be made.
    static std::shared_ptr<GlCore> create();
    ~GlCore();
    GlCore(const GlCore&) = delete;
    GlCore& operator=(const GlCore&) = delete;

    // A compiled shader of the prefix and source, or 0 (the log goes to stderr).
    static GLuint compileShader(GLenum type, const char* prefix, const char* source);

    void makeCurrent();
    void setPresentWindow(win::HWND window) { presentWindow_ = window; }
    win::HWND presentWindow() const { return presentWindow_; }
    // Shows a colour texture of the given size on the present window (scaled to its size).
    void present(GLuint texture, int width, int height);

    struct Program {
        GLuint id = 0;
        ProgramLocations loc;
    };
    // The drawing program with or without the W-buffer's depth output.
    const Program& program(bool wBuffer) const { return programs_[wBuffer ? 1 : 0]; }
    // The drawing program with the stage and pixel states fixed (the same text as the uniforms
    // they replace; see FixedStates), compiled on first use and kept; the general program when
    // the variant does not compile. Fixed states fold away the per-pixel branches.
    const Program& program(bool wBuffer, const std::string& fixedStates);
    // The text that fixes the states: GLSL constant definitions of the general program's state
    // uniforms, each array of two stages.
    static std::string fixedStates(const int hasTex[2], const int keyed[2], const int keyOpaque[2], int colorKey,
                                   const int colorOp[2], const int colorArg1[2], const int colorArg2[2],
                                   const int alphaOp[2], const int alphaArg1[2], const int alphaArg2[2], int specular,
                                   int fog, int alphaTest, int alphaFunc);
    GLuint vertexArray() const { return vao_; }
    GLuint vertexBuffer() const { return vbo_; }
    GLuint indexBuffer() const { return ibo_; }
    // Binds the drawing framebuffer with these attachments (depth 0: none), attaching only what
    // changed since the last call.
    void bindDrawTarget(GLuint colour, GLuint depth);
    // A texture about to be deleted is no longer taken for attached.
    void forgetTexture(GLuint texture);
    GLuint readFramebuffer() const { return readFbo_; }
    GLuint sampler(int stage) const { return samplers_[stage]; }
    GLuint whiteTexture() const { return white_; }

private:
    GlCore() = default;
    bool build();
    bool buildProgram(Program& program, bool wBuffer, const std::string& fixedStates = {});

    SDL_Window* hidden_ = nullptr;
    void* context_ = nullptr;
    win::HWND presentWindow_ = nullptr;
    Program programs_[2];
    std::map<std::string, Program> variants_; // by W-buffer flag and fixed states
    GLuint attachedColour_ = 0, attachedDepth_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, drawFbo_ = 0, readFbo_ = 0, white_ = 0;
    GLuint samplers_[2] = {};
};

} // namespace gfx::detail

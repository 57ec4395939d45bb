#pragma once
// The one OpenGL 3.3 core context behind a DirectDraw object and everything made from it, with the
// shared drawing program and the presentation of the front buffer on the game window. Every
// object of the layer holds the core, so the context outlives them all.

#include "platform/win/WinTypes.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;

namespace gfx::detail {

// The stage and pixel states of the drawing program: constants of a program variant, or uniforms of
// the general program when the variant does not compile. Arrays hold the two texture stages.
struct PixelStates {
    int hasTex[2] = {}, keyed[2] = {}, keyOpaque[2] = {};
    int colorKey = 0;
    int colorOp[2] = {}, colorArg1[2] = {}, colorArg2[2] = {};
    int alphaOp[2] = {}, alphaArg1[2] = {}, alphaArg2[2] = {};
    int specular = 0, fog = 0, alphaTest = 0, alphaFunc = 0;
    auto operator<=>(const PixelStates&) const = default;
};

// Everything one draw gives the drawing program.
struct DrawUniforms {
    PixelStates states;
    float target[2] = {}; // the drawing target's size in pixels
    float wRange[2] = {0, 1};
    int alphaRef = 0;
    float fogColor[3] = {}; // 0..1
    bool operator==(const DrawUniforms&) const = default;
};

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
    void setPresentWindow(win::HWND window)
    {
        presentWindow_ = window;
        intervalWindow_ = nullptr;
    }
    win::HWND presentWindow() const { return presentWindow_; }
    // Shows a colour texture of the given size on the present window (scaled to its size). On a
    // display, a paced present waits for its vertical retrace (a swap interval of 1) and an
    // unpaced one does not (0); a driver that cannot wait leaves both unpaced. Without a display
    // (headless) the interval is left as it is.
    void present(GLuint texture, int width, int height, bool paced);

    // Makes the drawing program for the states current (with or without the W-buffer's depth
    // output) and sets the uniforms whose values differ from what that program was last given, so
    // a run of draws under one state uploads nothing. The variant with the states fixed is
    // compiled on first use and kept; the general program stands in when it does not compile.
    // Fixed states fold away the per-pixel branches.
    void useProgram(bool wBuffer, const DrawUniforms& uniforms);
    // The text that fixes the states: GLSL constant definitions of the general program's state
    // uniforms.
    static std::string fixedStates(const PixelStates& states);
    GLuint vertexArray() const { return vao_; }
    GLuint vertexBuffer() const { return vbo_; }
    GLuint indexBuffer() const { return ibo_; }
    // Copies count vertices of 32 bytes into the vertex buffer (left bound to GL_ARRAY_BUFFER) where
    // no draw already handed to OpenGL reads, and answers the index of the first. The buffer keeps
    // its storage from draw to draw: no allocation and no wait per draw.
    GLint streamVertices(const void* vertices, std::size_t count);
    // The same for 16-bit indices in the index buffer, with the vertex array bound (its element
    // buffer); answers the byte offset of the first.
    GLintptr streamIndices(const std::uint16_t* indices, std::size_t count);
    // Binds the drawing framebuffer with these attachments (depth 0: none), attaching only what
    // changed since the last call.
    void bindDrawTarget(GLuint colour, GLuint depth);
    // A texture about to be deleted is no longer taken for attached.
    void forgetTexture(GLuint texture);
    GLuint readFramebuffer() const { return readFbo_; }
    GLuint sampler(int stage) const { return samplers_[stage]; }
    GLuint whiteTexture() const { return white_; }

private:
    // A buffer filled front to back; a write that does not fit starts it over on fresh storage.
    struct Stream {
        GLuint buffer = 0;
        GLsizeiptr capacity = 0; // bytes
        GLsizeiptr head = 0;     // bytes in use
    };

    struct Program {
        GLuint id = 0;
        ProgramLocations loc;
        std::optional<DrawUniforms> given; // none before its first draw
    };

    GlCore() = default;
    bool build();
    bool buildProgram(Program& program, bool wBuffer, const std::string& fixedStates = {});
    // The program of the states, compiled on first use.
    Program& program(bool wBuffer, const PixelStates& states);
    static void setUniforms(Program& program, const DrawUniforms& uniforms);
    // Writes the bytes into the stream's buffer, bound to target; answers their offset.
    static GLintptr stream(Stream& stream, GLenum target, const void* data, GLsizeiptr bytes);
    // Asks for the swap interval of the current window once per window and change.
    void setSwapInterval(SDL_Window* window, int interval);

    SDL_Window* hidden_ = nullptr;
    void* context_ = nullptr;
    win::HWND presentWindow_ = nullptr;
    SDL_Window* intervalWindow_ = nullptr; // the window the interval was last asked for
    int interval_ = 0;
    Program programs_[2]; // the general programs, without and with the W-buffer output
    // By W-buffer flag and states: a compiled variant (owned) or a general program.
    std::map<std::pair<bool, PixelStates>, Program*> variants_;
    std::vector<std::unique_ptr<Program>> compiled_;
    GLuint attachedColour_ = 0, attachedDepth_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, drawFbo_ = 0, readFbo_ = 0, white_ = 0;
    Stream vertices_, indices_;
    GLuint samplers_[2] = {};
};

} // namespace gfx::detail

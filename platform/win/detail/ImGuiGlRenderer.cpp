/*
 * Draws ImGui's triangle lists with one shader program, one vertex array and two buffers refilled
 * for each list, and keeps a texture per surface that is to be shown as an image. init() must
 * succeed first: until program_ is set, render() and surfaceTexture() return at once.
 * surfaceTexture() supplies the ids that draw commands carry, so it comes before the render() that
 * uses them, and dropUnusedSurfaces() then frees those no longer asked for. The GL calls need the
 * context that init() ran in, or one sharing its objects where GL allows that.
 */
#include "platform/win/detail/ImGuiGlRenderer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <epoxy/gl.h>
#include <imgui.h>

namespace win::detail {
namespace {

// The attribute locations are fixed here and must match the pointers set in init().
const char* const vertexSource = R"(#version 330 core
uniform mat4 projection;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 colour;
out vec2 fragmentUv;
out vec4 fragmentColour;
void main()
{
    fragmentUv = uv;
    fragmentColour = colour;
    gl_Position = projection * vec4(position, 0.0, 1.0);
}
)";

// The texel is multiplied by the vertex colour, so white texels with their shape in alpha take on
// the text's colour.
const char* const fragmentSource = R"(#version 330 core
uniform sampler2D atlas;
in vec2 fragmentUv;
in vec4 fragmentColour;
out vec4 result;
void main()
{
    result = fragmentColour * texture(atlas, fragmentUv);
}
)";

// A failed shader is deleted before 0 is returned, so the caller has nothing to free for it.
GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

// Frees no GL objects; release() has to run earlier, while the context is still current.
ImGuiGlRenderer::~ImGuiGlRenderer() = default;

bool ImGuiGlRenderer::init()
{
    // A repeated call costs nothing, and since a failure leaves program_ at 0, a later call tries
    // again.
    if (program_)
        return true;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        // GL ignores a delete of 0, so it does not matter which of the two failed.
        glDeleteShader(vs);
        glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // GL keeps a shader marked for deletion while it is attached, so both go with the program,
    // whether or not it linked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    projection_ = glGetUniformLocation(program_, "projection");
    sampler_ = glGetUniformLocation(program_, "atlas");

    // Remembered because the set-up below replaces all three bindings.
    GLint oldVertexArray = 0, oldArrayBuffer = 0, oldTexture = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldArrayBuffer);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The element buffer binding is stored in the vertex array, so render() gets it back by
    // binding the array. The GL_ARRAY_BUFFER binding is not, so render() has to bind that itself.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // Normalised: colour bytes of 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImGuiIO& io = ImGui::GetIO();
    // Needs a current ImGui context. The pixels remain the atlas's property and are not freed
    // here.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // From here on the draw commands for text carry this id, and render() reads it back through
    // GetTexID().
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture_)));

    glBindVertexArray(static_cast<GLuint>(oldVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldArrayBuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    return true;
}

void ImGuiGlRenderer::render(const ImDrawData* data)
{
    if (!program_ || !data)
        return;
    // Size in framebuffer pixels: 800 x 600 at scale 2 gives 1600 x 1200. An empty target returns
    // before any GL state is touched.
    const int width = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
    const int height = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
    if (width <= 0 || height <= 0)
        return;

    GLint oldProgram = 0, oldVertexArray = 0, oldArrayBuffer = 0, oldTexture = 0, oldActive = 0;
    GLint oldViewport[4] = {}, oldScissor[4] = {};
    GLint oldBlendSrc = 0, oldBlendDst = 0, oldBlendSrcAlpha = 0, oldBlendDstAlpha = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &oldVertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &oldArrayBuffer);
    // The texture binding belongs to the active unit, so the unit is saved first and unit 0
    // selected before the binding is read.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &oldActive);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    glGetIntegerv(GL_VIEWPORT, oldViewport);
    glGetIntegerv(GL_SCISSOR_BOX, oldScissor);
    glGetIntegerv(GL_BLEND_SRC_RGB, &oldBlendSrc);
    glGetIntegerv(GL_BLEND_DST_RGB, &oldBlendDst);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &oldBlendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &oldBlendDstAlpha);
    const GLboolean blend = glIsEnabled(GL_BLEND), cull = glIsEnabled(GL_CULL_FACE), depth = glIsEnabled(GL_DEPTH_TEST),
                    scissor = glIsEnabled(GL_SCISSOR_TEST);

    glEnable(GL_BLEND);
    // Alpha has factors of its own so that an opaque target stays opaque: 0.5 drawn over 1.0
    // leaves 0.5 + 1.0 * 0.5 = 1.0.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // ImGui relies on the order of its lists and not on depth or winding, so either test could
    // drop triangles.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    const float l = data->DisplayPos.x, r = data->DisplayPos.x + data->DisplaySize.x;
    const float t = data->DisplayPos.y, b = data->DisplayPos.y + data->DisplaySize.y;
    // Column-major, with y turned over. For 800 x 600 at (0, 0) the x scale is 2/800 with offset
    // -1 and the y scale -2/600 with offset 1, so (0, 0) lands on the top left corner, (-1, 1).
    const float projection[16] = {2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0,
                                  (r + l) / (l - r), (t + b) / (b - t), 0, 1};
    glUseProgram(program_);
    glUniformMatrix4fv(projection_, 1, GL_FALSE, projection);
    glUniform1i(sampler_, 0);
    glBindVertexArray(vertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);

    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        // New storage for each list lets the driver go on drawing from the old contents without
        // making this call wait.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback)
                continue;
            // ClipRect holds left, top, right and bottom in display coordinates; taking off the
            // display origin and scaling gives framebuffer pixels.
            const ImVec2 clipMin((cmd.ClipRect.x - l) * data->FramebufferScale.x, (cmd.ClipRect.y - t) * data->FramebufferScale.y);
            const ImVec2 clipMax((cmd.ClipRect.z - l) * data->FramebufferScale.x, (cmd.ClipRect.w - t) * data->FramebufferScale.y);
            // An empty rectangle shows nothing, and glScissor raises an error for a negative size.
            if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y)
                continue;
            // GL counts rows from the bottom: with height 600, a clip from 100 to 150 starts at
            // 600 - 150 = 450 and is 50 high.
            glScissor(static_cast<GLint>(clipMin.x), static_cast<GLint>(height - clipMax.y),
                      static_cast<GLsizei>(clipMax.x - clipMin.x), static_cast<GLsizei>(clipMax.y - clipMin.y));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // The pointer argument is a byte offset into the bound element buffer. VtxOffset is
            // added to each index, so 16-bit indices can reach vertices beyond 65535.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                                     static_cast<GLint>(cmd.VtxOffset));
        }
    }

    glUseProgram(static_cast<GLuint>(oldProgram));
    glBindVertexArray(static_cast<GLuint>(oldVertexArray));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(oldArrayBuffer));
    // Must come before the active unit is restored, since the saved binding was read from unit 0.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    glActiveTexture(static_cast<GLenum>(oldActive));
    glViewport(oldViewport[0], oldViewport[1], oldViewport[2], oldViewport[3]);
    glScissor(oldScissor[0], oldScissor[1], oldScissor[2], oldScissor[3]);
    glBlendFuncSeparate(static_cast<GLenum>(oldBlendSrc), static_cast<GLenum>(oldBlendDst),
                        static_cast<GLenum>(oldBlendSrcAlpha), static_cast<GLenum>(oldBlendDstAlpha));
    (blend ? glEnable : glDisable)(GL_BLEND);
    (cull ? glEnable : glDisable)(GL_CULL_FACE);
    (depth ? glEnable : glDisable)(GL_DEPTH_TEST);
    (scissor ? glEnable : glDisable)(GL_SCISSOR_TEST);
}

std::uintptr_t ImGuiGlRenderer::surfaceTexture(const void* key, int width, int height, const std::uint32_t* pixels)
{
    if (!program_ || width <= 0 || height <= 0 || !pixels)
        return 0;
    // A key seen for the first time gets a new entry with texture 0, which leads to the creation
    // below.
    Surface& s = surfaces_[key];
    // Carries the entry through the next dropUnusedSurfaces().
    s.used = true;
    GLint oldTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    if (!s.texture) {
        glGenTextures(1, &s.texture);
        glBindTexture(GL_TEXTURE_2D, s.texture);
        // Only level 0 is uploaded, and GL's default minifying filter expects mipmaps, so without
        // this the texture would be incomplete. Clamping keeps the opposite edge from showing at
        // the border.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // 0x00BBGGRR read as bytes R, G, B, then an opaque alpha.
    std::vector<std::uint32_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const std::uint32_t c = pixels[i];
        const unsigned char bytes[4] = {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                                        static_cast<unsigned char>((c >> 16) & 0xFF), 0xFF};
        // Copying bytes instead of shifting gives the same memory order on any byte order:
        // 0x00332211 becomes 11 22 33 FF.
        std::memcpy(&rgba[i], bytes, 4);
    }
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Specified anew on each call, so a surface may change size and keep its texture id.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    return s.texture;
}

// An entry asked for since the last call loses its mark and stays; if no one asks again, the next
// call frees it.
void ImGuiGlRenderer::dropUnusedSurfaces()
{
    for (auto it = surfaces_.begin(); it != surfaces_.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.texture);
        // erase returns the following entry; stepping on from the erased iterator would be
        // undefined.
        it = surfaces_.erase(it);
    }
}

void ImGuiGlRenderer::release()
{
    if (!program_)
        return;
    for (auto& [key, s] : surfaces_)
        glDeleteTextures(1, &s.texture);
    surfaces_.clear();
    glDeleteProgram(program_);
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteBuffers(1, &indexBuffer_);
    glDeleteTextures(1, &fontTexture_);
    // With program_ at 0 a second release() does nothing and init() can build everything again.
    program_ = vertexArray_ = vertexBuffer_ = indexBuffer_ = fontTexture_ = 0;
}

} // namespace win::detail

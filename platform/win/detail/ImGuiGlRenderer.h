#pragma once
// Renders Dear ImGui draw data with OpenGL 3.3 core through libepoxy into the bound framebuffer,
// leaving the GL state it touches as it found it.

#include <cstdint>
#include <map>

struct ImDrawData;

namespace win::detail {

class ImGuiGlRenderer {
public:
    ~ImGuiGlRenderer();
    // Needs a current context; false when the GL objects cannot be made.
    bool init();
    void render(const ImDrawData* data);
    // Frees the GL objects (with their context current).
    void release();
    bool ready() const { return program_ != 0; }
    // A texture of width x height 0x00BBGGRR pixels (top row first) kept under key, made or
    // refreshed now; 0 when the renderer is not ready.
    std::uintptr_t surfaceTexture(const void* key, int width, int height, const std::uint32_t* pixels);
    // Frees the surface textures no one asked for since the last call.
    void dropUnusedSurfaces();

private:
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    unsigned fontTexture_ = 0;
    int projection_ = -1;
    int sampler_ = -1;
    struct Surface {
        unsigned texture = 0;
        bool used = false;
    };
    std::map<const void*, Surface> surfaces_;
};

} // namespace win::detail

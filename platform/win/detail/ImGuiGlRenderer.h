#pragma once
// Renders Dear ImGui draw data with OpenGL 3.3 core through libepoxy into the bound framebuffer,
// leaving the GL state it touches as it found it.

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

private:
    unsigned program_ = 0;
    unsigned vertexArray_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    unsigned fontTexture_ = 0;
    int projection_ = -1;
    int sampler_ = -1;
};

} // namespace win::detail

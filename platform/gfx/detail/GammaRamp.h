#pragma once
// The display's gamma ramp: the colour buffer a swap shows goes through a 256-entry lookup per
// channel into a shown texture, as a card's output stage would; the buffer itself, and so every
// read of it, keeps the drawn values. Out = round(255 * (in / 255) ^ (1 / gamma)).

#include <epoxy/gl.h>

#include <array>
#include <cstdint>

namespace gfx::detail {

class GammaRamp {
public:
    GammaRamp() = default;
    ~GammaRamp();
    GammaRamp(const GammaRamp&) = delete;
    GammaRamp& operator=(const GammaRamp&) = delete;

    // The ramp of a gamma value: entry i of one channel.
    static std::array<std::uint8_t, 256> table(float gamma);

    // A gamma that is not a positive finite number is ignored; 1.0 needs no pass.
    void setGamma(float gamma);
    bool identity() const { return identity_; }

    // Draws the source (width x height) through the ramp into the shown texture and returns it;
    // the context must be current. Returns 0 when the pass cannot be built.
    GLuint apply(GLuint source, int width, int height);
    GLuint shown() const { return shown_; }
    // Frees the GL objects (the context must be current); the ramp value stays.
    void release();

private:
    bool build();

    std::array<std::uint8_t, 256> entries_ = table(1.0f);
    bool identity_ = true;
    bool uploaded_ = false;
    GLuint program_ = 0, vao_ = 0, fbo_ = 0, rampTexture_ = 0, shown_ = 0;
    int shownWidth_ = 0, shownHeight_ = 0;
};

} // namespace gfx::detail

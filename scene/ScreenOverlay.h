#pragma once
// A coloured, optionally textured and animated quad laid over the whole view after the world is
// drawn (tints, flashes, fades), drawn as two triangles or as a fan around a centre point. Times
// are tick counts in milliseconds; each call that needs the time has a form taking it.

#include <cstddef>
#include <cstdint>

#include "render/Material.h"
#include "render/RasterVertex.h"

class Rasterizer;

class ScreenOverlay {
public:
    static constexpr std::uint32_t BlendedFlag = 0x400;
    static constexpr std::uint32_t OptionFlag = 0x800;
    // The saved record: its bytes, and where in it the time to the next frame lies (milliseconds
    // of the tick count from the moment of saving).
    static constexpr std::size_t SavedSize = 4 + Material::StoredSize + 5 * 13 * 4 + 2 + 3 * 4 + 4 + 4;
    static constexpr std::size_t SavedNextFrameAt = SavedSize - 8;

    ScreenOverlay();

    // Copies the material (nothing for null) with the blended flag; an animated one changes frame
    // 1000 / frame rate ms from now (a frame rate of 0 animates nothing).
    void setAnimation(const Material* material);
    void setAnimation(const Material* material, std::uint32_t now);
    void setMaterialOption(bool on);
    void setSize(float width, float height);
    void setDepth(float depth);
    void setColour(std::uint32_t rgb);
    void setCentreColour(std::uint32_t rgb);
    void setAlpha(int alpha);
    void setCentreAlpha(int alpha);
    // Clamped to the overlay; the centre fractions follow.
    void setCentrePosition(float x, float y);
    void setCentreFraction(float fx, float fy);
    void setUseCentre(bool on) { useCentre_ = on; }
    void setVisible(bool on) { visible_ = on; }
    bool isVisible() const { return visible_; }

    void pause();
    void pause(std::uint32_t now);
    void resume();
    void resume(std::uint32_t now);
    bool paused() const { return pauseCount_ > 0; }

    // Nothing when hidden, paused or without a rasterizer.
    void draw(Rasterizer* rasterizer);
    void draw(Rasterizer* rasterizer, std::uint32_t now);
    void stepFrames(std::uint32_t now);

    // Through the save stream. load fails (false) on a stream error or an unknown version.
    bool save() const;
    bool save(std::uint32_t now) const;
    bool load();
    bool load(std::uint32_t now);

    const Material& material() const { return material_; }
    const RasterVertex& corner(int i) const { return corners_[i]; }
    const RasterVertex& centre() const { return centre_; }

private:
    void placeCentre();
    bool animated() const { return material_.animationMode != Material::None && material_.framesPerSecond != 0; }
    std::uint32_t frameMs() const { return 1000u / material_.framesPerSecond; }

    Material material_;
    RasterVertex corners_[4];
    RasterVertex centre_;
    bool useCentre_ = false;
    bool visible_ = false;
    std::int32_t pauseCount_ = 0;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float depth_ = 1.0f;
    std::uint32_t nextFrameTick_ = 0;   // while paused: the time left
};

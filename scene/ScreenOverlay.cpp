/*
 * Draws a textured rectangle as two triangles, or as four around a movable centre vertex, steps
 * its material's frames by the clock and stores the whole in a save stream. draw first brings the
 * frame up to date, then queues the triangles. Timing hangs on nextFrameTick_: the tick of the
 * next frame while running, turned into the time left by pause and back by resume; save and load
 * carry it across sessions as time left. The overloads without a time use DrawClock::now().
 */
#include "scene/ScreenOverlay.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "core/SaveStream.h"
#include "scene/DrawClock.h"
#include "render/Rasterizer.h"

namespace {

// save writes 1.1, which ends with the pause count; a 1.0 record lacks it and loads as not paused.
constexpr float Version11 = 1.1f;
constexpr float Version10 = 1.0f;

void setRgb(RasterVertex& v, std::uint32_t rgb)
{
    v.red = static_cast<float>(rgb >> 16 & 0xFF);
    v.green = static_cast<float>(rgb >> 8 & 0xFF);
    v.blue = static_cast<float>(rgb & 0xFF);
}

// The 13 four-byte fields of a vertex in their stored order.
std::array<float*, 12> floatsOf(RasterVertex& v)
{
    return {&v.x, &v.depth, &v.y, &v.red, &v.green, &v.blue, &v.alpha, &v.specularRed, &v.specularGreen, &v.specularBlue, &v.u, &v.v};
}

bool writeVertex(const RasterVertex& vertex)
{
    RasterVertex v = vertex;
    const auto fields = floatsOf(v);
    for (std::size_t i = 0; i < 10; ++i)
        SaveStream::writeF32(*fields[i]);
    SaveStream::writeI32(v.overbright);
    SaveStream::writeF32(v.u);
    return SaveStream::writeF32(v.v);
}

bool readVertex(RasterVertex& v)
{
    const auto fields = floatsOf(v);
    for (std::size_t i = 0; i < 10; ++i)
        SaveStream::readF32(*fields[i]);
    SaveStream::readI32(v.overbright);
    SaveStream::readF32(v.u);
    return SaveStream::readF32(v.v);
}

} // namespace

ScreenOverlay::ScreenOverlay()
{
    material_.flags = BlendedFlag | 0x1;
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        corners_[i].u = uv[i][0];
        corners_[i].v = uv[i][1];
    }
    centre_.u = centre_.v = 0.5f;
    setDepth(1.0f);
}

void ScreenOverlay::setAnimation(const Material* material)
{
    setAnimation(material, DrawClock::now());
}

// A null material leaves the current one running. The new material's starting frame stays for a
// full frame time from now.
void ScreenOverlay::setAnimation(const Material* material, std::uint32_t now)
{
    if (!material)
        return;
    material_ = *material;
    material_.flags |= BlendedFlag;
    if (animated())
        nextFrameTick_ = now + frameMs();
}

void ScreenOverlay::setMaterialOption(bool on)
{
    material_.flags = on ? material_.flags | OptionFlag : material_.flags & ~OptionFlag;
}

void ScreenOverlay::setSize(float width, float height)
{
    const float corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    for (int i = 0; i < 4; ++i) {
        corners_[i].x = corners[i][0];
        corners_[i].y = corners[i][1];
    }
    width_ = width;
    height_ = height;
    // The centre keeps its fraction of the rectangle: at 0.5, 0.5 a size of 640 x 480 puts it at
    // 320, 240.
    placeCentre();
}

void ScreenOverlay::placeCentre()
{
    centre_.x = width_ * centre_.u;
    centre_.y = height_ * centre_.v;
}

void ScreenOverlay::setDepth(float depth)
{
    depth_ = depth;
    for (RasterVertex& v : corners_)
        v.depth = depth;
    centre_.depth = depth;
}

void ScreenOverlay::setColour(std::uint32_t rgb)
{
    for (RasterVertex& v : corners_)
        setRgb(v, rgb);
}

void ScreenOverlay::setCentreColour(std::uint32_t rgb)
{
    setRgb(centre_, rgb);
}

// Only the low eight bits count: 256 gives 0 and -1 gives 255.
void ScreenOverlay::setAlpha(int alpha)
{
    for (RasterVertex& v : corners_)
        v.alpha = static_cast<float>(alpha & 0xFF);
}

void ScreenOverlay::setCentreAlpha(int alpha)
{
    centre_.alpha = static_cast<float>(alpha & 0xFF);
}

void ScreenOverlay::setCentrePosition(float x, float y)
{
    x = std::clamp(x, 0.0f, std::max(width_, 0.0f));
    y = std::clamp(y, 0.0f, std::max(height_, 0.0f));
    centre_.x = x;
    centre_.y = y;
    // The texture point follows the position, 160 of 640 giving 0.25; an empty side gives 0
    // instead of dividing by zero.
    centre_.u = width_ > 0.0f ? x / width_ : 0.0f;
    centre_.v = height_ > 0.0f ? y / height_ : 0.0f;
}

void ScreenOverlay::setCentreFraction(float fx, float fy)
{
    centre_.u = std::clamp(fx, 0.0f, 1.0f);
    centre_.v = std::clamp(fy, 0.0f, 1.0f);
    placeCentre();
}

void ScreenOverlay::pause()
{
    pause(DrawClock::now());
}

// Pauses nest, and the first one alone converts the tick: a frame due at 1050 and paused at 1000
// keeps 50, and the last resume at 3000 makes it due at 3050.
void ScreenOverlay::pause(std::uint32_t now)
{
    if (pauseCount_++ == 0)
        nextFrameTick_ -= now;
}

void ScreenOverlay::resume()
{
    resume(DrawClock::now());
}

void ScreenOverlay::resume(std::uint32_t now)
{
    // A resume without a pause must not add now to a tick that is already absolute.
    if (pauseCount_ == 0)
        return;
    if (--pauseCount_ == 0)
        nextFrameTick_ += now;
}

void ScreenOverlay::stepFrames(std::uint32_t now)
{
    // A frame rate of 0 has no frame time: the overlay does not animate.
    if (paused() || !animated())
        return;
    // Catches up on late frames: due at 1000 with 100 ms a frame, a call at 1250 steps three times
    // and leaves 1300. The signed difference keeps the test right when the tick counter wraps, and
    // animated() is asked again because Once sets the mode to None inside the loop.
    while (animated() && static_cast<std::int32_t>(now - nextFrameTick_) >= 0) {
        const bool backward = material_.animationState != 0;
        // An int, so that stepping back from frame 0 gives -1 and not 255.
        int frame = material_.frame + (backward ? -1 : 1);
        if (frame > material_.lastFrame) {
            if (material_.animationMode == Material::Once) {
                frame = material_.lastFrame;
                material_.animationMode = Material::None;
            } else if (material_.animationMode == Material::PingPong) {
                material_.animationState = 1;
                // Turning skips the end frame just shown: 0 to 3 runs 0 1 2 3 2 1 0. The max holds
                // a one-frame range in place.
                frame = std::max<int>(material_.lastFrame - 1, material_.firstFrame);
            } else {
                frame = material_.firstFrame;
            }
        } else if (frame < material_.firstFrame) {
            if (material_.animationMode == Material::Once) {
                frame = material_.firstFrame;
                material_.animationMode = Material::None;
            } else if (material_.animationMode == Material::PingPong) {
                material_.animationState = 0;
                frame = std::min<int>(material_.firstFrame + 1, material_.lastFrame);
            } else {
                frame = material_.lastFrame;
            }
        }
        material_.frame = static_cast<std::uint8_t>(frame);
        nextFrameTick_ += frameMs();
    }
}

void ScreenOverlay::draw(Rasterizer* rasterizer)
{
    draw(rasterizer, DrawClock::now());
}

void ScreenOverlay::draw(Rasterizer* rasterizer, std::uint32_t now)
{
    // A paused overlay is not drawn at all. A hidden one does not step, so its next visible draw
    // makes up the frames missed.
    if (!visible_ || !rasterizer || paused())
        return;
    stepFrames(now);
    rasterizer->setMaterial(material_);
    if (useCentre_) {
        for (int i = 0; i < 4; ++i)
            rasterizer->queueTriangle(centre_, corners_[i], corners_[(i + 1) % 4], 0);
    } else {
        rasterizer->queueTriangle(corners_[0], corners_[1], corners_[2], 0);
        rasterizer->queueTriangle(corners_[0], corners_[2], corners_[3], 0);
    }
}

bool ScreenOverlay::save() const
{
    return save(DrawClock::now());
}

bool ScreenOverlay::save(std::uint32_t now) const
{
    SaveStream::writeF32(Version11);
    std::array<std::uint8_t, Material::StoredSize> record{};
    material_.write(record);
    SaveStream::write(record.data(), 1, record.size());
    for (const RasterVertex& v : corners_)
        writeVertex(v);
    writeVertex(centre_);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(useCentre_), static_cast<std::uint8_t>(visible_)};
    SaveStream::write(bytes, 1, 2);
    SaveStream::writeF32(width_);
    SaveStream::writeF32(height_);
    SaveStream::writeF32(depth_);
    // A tick means nothing to a later session's clock, so the time left is stored; while paused
    // the field holds it already.
    SaveStream::writeI32(static_cast<std::int32_t>(paused() ? nextFrameTick_ : nextFrameTick_ - now));
    SaveStream::writeI32(pauseCount_);
    return !SaveStream::error;
}

bool ScreenOverlay::load()
{
    return load(DrawClock::now());
}

bool ScreenOverlay::load(std::uint32_t now)
{
    float version = 0.0f;
    if (!SaveStream::readF32(version))
        return false;
    // Another version's layout is unknown: reading on would misread everything after it.
    if (version != Version11 && version != Version10)
        return false;
    // Everything is read into locals and taken over after the error test, so a failed load leaves
    // the overlay as it was.
    std::array<std::uint8_t, Material::StoredSize> record{};
    SaveStream::read(record.data(), 1, record.size());
    RasterVertex corners[4];
    RasterVertex centre;
    for (RasterVertex& v : corners)
        readVertex(v);
    readVertex(centre);
    std::uint8_t bytes[2] = {};
    SaveStream::read(bytes, 1, 2);
    float size[3] = {};
    for (float& f : size)
        SaveStream::readF32(f);
    std::int32_t time = 0;
    SaveStream::readI32(time);
    std::int32_t pauses = 0;
    if (version == Version11)
        SaveStream::readI32(pauses);
    if (SaveStream::error)
        return false;
    material_.read(record);
    std::copy(std::begin(corners), std::end(corners), corners_);
    centre_ = centre;
    width_ = size[0];
    height_ = size[1];
    depth_ = size[2];
    useCentre_ = bytes[0] != 0;
    visible_ = bytes[1] != 0;
    pauseCount_ = std::max(pauses, 0);
    // With 50 ms left, loading at 8000 gives tick 8050; a paused record keeps the 50 for resume to
    // add to.
    nextFrameTick_ = static_cast<std::uint32_t>(time) + (pauseCount_ > 0 ? 0u : now);
    return true;
}

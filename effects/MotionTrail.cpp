/*
 * Draws a ribbon behind a moving model node. Each sample holds the world positions of two marker
 * points at one moment, and the samples live in a ring that runs from tail_ (oldest) to head_
 * (newest). The trail must be bound to a node first; update() then takes the first sample, grows
 * the ring on later calls, and once stopping_ is set shrinks it until finished_. Growing and
 * shrinking reassign the alpha and u of every live sample, and draw() joins neighbouring samples
 * into bands.
 */
#include "effects/MotionTrail.h"

#include "effects/PoofWorld.h"
#include "render/BitmapInfo.h"
#include "render/Rasterizer.h"
#include "scene/BitmapManager.h"
#include "scene/ElementInstance.h"
#include "world/Item.h"

#include <algorithm>
#include <utility>

namespace {

// Bits of Material::flags that setMaterial() combines with Material::Blended.
constexpr std::uint32_t MaterialNoBitmap = 0x1;
constexpr std::uint32_t MaterialAnimated = 0x10;
constexpr std::uint32_t MaterialClamped = 0x300;
constexpr std::uint32_t MaterialAdditive = 0x800;

// A RasterVertex keeps the world's y in depth and its z in y; setPosition() is the exact reverse,
// and both must change together.
Vector3 positionOf(const RasterVertex& v)
{
    return {v.x, v.depth, v.y};
}

void setPosition(RasterVertex& v, const Vector3& p)
{
    v.x = p.x;
    v.depth = p.y;
    v.y = p.z;
}

// Leading fades rise from 0 by a step per rank (k from 0); trailing fades fall from the colour's
// alpha by a step per rank (k from 1), so a ring covered by both keeps no sample at full alpha.
float fadeUp(int k, int step)
{
    return static_cast<float>(std::min(255, k * step));
}

float fadeDown(float alpha, int k, int step)
{
    return std::max(0.0f, alpha - static_cast<float>(k * step));
}

} // namespace

// The length comes first because the fade counts are clamped to it. A fade-out as long as the ring
// leaves no room for a fade-in or plain samples.
MotionTrail::MotionTrail()
{
    setLength(DefaultLength);
    setFadeOutCount(DefaultLength);
    setMaterial(DefaultBitmapArgument);
}

// The order matters: counts are clamped to the length, and the fade steps are computed from the
// colours' alpha. When the counts do not fit, the fade-out wins because it is set last: length 10
// with fade-in 6 and fade-out 7 ends as 3 and 7.
MotionTrail::MotionTrail(const Description& d)
{
    setShape(d.shape);
    setLength(d.length);
    setFadeInCount(d.fadeInCount);
    setFadeOutCount(d.fadeOutCount);
    std::copy(std::begin(d.colour1), std::end(d.colour1), colour1_);
    std::copy(std::begin(d.colour2), std::end(d.colour2), colour2_);
    setFadeAlphaIn(d.fadeAlphaIn != 0);
    setFadeAlphaOut(d.fadeAlphaOut != 0);
    setMaterial(d.bitmap);
}

// The item is stored even when binding fails; the result tells only whether both markers were
// found.
bool MotionTrail::attach(const ItemHandle& item, ElementInstance* node)
{
    setItem(item);
    return bindToNode(node);
}

bool MotionTrail::bindToNode(ElementInstance* node)
{
    // Cleared first, so a failed binding leaves the trail without a node and update() does
    // nothing. The points are stored only once both markers are known, never one alone.
    node_ = nullptr;
    if (!node)
        return false;
    Vector3 points[2];
    for (int which = 0; which < 2; ++which) {
        // Number 0 counts as an unknown name and fails like a missing marker.
        const std::int32_t name = PoofWorld::get().registryNumber(markerName(which));
        ElementInstance* marker = name ? ElementInstance::findInChain(node->firstChild, name, node->instance) : nullptr;
        if (!marker)
            return false;
        points[which] = marker->getPosition();
    }
    point1_ = points[0];
    point2_ = points[1];
    node_ = node;
    return true;
}

// Empties the ring and clears started_, so the next update() begins with a new first sample.
void MotionTrail::setLength(int n)
{
    // A ring of one sample has no band to draw and no u step.
    length_ = std::max(n, MinLength);
    samples_.assign(static_cast<std::size_t>(length_), Sample{});
    // Spreads u from 0 to 1 over a full ring: 11 samples give a step of 0.1.
    uStep_ = length_ > 1 ? 1.0f / static_cast<float>(length_ - 1) : 0.0f;
    head_ = tail_ = 0;
    started_ = false;
    // The fade-out keeps its count as far as it fits and the fade-in gets what is left. Calling
    // the two setters with their own flags recomputes the steps for the new counts.
    fadeOutCount_ = std::min(fadeOutCount_, length_);
    fadeInCount_ = std::min(fadeInCount_, length_ - fadeOutCount_);
    setFadeAlphaIn(fadeAlphaIn_);
    setFadeAlphaOut(fadeAlphaOut_);
}

// The count set last has priority and cuts the other one down, so both together never exceed
// length_.
void MotionTrail::setFadeInCount(int n)
{
    fadeInCount_ = std::clamp(n, 0, length_);
    fadeOutCount_ = std::min(fadeOutCount_, length_ - fadeInCount_);
    setFadeAlphaIn(fadeAlphaIn_);
    setFadeAlphaOut(fadeAlphaOut_);
}

void MotionTrail::setFadeOutCount(int n)
{
    fadeOutCount_ = std::clamp(n, 0, length_);
    fadeInCount_ = std::min(fadeInCount_, length_ - fadeOutCount_);
    setFadeAlphaIn(fadeAlphaIn_);
    setFadeAlphaOut(fadeAlphaOut_);
}

// Splits 0xAARRGGBB into red, green, blue, alpha as floats from 0 to 255: 0x80FF4000 gives 255,
// 64, 0, 128.
void MotionTrail::toColour(std::uint32_t argb, float (&colour)[4])
{
    colour[0] = static_cast<float>((argb >> 16) & 0xFF);
    colour[1] = static_cast<float>((argb >> 8) & 0xFF);
    colour[2] = static_cast<float>(argb & 0xFF);
    colour[3] = static_cast<float>(argb >> 24);
}

void MotionTrail::setColour1(std::uint32_t argb)
{
    toColour(argb, colour1_);
}

void MotionTrail::setColour2(std::uint32_t argb)
{
    toColour(argb, colour2_);
}

// The step is cut to a whole number: alpha 255 over 10 samples gives 25, not 25.5. With no samples
// to fade it is 0, which also avoids a division by zero.
void MotionTrail::setFadeAlphaIn(bool on)
{
    fadeAlphaIn_ = on;
    const bool steps = on && fadeInCount_ > 0;
    fadeInStep1_ = steps ? static_cast<int>(colour1_[3] / static_cast<float>(fadeInCount_)) : 0;
    fadeInStep2_ = steps ? static_cast<int>(colour2_[3] / static_cast<float>(fadeInCount_)) : 0;
}

void MotionTrail::setFadeAlphaOut(bool on)
{
    fadeAlphaOut_ = on;
    const bool steps = on && fadeOutCount_ > 0;
    fadeOutStep1_ = steps ? static_cast<int>(colour1_[3] / static_cast<float>(fadeOutCount_)) : 0;
    fadeOutStep2_ = steps ? static_cast<int>(colour2_[3] / static_cast<float>(fadeOutCount_)) : 0;
}

// Rebuilds the material from scratch and restarts its animation. A negative number, a missing
// manager or a bitmap without an info record gives an untextured material instead of a failure.
void MotionTrail::setMaterial(int bitmap)
{
    material_ = Material{};
    material_.baseAlpha = material_.alpha = 255;
    frameClock_ = frameStep_ = 0.0f;
    framesBackwards_ = false;
    if (bitmap == DefaultBitmapArgument)
        bitmap = DefaultBitmap;
    const BitmapInfo* info = bitmap >= 0 && currentBitmapManager
                                     ? std::as_const(*currentBitmapManager).getInfo(bitmap)
                                     : nullptr;
    std::uint32_t flags = Material::Blended;
    if (info) {
        material_.bitmapId = static_cast<std::uint16_t>(bitmap);
        material_.firstFrame = 0;
        material_.lastFrame = info->lastFrame;
        // The low two bits of the layout go to bits 2 and 3 of the flags: layout 3 becomes 0xC.
        flags |= MaterialClamped | ((info->texelLayout & 3u) << 2);
        // The info record holds no frame rate or direction: frames advance at rate 0, forwards.
        if (material_.firstFrame != material_.lastFrame) {
            flags |= MaterialAnimated;
            // Frames per second turned into frames per millisecond, the unit advanceFrames() is
            // given.
            frameStep_ = static_cast<float>(material_.framesPerSecond) * 0.001f;
        }
    } else {
        material_.bitmapId = Material::Untextured;
        flags |= MaterialNoBitmap;
    }
    // The flags were rebuilt above, so the remembered choice has to be put back in.
    if (translucent_)
        flags |= MaterialAdditive;
    material_.flags = flags;
}

void MotionTrail::setTranslucent(bool on)
{
    translucent_ = on;
    material_.flags = on ? material_.flags | MaterialAdditive : material_.flags & ~MaterialAdditive;
}

// Stores world positions, so a sample stays where it was taken while the node moves on. It needs a
// bound node. The u of 0 is provisional; grow() sets the real one.
void MotionTrail::fillSample(Sample& sample) const
{
    const Vector3 p1 = node_->worldTransform * point1_;
    const Vector3 p2 = node_->worldTransform * point2_;
    for (int i = 0; i < 2; ++i) {
        RasterVertex& v = sample.vertex[i];
        const float(&colour)[4] = i == 0 ? colour1_ : colour2_;
        v = RasterVertex{};
        setPosition(v, i == 0 ? p1 : p2);
        v.red = colour[0];
        v.green = colour[1];
        v.blue = colour[2];
        v.alpha = colour[3];
        v.u = 0.0f;
        v.v = i == 0 ? 1.0f : 0.0f;
    }
}

void MotionTrail::setAlphas(Sample& sample, float alpha1, float alpha2)
{
    sample.vertex[0].alpha = alpha1;
    sample.vertex[1].alpha = alpha2;
}

// Leaves one sample, with head_ equal to tail_, so draw() shows nothing until grow() adds a
// second.
void MotionTrail::restart()
{
    head_ = tail_ = 0;
    if (node_ && Item::isLive(item_.get())) {
        Sample& first = samples_[0];
        fillSample(first);
        if (fadeAlphaIn_)
            setAlphas(first, 0.0f, 0.0f);
    }
    started_ = true;
}

// Narrows the ribbon from both edges (1), from the second edge (2) or from the first (3). The
// result is written back and the call repeats on each update while the sample is in the fade-out,
// so the width halves each time: 1, 0.5, 0.25.
void MotionTrail::applyShape(Sample& sample) const
{
    Vector3 p1 = positionOf(sample.vertex[0]);
    Vector3 p2 = positionOf(sample.vertex[1]);
    switch (shape_) {
    case 1: {
        const Vector3 d = (p2 - p1) * 0.25f;
        p1 = p1 + d;
        p2 = p2 - d;
        break;
    }
    case 2:
        p2 = p2 + (p1 - p2) * 0.5f;
        break;
    case 3:
        p1 = p1 + (p2 - p1) * 0.5f;
        break;
    default:
        return;
    }
    setPosition(sample.vertex[0], p1);
    setPosition(sample.vertex[1], p2);
}

void MotionTrail::grow()
{
    head_ = (head_ + 1) % length_;
    fillSample(samples_[static_cast<std::size_t>(head_)]);
    // The ring is full, so the new sample has replaced the oldest and the tail moves on. With
    // length 4 this first happens on the fourth call after restart().
    if (head_ == tail_)
        tail_ = (tail_ + 1) % length_;
    // From the newest sample back to the oldest: fade in, plain colour, fade out.
    const int plainEnd = length_ - fadeOutCount_;
    // Adding length_ - 1 steps back one place without a negative remainder. The test at the end
    // lets the tail sample be handled too.
    for (int index = head_, rank = 0;; index = (index + length_ - 1) % length_, ++rank) {
        Sample& s = samples_[static_cast<std::size_t>(index)];
        if (rank < fadeInCount_) {
            if (fadeAlphaIn_)
                setAlphas(s, fadeUp(rank, fadeInStep1_), fadeUp(rank, fadeInStep2_));
            else
                setAlphas(s, colour1_[3], colour2_[3]);
        } else if (rank < plainEnd) {
            setAlphas(s, colour1_[3], colour2_[3]);
        } else {
            // Starts at 1, so the first fading sample is already dimmer: alpha 255 over 4 samples
            // gives 192, 129, 66, 3.
            const int k = rank - plainEnd + 1;
            if (fadeAlphaOut_)
                setAlphas(s, fadeDown(colour1_[3], k, fadeOutStep1_), fadeDown(colour2_[3], k, fadeOutStep2_));
            else
                setAlphas(s, colour1_[3], colour2_[3]);
            applyShape(s);
        }
        s.vertex[0].u = s.vertex[1].u = static_cast<float>(rank) * uStep_;
        if (index == tail_)
            break;
    }
}

// Takes no new sample and drops the oldest on each call; when one is left there is no band to draw
// and the trail is finished.
void MotionTrail::shrink()
{
    if (tail_ != head_)
        tail_ = (tail_ + 1) % length_;
    if (tail_ == head_) {
        finished_ = true;
        return;
    }
    // From the oldest sample up to the newest: fade out, plain colour, fade in.
    const int plainEnd = length_ - fadeInCount_;
    // Ranks count from the tail here, the reverse of grow(), so the oldest sample has rank 0 and
    // alpha 0 when the fade-out is on.
    for (int index = tail_, rank = 0;; index = (index + 1) % length_, ++rank) {
        Sample& s = samples_[static_cast<std::size_t>(index)];
        if (rank < fadeOutCount_) {
            if (fadeAlphaOut_)
                setAlphas(s, fadeUp(rank, fadeOutStep1_), fadeUp(rank, fadeOutStep2_));
            else
                setAlphas(s, colour1_[3], colour2_[3]);
            applyShape(s);
        } else if (rank < plainEnd) {
            setAlphas(s, colour1_[3], colour2_[3]);
        } else {
            const int k = rank - plainEnd + 1;
            if (fadeAlphaIn_)
                setAlphas(s, fadeDown(colour1_[3], k, fadeInStep1_), fadeDown(colour2_[3], k, fadeInStep2_));
            else
                setAlphas(s, colour1_[3], colour2_[3]);
        }
        // Keeps u at 1 on the oldest sample however short the trail gets.
        s.vertex[0].u = s.vertex[1].u = 1.0f - static_cast<float>(rank) * uStep_;
        if (index == head_)
            break;
    }
}

void MotionTrail::advanceFrames(std::uint32_t ms)
{
    if (!(material_.flags & MaterialAnimated))
        return;
    const float first = material_.firstFrame;
    const float last = material_.lastFrame;
    // Both end frames count, so frames 0 to 3 span 4 and a clock of 5 wraps to 1. The loop copes
    // with a step longer than one whole cycle.
    const float span = last - first + 1.0f;
    const float advance = static_cast<float>(ms) * frameStep_;
    if (framesBackwards_) {
        frameClock_ -= advance;
        while (frameClock_ < first)
            frameClock_ += span;
    } else {
        frameClock_ += advance;
        while (frameClock_ > last)
            frameClock_ -= span;
    }
    material_.frame = static_cast<std::uint8_t>(static_cast<int>(frameClock_));
}

// The item is checked before any sample is taken, because fillSample() reads the node's transform.
// The first call only takes the starting sample, even if stopping_ is already set; the next one
// then ends the trail.
void MotionTrail::update()
{
    if (finished_ || !node_)
        return;
    // The model goes with its item: a trail whose item is gone has nothing left to follow.
    if (!Item::isLive(item_.get())) {
        finished_ = true;
        return;
    }
    if (!started_)
        restart();
    else if (!stopping_)
        grow();
    else
        shrink();
    advanceFrames(PoofWorld::get().frameStepMs());
}

// Works from the oldest band to the newest; 4 samples make 3 bands of two triangles each.
void MotionTrail::draw(Rasterizer& rasterizer)
{
    if (head_ == tail_ || !started_)
        return;
    rasterizer.setMaterial(material_);
    for (int older = tail_; older != head_;) {
        const int newer = (older + 1) % length_;
        const Sample& a = samples_[static_cast<std::size_t>(older)];
        const Sample& b = samples_[static_cast<std::size_t>(newer)];
        // Both triangles share the diagonal from b's first point to a's second, so they cover the
        // band without a gap.
        const RasterVertex* triangles[2][3] = {{&b.vertex[0], &b.vertex[1], &a.vertex[1]},
                                               {&b.vertex[0], &a.vertex[1], &a.vertex[0]}};
        // A non-zero code means the plain call did not finish the triangle; it is passed on to the
        // clipping version.
        for (const auto& t : triangles)
            if (const int code = rasterizer.drawTriangleWorld(*t[0], *t[1], *t[2], 0))
                rasterizer.drawTriangleWorldClipped(*t[0], *t[1], *t[2], code);
        older = newer;
    }
}

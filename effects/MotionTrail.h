#pragma once
// A ribbon behind a swung weapon: every frame it samples the world positions of the two marker nodes
// "MOTION_TRAIL_1" and "MOTION_TRAIL_2" below a model node, keeps the last samples in a ring and
// draws the band between consecutive samples as coloured, fading triangles. It is a view effect:
// the world view steps and draws it, and deletes it once it has finished (after stop, the ring
// shrinks until it is empty).

#include "core/RegistryName.h"
#include "core/Vector3.h"
#include "render/Material.h"
#include "render/RasterVertex.h"
#include "scene/ViewEffect.h"
#include "world/ItemHandle.h"

#include <cstdint>
#include <vector>

class ElementInstance;

class MotionTrail : public ViewEffect {
public:
    static constexpr int DefaultLength = 6;
    static constexpr int MinLength = 1;
    static constexpr int DefaultBitmap = 3052;
    // setMaterial arguments besides a bitmap number.
    static constexpr int NoBitmap = -1;
    static constexpr int DefaultBitmapArgument = -2;

    // The trail of a weapon as stored with it.
    struct Description {
        std::int32_t reserved = 0;
        std::int32_t shape = 0;
        std::int32_t length = DefaultLength;
        std::int32_t fadeInCount = 0;
        std::int32_t fadeOutCount = DefaultLength;
        float colour1[4] = {0, 64, 128, 128}; // red, green, blue, alpha on a 0..255 scale
        float colour2[4] = {0, 64, 128, 128};
        std::uint8_t fadeAlphaIn = 0;
        std::uint8_t fadeAlphaOut = 0;
        std::int32_t bitmap = DefaultBitmap;
    };

    // One ring entry: the vertex of each marker (world position in x, depth, y).
    struct Sample {
        RasterVertex vertex[2];
    };

    // Length 6, colours (0, 64, 128, 128), shape 0, fade-in count 0, fade-out count 6, bitmap 3052.
    MotionTrail();
    explicit MotionTrail(const Description& description);

    // setItem, then bindToNode; answers the latter.
    virtual bool attach(const ItemHandle& item, ElementInstance* node);
    void setItem(const ItemHandle& item) { item_ = item; }
    const ItemHandle& getItem() const { return item_; }
    // Finds both marker nodes below the node (same instance) and keeps their local positions; false
    // (and no node bound) when either is missing or the registry does not name them.
    virtual bool bindToNode(ElementInstance* node);
    ElementInstance* getNode() const { return node_; }

    // At least 1 sample (a ring of one draws nothing); empties the ring and shrinks the fade counts
    // to fit.
    void setLength(int n);
    int getLength() const { return length_; }
    // Each count is kept within 0..length, and the other one shrinks so that both fit.
    void setFadeInCount(int n);
    int getFadeInCount() const { return fadeInCount_; }
    void setFadeOutCount(int n);
    int getFadeOutCount() const { return fadeOutCount_; }
    // 0xAARRGGBB.
    void setColour1(std::uint32_t argb);
    void setColour2(std::uint32_t argb);
    void setShape(int shape) { shape_ = shape; }
    void setFadeAlphaIn(bool on);
    void setFadeAlphaOut(bool on);
    // A bitmap number, NoBitmap (untextured) or DefaultBitmapArgument; a bitmap the current
    // bitmap manager does not know draws untextured.
    void setMaterial(int bitmap);
    void setTranslucent(bool on);

    // Seeds the ring with one sample at the markers' current positions.
    void restart();
    // From now on the ring shrinks until it is empty and the trail has finished.
    void stop() { stopping_ = true; }
    void update() override;
    void draw(Rasterizer& rasterizer) override;
    bool isStarted() const { return started_; }
    bool isFinished() const override { return finished_; }

    const Material& material() const { return material_; }
    // Ring positions of the newest and the oldest sample.
    int head() const { return head_; }
    int tail() const { return tail_; }
    const Sample& sample(int index) const { return samples_[static_cast<std::size_t>(index)]; }
    // How many samples the ring holds now.
    int sampleCount() const { return (head_ - tail_ + length_) % length_ + 1; }

protected:
    // The names of the two marker nodes in the registry.
    virtual RegistryName markerName(int which) const { return which == 0 ? RegistryName("MOTION_TRAIL_1") : RegistryName("MOTION_TRAIL_2"); }

private:
    static void toColour(std::uint32_t argb, float (&colour)[4]);
    // The sample at the markers' current world positions, with the colours and alphas in full.
    void fillSample(Sample& sample) const;
    void grow();
    void shrink();
    void applyShape(Sample& sample) const;
    void setAlphas(Sample& sample, float alpha1, float alpha2);
    void advanceFrames(std::uint32_t ms);

    Material material_;
    float frameClock_ = 0.0f;
    float frameStep_ = 0.0f; // frames per millisecond
    bool framesBackwards_ = false;
    float uStep_ = 0.0f;
    ItemHandle item_;
    ElementInstance* node_ = nullptr;
    int length_ = 0;
    int fadeInCount_ = 0;
    int fadeOutCount_ = 0;
    int fadeInStep1_ = 0;
    int fadeInStep2_ = 0;
    int fadeOutStep1_ = 0;
    int fadeOutStep2_ = 0;
    Vector3 point1_;
    Vector3 point2_;
    float colour1_[4] = {0, 64, 128, 128};
    float colour2_[4] = {0, 64, 128, 128};
    std::vector<Sample> samples_;
    int head_ = 0;
    int tail_ = 0;
    int shape_ = 0;
    bool fadeAlphaIn_ = false;
    bool fadeAlphaOut_ = false;
    bool started_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    bool translucent_ = true;
};

#pragma once
// One live particle: it owns one world item (or one model node hung on another item's bone),
// moves it tick by tick and starts the children its node names. Records stay in the particle
// system's table for reuse after they stop; a caller may keep one only to read its effect id and
// item, set its end callback or stop it.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>

class LightSource;
class PoofEmitterDesc;
class PoofForceRef;
class PoofParticleDesc;

class PoofEmitter {
public:
    static constexpr int MaxAttached = 10;

    PoofEmitterDesc* spec = nullptr;
    std::int32_t lifetime = 0; // ticks
    std::int32_t age = 0;
    Vector3 position;
    Vector3 velocity; // per tick
    Vector3 lastStep;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Quaternion orientation;
    Quaternion spin;
    std::int32_t trailBurst = 1;
    std::uint8_t trailOn = 1;
    std::int32_t trailPhaseTicks = 1;
    std::uint16_t itemType = 0;
    ItemHandle item;
    std::int32_t reserved = 0;
    std::int32_t frame = 0;
    std::int32_t childFrame = 0;
    std::int32_t frameTicksNow = 1;
    PoofEmitter* parent = nullptr;
    std::array<PoofEmitter*, MaxAttached> attached{};
    std::int32_t attachNode = -1; // node number on the attach item's model, -1 none
    std::int32_t animation = -1;  // the animation request's animation, -1 none
    std::int32_t animationBlendMs = 0;
    LightSource* light = nullptr;
    std::int32_t soundHandle = 0;
    std::int32_t saveIndex = -1;
    std::int32_t loadedParent = -1;
    std::array<std::int32_t, MaxAttached> loadedAttached{};
    std::uint8_t active = 0;
    std::int32_t endCallback = 0; // FrameCallbackTable index, 0 none
    ItemHandle endItem;
    std::int32_t endWord1 = 0;
    std::int32_t endWord2 = 0;
    std::uint8_t loadedHasLight = 0;

    int getEffectId() const;
    PoofParticleDesc* particle() const;
    // The emitter keeps its own reference to the item.
    void setEndCallback(int index, const ItemHandle& item, int word1, int word2);

    void start(PoofEmitterDesc* node, PoofEmitter* parentEmitter, bool isAttached, bool reused);
    void update();
    void stop(bool silent, bool immediately);
    void reattach();
    void reattachToBone();
    void addLight();
    void reset();
    void applyForce(PoofEmitter* parentEmitter, PoofForceRef* reference);

    // Ends at its next update.
    void end() { age = lifetime + 1; }
    bool hangsOnBone() const { return attachNode >= 0; }

private:
    void setActive(bool on);
    // Hangs the description's model on its item's bone: at the start with the description's
    // translucency and scale, and a marker item made at the node; again (after a load or a change of
    // the item's model) with the translucency and scale its ramps had given it by its age.
    bool hangModel(bool again);
    void applyGroup(std::array<PoofForceRef*, 4>& group, PoofEmitter* parentEmitter);
    // The animation request from the description (one picked at random, or the first) started on
    // a shown item.
    void startAnimation();
    void setItemScale();
    void moveItem();
};

#pragma once
// How one particle is born, looks, moves, sounds and lights. Shared by every particle started from
// the nodes that name it, reference counted, and collected by the particle system once nothing
// refers to it. A tick is one 66 ms particle tick; colours are 0..255 bytes.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "effects/PoofCurve.h"
#include "render/Material.h"
#include "world/ItemHandle.h"

#include <array>
#include <cstdint>

class PoofParticleDesc {
public:
    static constexpr int MaxFrames = 10;
    static constexpr int MaxAnims = 10;
    static constexpr int NoSound = 9999;
    static constexpr int CarrierType = 4239;
    static constexpr int DefaultType = 4221;
    static constexpr std::int32_t Forever = 999999999;

    // A new record with the defaults, linked into the particle system's list; sourceItem is kept
    // only when it names a live item.
    static PoofParticleDesc* create(const ItemHandle& sourceItem = ItemHandle());

    ItemHandle sourceItem;
    std::int32_t effectId = 0;
    std::uint8_t essential = 0;
    std::int32_t lifetime = 0;
    std::int32_t lifetimeJitter = 0;
    std::int32_t userWord = 0;
    std::uint8_t startShape = 1; // 0 none, 1 box, 2 sphere sector, 3 disc
    std::uint8_t moving = 1;
    Vector3 origin;
    Vector3 parentOffset;
    std::uint8_t relativeToParent = 1;
    std::uint8_t followParent = 1;
    Vector3 boxExtent;
    float radiusMin = 0.0f;
    float radiusMax = 0.0f;
    Vector3 scale{1.0f, 1.0f, 1.0f};
    float scaleJitter = 0.0f;
    Vector3 scaleJitterXYZ;
    std::uint8_t scaleFromParent = 0;
    std::uint8_t scaleFollowsParent = 0;
    Vector3 velocity; // world units a tick
    float speed = 0.0f;
    float speedJitter = 0.0f;
    std::uint8_t inheritVelocity = 0;
    std::int32_t angleMin = 0; // degrees from +z
    std::int32_t angleMax = 360;
    std::uint8_t rotates = 0;
    Quaternion orientation;
    Quaternion orientationJitter;
    std::uint8_t orientationFromParent = 0;
    std::uint8_t orientationFollowsParent = 0;
    Quaternion spin;
    Quaternion spinJitter;
    std::uint8_t spinFromParent = 0;
    std::int32_t birthCount = 1;
    std::int32_t trailBurst = 1;
    std::uint8_t trailStartsOn = 1;
    std::int32_t trailOnTicks = 0;
    std::int32_t trailOffTicks = 0;
    std::int32_t deathCount = 1;
    std::uint8_t trailInterpolate = 0;
    std::uint8_t needsSourceItem = 0;
    std::uint8_t typeFromParent = 0;
    std::int32_t frameCount = 1; // 1..10
    std::uint8_t frameAnimation = 0;
    std::uint8_t randomFrame = 0;
    std::array<std::uint16_t, MaxFrames> frameTypes;
    std::array<std::int32_t, MaxFrames> frameTicks;
    std::int32_t nextFrame = 0;
    std::uint8_t slides = 0;
    std::uint8_t slideFlag = 0;
    std::uint8_t keepItem = 0;
    std::array<std::uint8_t, 3> spareBytes{};
    std::int32_t transparency = 0; // item property 32; a hung node's alpha is 255 - transparency
    std::int32_t spareWord = 0;
    std::uint8_t spareByte = 0;
    std::uint8_t registersFootprint = 0;
    std::uint8_t clearsCreateFlag = 0;
    std::uint8_t useParentItem = 0;
    ItemHandle attachItem;
    std::uint16_t attachMesh = 0;
    std::int32_t attachBone = 0; // the registry number of "ROOT" unless set
    std::int32_t attachInstance = 0;
    std::uint8_t hasLight = 0;
    PoofRgb lightColour{255, 255, 255};
    std::int32_t lightFalloff = 0;
    std::int32_t lightRadius = 100;
    std::uint8_t lightFlag2 = 0;
    std::uint8_t lightFlag4 = 0;
    std::int32_t sound = NoSound;
    std::uint8_t soundCategory = 0;
    std::uint8_t soundUnattached = 0;
    std::uint8_t soundKeyed = 0;
    std::uint16_t itemTag = 60000;
    float shockAmplitude1 = 0.0f;
    float shockAmplitude2 = 0.0f;
    std::int32_t shockSteps = 0;
    std::int32_t overlay = 0; // 0 none, else 1..7
    Material overlayMaterial;
    PoofRgb overlayColour;
    PoofRgb overlayCentreColour;
    std::uint8_t overlayOption = 0;
    std::uint8_t curvesOverLifetime = 0;
    PoofCurve<std::int32_t> inceptMeanRamp;
    PoofCurve<std::int32_t> childLifespanRamp;
    PoofCurve<Vector3> itemScaleRamp;
    PoofCurve<Vector3> itemColorRamp;
    PoofCurve<std::uint8_t> itemTranslucencyRamp;
    PoofCurve<std::uint8_t> curve5;
    std::uint8_t animCount = 0;
    std::uint8_t animRandom = 0;
    std::array<std::int32_t, MaxAnims> anims{};
    std::array<std::int32_t, MaxAnims> animBlendMs{};
    std::array<std::int32_t, MaxAnims> animStartTicks{};
    PoofCurve<PoofRgb> lightColorRamp;
    PoofCurve<std::int32_t> lightRangeRamp;
    PoofCurve<std::int32_t> lightDiffRamp;
    PoofCurve<PoofRgb> camFilterColorRamp;
    PoofCurve<std::int32_t> camFilterTranslucencyRamp;

    std::int32_t refCount = 0;
    std::int32_t saveIndex = -1;

    // One frame of type t.
    void setType(std::uint16_t type)
    {
        frameCount = 1;
        frameTypes[0] = type;
    }
    void setScale(float s) { scale = Vector3(s, s, s); }
    void addRef() { ++refCount; }
    void release()
    {
        if (refCount > 0)
            --refCount;
    }

    PoofParticleDesc();
};

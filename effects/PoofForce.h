#pragma once
// One force of one effect (its kind is a PoofForceKind), shared by the references that use it and
// reference counted.

#include "core/Vector3.h"
#include "world/ItemHandle.h"

#include <cstdint>

enum PoofForceKind : std::uint8_t {
    Gravity, Thrust, Twister, Spherize, Vortex, Bomb, Repel, Attract, Friction, AddRandomRotation,
    RandomScale, PointInDirection, ScaleBySpeed, ReduceLifespanByParent, Damage, PointAtForce,
    StretchToForce, SnapToForce, SnapToCamera, SnapToItem, PointAtSkelnode, StretchToSkelnode,
    SnapToSkelnode, SnapToHardpoint, SnapToTerrain, SnapToWater, SnapToSurface, XYPlaneBounce,
    RadialPlaneBounce, XYPlaneKill, RadialPlaneKill, ProximityKill, TerrainKill, WaterSurfaceKill,
    WaterExitKill, WaterExitKillAndSnap, WaterEnterKill, WaterEnterKillAndSnap, ParentKill,
    InceptMeanRamp, ItemSpeedRamp, ItemScaleRamp, ItemColorRamp, ItemTranslucencyRamp,
    ItemSkeletalAnimation, LightColorFlicker, LightRangeFlicker, LightColorRamp, LightRangeRamp,
    LightDiffRamp, CameraShock, CameraTakeScreenshot, CamFilterColorRamp, CamFilterTranslucencyRamp,
    LifespanRamp,
    PoofForceKindCount
};

class PoofForce {
public:
    static constexpr std::int32_t Forever = 999999999;

    // A new force with the defaults, linked into the particle system's list.
    static PoofForce* create(std::uint8_t kind = Gravity);

    std::uint8_t kind = Gravity;
    std::int32_t endTick = Forever; // last reference age at which it acts
    std::int32_t bombTick = 0;
    std::int32_t startTick = 0;     // first reference age at which it acts
    Vector3 position;
    float strength = 0.0f;
    std::int32_t radius = 0;
    std::int32_t innerRadius = 0;
    Vector3 vector{1.0f, 1.0f, 1.0f};
    std::int32_t maxSpeed = 9999;
    Vector3 paramsA; // z: the twist
    Vector3 paramsB; // an offset; z a height offset
    ItemHandle item;
    std::int32_t boneNumber = 0;
    std::int32_t attachPointNumber = -1;
    std::int32_t damageBits = 0;

    std::int32_t refCount = 0;
    std::int32_t saveIndex = -1;

    void addRef() { ++refCount; }
    void release()
    {
        if (refCount > 0)
            --refCount;
    }
};

// One use of a force with its own age and position.
class PoofForceRef {
public:
    // age 0, the force's position, one reference on the force; null for a null force.
    static PoofForceRef* create(PoofForce* force);

    PoofForce* force = nullptr;
    std::int32_t age = 0;
    Vector3 position;

    std::int32_t refCount = 0;
    std::int32_t saveIndex = -1;

    bool expired() const { return force && age > force->endTick; }
    void addRef() { ++refCount; }
    void release()
    {
        if (refCount > 0)
            --refCount;
    }
};

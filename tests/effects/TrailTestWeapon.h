#pragma once
// A swung weapon for motion-trail tests and benchmarks: a scene node carrying the two trail
// markers (their names registered in a particle test world), the trail description both use and
// a rasterizer that keeps what a trail hands over.

#include "effects/MotionTrail.h"
#include "render/Rasterizer.h"
#include "tests/support/NullRasterizer.h"
#include "scene/ElementInstance.h"
#include "tests/effects/PoofTestWorld.h"

#include <array>
#include <memory>
#include <vector>

namespace trailtest {

constexpr std::int32_t Marker1 = 901;
constexpr std::int32_t Marker2 = 902;
constexpr std::uint32_t WeaponInstance = 5;

inline void registerMarkers(PoofTestWorld& world)
{
    world.registry["MOTION_TRAIL_1"] = Marker1;
    world.registry["MOTION_TRAIL_2"] = Marker2;
}

// A marker node under the weapon, owned by it.
inline void addMarker(ElementInstance& weapon, std::int32_t name, const Vector3& at,
                      std::uint32_t instance = WeaponInstance)
{
    auto* marker = new ElementInstance;
    marker->nameId = name;
    marker->instance = instance;
    marker->setPosition(at);
    marker->nextSibling = weapon.firstChild;
    marker->parent = &weapon;
    weapon.firstChild = marker;
}

// A weapon node with its markers 10 and 50 units up from it.
inline std::unique_ptr<ElementInstance> makeWeapon()
{
    auto weapon = std::make_unique<ElementInstance>();
    weapon->instance = WeaponInstance;
    addMarker(*weapon, Marker1, Vector3(0, 0, 10));
    addMarker(*weapon, Marker2, Vector3(0, 0, 50));
    return weapon;
}

// Length 6, fade in over 2 and out over 3 samples, alphas 128 and 64.
inline MotionTrail::Description description(int shape = 0)
{
    MotionTrail::Description d;
    d.shape = shape;
    d.fadeInCount = 2;
    d.fadeOutCount = 3;
    d.colour1[3] = 128;
    d.colour2[3] = 64;
    d.fadeAlphaIn = d.fadeAlphaOut = 1;
    return d;
}

// Counts the world triangles it is handed and, with keep, records them and the materials set;
// draws nothing.
class TriangleRecorder : public NullRasterizer {
public:
    explicit TriangleRecorder(bool keep = true) : keep_(keep) {}
    void setMaterial(Material& material) override
    {
        if (keep_)
            materials.push_back(material);
    }
    int drawTriangleWorld(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, int) override
    {
        ++count;
        if (keep_)
            triangles.push_back({a, b, c});
        return 0;
    }

    long count = 0;
    std::vector<Material> materials;
    std::vector<std::array<RasterVertex, 3>> triangles;

private:
    bool keep_;
};

} // namespace trailtest

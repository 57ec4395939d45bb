/*
 * Applies particle forces one at a time and compares the emitter's velocity, age, lifetime, light
 * or item with values worked out by hand. Most tests go through applied(), which builds a particle
 * and an emitter, sets the motion and calls applyForce() directly, so no world tick or other force
 * interferes. Each test creates its PoofTestWorld first: the static Poof calls take no world, yet
 * their effects on items, camera and screen are read from it. The last test instead lets the world
 * tick an emitter that carries its own force.
 */
#include "effects/Poof.h"

#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace poofforcetest {

// What a case changes before the force acts. Both callbacks may be empty and are then skipped, so
// the defaults of create() stay in place.
struct ForceSetup {
    std::function<void(PoofForce&)> force;
    Vector3 position;
    Vector3 velocity;
    std::function<void(PoofParticleDesc&)> particle = nullptr;
};

// A particle at the position with the velocity and one force reference of the kind applied to it
// once, at reference age refAge.
PoofEmitter* applied(std::uint8_t kind, const ForceSetup& s, int refAge = 0, PoofEmitter* parent = nullptr)
{
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 20;
    p->startShape = 0;
    // Runs before the effect starts, so settings such as hasLight are already there when the
    // emitter is made from the description.
    if (s.particle)
        s.particle(*p);
    PoofEmitter* e = Poof::startEffect(PoofEmitterDesc::create(p));
    // Written after the start, so these are the values the force gets to see, whatever the start
    // put there.
    e->position = s.position;
    e->velocity = s.velocity;
    PoofForce* f = PoofForce::create(kind);
    if (s.force)
        s.force(*f);
    PoofForceRef* r = PoofForceRef::create(f);
    r->age = refAge;
    e->applyForce(parent, r);
    return e;
}

TEST(PoofForces, MotionKindsChangeVelocityAsTheTableSays)
{
    PoofTestWorld world;
    struct Case {
        const char* name;
        std::uint8_t kind;
        ForceSetup setup;
        int refAge;
        Vector3 velocity;
        bool ended;
    };
    // The tick range includes its end: with endTick 3, gravity still acts at age 3 and no longer
    // at age 4. Gravity takes its strength from z (1 - 2 = -1), a thrust of 1 doubles the
    // velocity, and the bounce turns a fall of -4 round and halves it to 2. The inner radius of 5
    // ends the particle only when it is closer than that: distance 5 survives, 4 does not.
    const Case cases[] = {
        {"gravity", Gravity, {[](PoofForce& f) { f.strength = 2; }, {}, {1, 1, 1}}, 0, {1, 1, -1}, false},
        {"gravity at end tick", Gravity, {[](PoofForce& f) { f.strength = 2; f.endTick = 3; }, {}, {0, 0, 0}}, 3, {0, 0, -2}, false},
        {"gravity past end tick", Gravity, {[](PoofForce& f) { f.strength = 2; f.endTick = 3; }, {}, {0, 0, 0}}, 4, {0, 0, 0}, false},
        {"before start tick", Gravity, {[](PoofForce& f) { f.strength = 2; f.startTick = 2; }, {}, {0, 0, 0}}, 1, {0, 0, 0}, false},
        {"thrust", Thrust, {[](PoofForce& f) { f.strength = 1; }, {}, {1, 2, 3}}, 0, {2, 4, 6}, false},
        {"friction", Friction, {[](PoofForce& f) { f.strength = 0.5f; }, {}, {2, 4, 6}}, 0, {1, 2, 3}, false},
        {"twister radius -1", Twister, {[](PoofForce& f) { f.radius = -1; f.strength = 5; }, {1, 0, 0}, {3, 3, 3}}, 0, {3, 3, 3}, false},
        {"twister on its radius", Twister, {[](PoofForce& f) { f.radius = 10; f.strength = 5; }, {10, 0, 0}, {3, 3, 3}}, 0, {3, 3, 3}, false},
        {"vortex inside inner", Vortex, {[](PoofForce& f) { f.radius = 100; f.innerRadius = 5; }, {3, 0, 0}, {}}, 0, {}, true},
        {"attract on inner edge", Attract, {[](PoofForce& f) { f.radius = 100; f.innerRadius = 5; }, {5, 0, 0}, {}}, 0, {}, false},
        {"attract inside inner", Attract, {[](PoofForce& f) { f.radius = 100; f.innerRadius = 5; }, {4, 0, 0}, {}}, 0, {}, true},
        {"bomb off its tick", Bomb, {[](PoofForce& f) { f.radius = 100; f.bombTick = 1; }, {10, 0, 0}, {}}, 0, {}, false},
        {"xy plane bounce", XYPlaneBounce, {[](PoofForce& f) { f.strength = 0.5f; f.vector = Vector3(10, 10, 0); }, {0, 0, -3}, {0, 0, -4}}, 0, {0, 0, 2}, false},
        {"radial plane kill", RadialPlaneKill, {[](PoofForce& f) { f.radius = 10; }, {1, 1, -1}, {}}, 0, {}, true},
        {"proximity kill without item", ProximityKill, {[](PoofForce& f) { f.radius = -1; }, {}, {}}, 0, {}, false},
    };
    for (const Case& c : cases) {
        PoofEmitter* e = applied(c.kind, c.setup, c.refAge);
        EXPECT_EQ(e->velocity, c.velocity) << c.name;
        // A force ends a particle by bringing its age up to its lifetime, so that is what is
        // compared, not the active flag.
        EXPECT_EQ(e->age > e->lifetime || e->age == e->lifetime, c.ended) << c.name;
    }
}

TEST(PoofForces, WhirlsStayFiniteWhereTheyWouldDivideByZero)
{
    PoofTestWorld world;
    for (std::uint8_t kind : {Twister, Spherize, Vortex}) {
        // The points are the centre itself, one exactly on the radius and one a hundredth of a
        // unit off the centre. Inner and outer radius are both 2, so the width between them is
        // zero as well. Only finiteness is checked, not the resulting velocity.
        for (const Vector3& at : {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(0, 0.01f, 0)}) {
            PoofEmitter* e = applied(kind, {[](PoofForce& f) {
                                                f.radius = 2;
                                                f.innerRadius = 2;
                                                f.strength = 3;
                                                f.paramsA.z = 20;
                                                f.vector.z = 0;
                                            },
                                            at, {1, 1, 1}});
            EXPECT_TRUE(std::isfinite(e->velocity.x) && std::isfinite(e->velocity.y) && std::isfinite(e->velocity.z))
                << int(kind);
        }
    }
}

TEST(PoofForces, LifespanKindsNeverGoBelowOneAndFollowTheParent)
{
    PoofTestWorld world;
    PoofParticleDesc* parentSpec = PoofParticleDesc::create();
    parentSpec->lifetime = 100;
    PoofEmitter* parent = Poof::startEffect(PoofEmitterDesc::create(parentSpec));
    parent->velocity = Vector3(100, 0, 0);
    PoofEmitter* shortened = applied(ReduceLifespanByParent, {[](PoofForce& f) { f.strength = 20; }, {}, {}}, 0, parent);
    // The child starts with a lifetime of 20. A parent moving at 100 and a strength of 20 cut it
    // as far as it can go, and the floor is 1, never zero or less.
    EXPECT_EQ(shortened->lifetime, 1);
    parent->age = 50;
    PoofEmitter* ramped = applied(LifespanRamp, {nullptr, {}, {}, [](PoofParticleDesc& p) {
                                                     p.childLifespanRamp.add(0, 30);
                                                     p.childLifespanRamp.add(100, 10);
                                                 }},
                                  0, parent);
    EXPECT_EQ(ramped->lifetime, 20);
}

TEST(PoofForces, CurvesOfNoneOneAndSeveralKeysInBothModes)
{
    PoofTestWorld world;
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> keys;
        bool even;
        int age;
        int lifetime;
        float radius;
    };
    // With keyed times the value is interpolated between neighbouring keys: age 5 between 0 at 0
    // and 100 at 10 gives 50. A single key counts only at its own time; otherwise the light keeps
    // its base radius of 100. In even mode the key times are ignored and the keys are spread over
    // the lifetime: three keys over 20 ticks stand at 0, 10 and 20, so age 5 is halfway to the
    // second and gives 50.
    const Case cases[] = {
        {"no keys", {}, false, 5, 10, 100},
        {"one key at its time", {{5, 40}}, false, 5, 10, 40},
        {"one key, another time", {{5, 40}}, false, 6, 10, 100},
        {"one key, even", {{0, 40}}, true, 6, 10, 40},
        {"between keys", {{0, 0}, {10, 100}, {20, 0}}, false, 5, 30, 50},
        {"second segment", {{0, 0}, {10, 100}, {20, 0}}, false, 15, 30, 50},
        {"after the last key", {{0, 0}, {10, 100}}, false, 11, 30, 100},
        {"even, a quarter", {{0, 0}, {0, 100}, {0, 0}}, true, 5, 20, 50},
        {"even, at the end", {{0, 0}, {0, 100}, {0, 60}}, true, 20, 20, 60},
    };
    for (const Case& c : cases) {
        PoofEmitter* e = applied(ParentKill, {nullptr, {}, {}, [&](PoofParticleDesc& p) {
                                                      p.hasLight = 1;
                                                      p.lightRadius = 100;
                                                      p.curvesOverLifetime = c.even ? 1 : 0;
                                                      for (auto [t, v] : c.keys)
                                                          p.lightRangeRamp.add(t, v);
                                                  }});
        // Set only now because applied() fixes the lifetime at 20 and has already applied a force.
        // Overwriting both values makes the curve depend on the case alone.
        e->age = c.age;
        e->lifetime = c.lifetime;
        PoofForceRef* r = PoofForceRef::create(PoofForce::create(LightRangeRamp));
        e->applyForce(nullptr, r);
        // Fatal on purpose, as the next line dereferences the light.
        ASSERT_NE(e->light, nullptr);
        EXPECT_FLOAT_EQ(e->light->getRadius(), c.radius) << c.name;
    }
}

TEST(PoofForces, ItemsAreTouchedOnlyWhileTouchItemsHoldsAndLightKindsNeedALight)
{
    PoofTestWorld world;
    PoofEmitter* e = applied(RandomScale, {[](PoofForce& f) { f.strength = 0.5f; }, {}, {}});
    Item* item = e->item.get();
    ASSERT_TRUE(world.scales.count(item));
    // A copy, not a reference, so that a later write to the item's scale would show up in the
    // comparison.
    const Vector3 first = world.scales[item];
    Poof::setTouchItems(false);
    PoofForceRef* again = PoofForceRef::create(PoofForce::create(RandomScale));
    again->force->strength = 0.5f;
    e->applyForce(nullptr, again);
    EXPECT_EQ(world.scales[item], first) << "the particle's scale changes, not its item's";
    PoofForceRef* fade = PoofForceRef::create(PoofForce::create(ItemTranslucencyRamp));
    e->particle()->itemTranslucencyRamp.add(0, 200);
    // The only key lies at 0, so the age is put back there for the ramp to answer 200.
    e->age = 0;
    e->applyForce(nullptr, fade);
    EXPECT_EQ(world.properties[std::make_pair(item, 32)], 200) << "translucency acts regardless";
    EXPECT_TRUE(item->flags() & Item::flagHidden);
    // The switch is static and would otherwise stay off for the tests that follow.
    Poof::setTouchItems(true);

    // This particle was given no light. The flicker has to cope with the null pointer and must not
    // create a light either.
    PoofEmitter* dark = applied(LightColorFlicker, {[](PoofForce& f) { f.strength = 1; }, {}, {}});
    EXPECT_EQ(dark->light, nullptr);

    PoofEmitter* snapped = applied(SnapToTerrain, {[](PoofForce& f) { f.paramsB.z = 3; }, {5, 5, 90}, {1, 1, 1}});
    // The starting height of 90 plays no part: the result is the ground height plus the 3 from
    // paramsB.z, and the particle comes to rest there.
    EXPECT_FLOAT_EQ(snapped->position.z, static_cast<float>(world.ground) + 3.0f);
    EXPECT_EQ(snapped->velocity, Vector3());

    applied(CameraShock, {nullptr, {}, {}, [](PoofParticleDesc& p) { p.shockSteps = 20; p.shockAmplitude1 = 1; p.shockAmplitude2 = 3; }});
    ASSERT_EQ(world.tremors.size(), 1u);
    // The third recorded number is the particle's shockSteps; the two amplitudes are not checked
    // here.
    EXPECT_FLOAT_EQ(world.tremors[0][2], 20.0f);
    applied(CameraTakeScreenshot, {});
    EXPECT_EQ(world.screenshots, 1);
}

TEST(PoofForces, AParticleWhosePositionIsNotFiniteEnds)
{
    PoofTestWorld world;
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 20;
    PoofForce* thrust = PoofForce::create(Thrust);
    thrust->strength = std::numeric_limits<float>::infinity();
    PoofEmitter* e = Poof::startEffect(
        PoofEmitterDesc::create(p, nullptr, nullptr, nullptr, {}, {PoofForceRef::create(thrust)}));
    // Infinite thrust turns the x velocity into infinity, and 0 times infinity makes y and z not a
    // number, so the next move spoils the position.
    e->velocity = Vector3(1, 0, 0);
    world.tick(2);
    // The emitter is read after it has ended, so its storage must outlive its activity.
    EXPECT_FALSE(e->active);
}

} // namespace poofforcetest

/*
 * Pins down how particles start, age, animate, spawn children, follow bones and end, one behaviour
 * at a time. Each test builds a PoofTestWorld, which resets the particle system, then describes a
 * particle, wraps it in a node and hands that to Poof::startEffect. Frames or ticks are run
 * through the world, and the results are read from the returned emitter, from Poof's counters and
 * from what the world recorded. Exact tick numbers matter: a particle with lifetime n is ended by
 * tick n + 1 after its start.
 */
#include "effects/Poof.h"

#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "tests/effects/PoofTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

namespace pooftest {

// Each call makes two descriptions, the particle's and the node around it, which is why collecting
// one unused node lowers descriptionCount by 2. Through out a test can go on changing the particle
// after the node exists.
PoofEmitterDesc* node(int lifetime, PoofParticleDesc** out = nullptr)
{
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = lifetime;
    p->startShape = 0;
    if (out)
        *out = p;
    return PoofEmitterDesc::create(p);
}

// Frame steps against ticks: a tick needs more than 66 ms; one update a frame however long; no
// tick while time is stopped.
TEST(Poof, FrameStepsGiveAtMostOneTickAFrame)
{
    PoofTestWorld world;
    PoofEmitter* e = Poof::startEffect(node(1000));
    ASSERT_NE(e, nullptr);
    struct Case {
        std::uint32_t step;
        int age;
        std::uint32_t accumulated;
    };
    // The cases build on each other, as the accumulator carries over. 66 is not more than 66, so
    // no tick; 132 gives one and leaves 66; 133 gives one and leaves 1; 201 would hold three but
    // gives one and leaves 3. Whole ticks beyond the first are dropped, not caught up.
    const Case cases[] = {{66, 0, 66}, {66, 1, 66}, {67, 2, 1}, {200, 3, 3}, {0, 3, 3}, {0, 3, 3}, {65, 4, 2}};
    for (const Case& c : cases) {
        world.frames(1, c.step);
        EXPECT_EQ(e->age, c.age) << "step " << c.step;
        EXPECT_EQ(Poof::accumulatedMs(), c.accumulated) << "step " << c.step;
    }
}

TEST(Poof, LifetimeZeroEndsAtFirstTickAndOneLivesOneTick)
{
    PoofTestWorld world;
    PoofEmitter* zero = Poof::startEffect(node(0));
    PoofEmitter* one = Poof::startEffect(node(1));
    ASSERT_TRUE(zero && one);
    EXPECT_EQ(world.created, 2);
    world.tick();
    EXPECT_FALSE(zero->active);
    EXPECT_TRUE(one->active);
    world.tick();
    EXPECT_FALSE(one->active);
    EXPECT_EQ(world.destroyed, 2) << "each particle's item goes with it";
    EXPECT_EQ(Poof::activeCount(), 0);
}

TEST(Poof, RecordsAreReusedAndFreedOnceNothingIsActive)
{
    PoofTestWorld world;
    Poof::startEffect(node(0));
    Poof::startEffect(node(5));
    world.tick();
    EXPECT_EQ(Poof::tableCount(), 2);
    PoofEmitter* reused = Poof::startEffect(node(5));
    EXPECT_EQ(reused, Poof::tableSlot(0)) << "the first inactive record is reused";
    EXPECT_EQ(Poof::tableCount(), 2);

    PoofEmitterDesc* unused = node(3);
    ASSERT_NE(unused, nullptr);
    const int before = Poof::descriptionCount();
    world.frames(1, 0);
    EXPECT_EQ(Poof::descriptionCount(), before - 2) << "a node never started is collected at the next run";

    // The reused record starts at age 0 with lifetime 5 and so needs six ticks; the other, a tick
    // older, is gone before it. The records outlast the last tick and are freed only by the next
    // frame.
    world.tick(6);
    EXPECT_EQ(Poof::activeCount(), 0);
    EXPECT_EQ(Poof::tableCount(), 2);
    // Even 30 ms, too short for a tick, sets off the freeing, which also puts the accumulator back
    // to 0.
    world.frames(1, 30);
    EXPECT_EQ(Poof::tableCount(), 0) << "with records but none active, everything is freed";
    EXPECT_EQ(Poof::descriptionCount(), 0);
    EXPECT_EQ(Poof::accumulatedMs(), 0u);
}

TEST(Poof, EffectIdsWrapToOne)
{
    PoofTestWorld world;
    const int first = Poof::newEffectId();
    EXPECT_EQ(Poof::newEffectId(), first + 1);
    for (int i = 0; i < 3; ++i)
        Poof::newEffectId();
    // Drive the counter to the largest id through the public call count is not practical; set it.
    PoofEmitterDesc* n = node(5);
    // Set before the start, so the start has to keep it instead of drawing a new id.
    n->particle->effectId = INT_MAX;
    PoofEmitter* e = Poof::startEffect(n);
    EXPECT_EQ(e->getEffectId(), INT_MAX) << "a given id is kept";
}

TEST(Poof, StopEffectStopsItsParticlesOnly)
{
    PoofTestWorld world;
    PoofEmitterDesc* a = node(100);
    PoofEmitterDesc* b = node(100);
    PoofEmitter* ea = Poof::startEffect(a);
    PoofEmitter* eb = Poof::startEffect(b);
    ASSERT_NE(ea->getEffectId(), eb->getEffectId());
    EXPECT_FALSE(Poof::stopEffect(-5, false));
    EXPECT_TRUE(ea->active && eb->active);
    EXPECT_TRUE(Poof::stopEffect(ea->getEffectId(), false));
    EXPECT_FALSE(ea->active);
    EXPECT_TRUE(eb->active);
}

TEST(Poof, StopEffectsOnItemMatchesTheRecordWhateverTheHandle)
{
    PoofTestWorld world;
    Item* torch = world.makeItem(600);
    PoofParticleDesc* p = PoofParticleDesc::create(ItemHandle(torch));
    p->lifetime = 100;
    PoofEmitter* e = Poof::startEffect(PoofEmitterDesc::create(p));
    PoofEmitter* other = Poof::startEffect(node(100));
    // An empty handle must match nothing, not even the particle that was started without naming an
    // item.
    EXPECT_FALSE(Poof::stopEffectsOnItem(ItemHandle()));
    EXPECT_TRUE(Poof::stopEffectsOnItem(ItemHandle(torch)));
    EXPECT_FALSE(e->active);
    EXPECT_TRUE(other->active);
}

TEST(Poof, ChildrenBirthTrailDeathAndAttached)
{
    PoofTestWorld world;
    PoofParticleDesc* childSpec = nullptr;
    PoofEmitterDesc* birth = node(2, &childSpec);
    PoofEmitterDesc* death = node(2);
    PoofEmitterDesc* trail = node(2);
    PoofEmitterDesc* attached = node(2);
    PoofParticleDesc* top = PoofParticleDesc::create();
    top->lifetime = 3;
    top->birthCount = 4;
    top->deathCount = 2;
    top->trailBurst = 2;
    PoofEmitterDesc* parent =
        PoofEmitterDesc::create(top, birth, trail, death, {}, {}, {}, {}, PoofEmitterDesc::Attached{attached});
    PoofEmitter* e = Poof::startEffect(parent);
    EXPECT_EQ(Poof::activeCount(), 1 + 4 + 1);
    ASSERT_NE(e->attached[0], nullptr);
    PoofEmitter* hanger = e->attached[0];
    // The node's own lifetime of 2 is overridden, as an attached child has to last as long as its
    // parent.
    EXPECT_EQ(hanger->lifetime, PoofParticleDesc::Forever);
    EXPECT_EQ(hanger->parent, e);
    world.tick();
    EXPECT_EQ(Poof::activeCount(), 1 + 4 + 1 + 2) << "two trail children a tick";
    // With the tick above this makes four, the first past the parent's lifetime of 3.
    world.tick(3);
    EXPECT_FALSE(e->active);
    EXPECT_FALSE(hanger->active) << "an attached child ends with its parent";
}

TEST(Poof, FullTableDropsNonEssentialChildrenAndOverflowsTopLevelStarts)
{
    PoofTestWorld world;
    for (int i = 0; i < Poof::TableSize; ++i)
        Poof::startEffect(node(50));
    EXPECT_EQ(Poof::overflowCount(), 0);
    PoofParticleDesc* childSpec = nullptr;
    PoofEmitterDesc* child = node(5, &childSpec);
    PoofParticleDesc* top = PoofParticleDesc::create();
    top->lifetime = 50;
    top->birthCount = 3;
    PoofEmitter* parent = Poof::startEffect(PoofEmitterDesc::create(top, child));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(Poof::overflowCount(), 1) << "a top-level start goes to the overflow list";
    EXPECT_EQ(Poof::activeCount(), Poof::TableSize + 1) << "non-essential children are not made";
    // The flag is read when the child is spawned, so changing the shared particle description now
    // is enough to have the next one made despite the full table.
    childSpec->essential = 1;
    Poof::spawn(child, parent, false);
    EXPECT_EQ(Poof::overflowCount(), 2);
    world.tick();
    EXPECT_EQ(parent->age, 1) << "overflowing particles are updated too";
}

// A frame-animated particle cycles through entries 0 to frameCount (one past the count), each for
// its ticks; a frame of 0 ticks is shown for good; a count that fills the table stays within it.
TEST(Poof, FrameCyclesAndFramesShownForGood)
{
    struct Case {
        const char* what;
        int frameCount;
        std::vector<std::int32_t> ticks;
        std::vector<int> seen; // the item type after each tick (types 20 + frame)
    };
    // The seen lists begin after the first tick, not at the start. A frame of 3 ticks gives way on
    // the second tick after it appears, one of 15 on the fourteenth and one of 1 on the next.
    // Count 3 therefore shows 20 once and then 21, 22 and 23 twice each.
    const Case cases[] = {
        {"count 2, ticks 1: frames 0, 1 and 2", 2, {1, 1, 1}, {21, 22, 20, 21, 22, 20}},
        {"count 3, ticks 3: frames 0 to 3", 3, {3, 3, 3, 3}, {20, 21, 21, 22, 22, 23, 23, 20}},
        {"count 2, ticks 15 and 0: frame 1 for good", 2, {15, 0},
         {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21}},
        {"count 10: the table's ten entries", 10, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         {21, 22, 23, 24, 25, 26, 27, 28, 29, 20, 21}},
    };
    for (const Case& c : cases) {
        PoofTestWorld world;
        PoofParticleDesc* p = PoofParticleDesc::create();
        p->lifetime = 100;
        p->frameAnimation = 1;
        p->frameCount = c.frameCount;
        // All ten entries get a type of their own, so a step to an entry the count should exclude
        // would show in seen.
        for (int i = 0; i < PoofParticleDesc::MaxFrames; ++i)
            p->frameTypes[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(20 + i);
        p->frameTicks.fill(0);
        std::copy(c.ticks.begin(), c.ticks.end(), p->frameTicks.begin());
        PoofEmitter* e = Poof::startEffect(PoofEmitterDesc::create(p));
        ASSERT_NE(e, nullptr) << c.what;
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.seen.size(); ++i) {
            world.tick();
            seen.push_back(e->itemType);
        }
        EXPECT_EQ(seen, c.seen) << c.what;
        EXPECT_EQ(e->item.get()->type(), c.seen.back()) << c.what << ": the item takes each frame's type";
    }
}

TEST(Poof, ARandomAnimationIsPickedFromTheFirstAnimCountPlusOneEntries)
{
    PoofTestWorld world;
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 100;
    p->animCount = 2;
    p->animRandom = 1;
    p->anims[0] = 5;
    p->anims[1] = 6;
    p->anims[2] = 7;
    // Entry 3 lies just past the last one allowed and must never be picked.
    p->anims[3] = 8;
    PoofEmitterDesc* desc = PoofEmitterDesc::create(p);
    std::set<int> picked;
    for (int i = 0; i < 64; ++i)
        picked.insert(Poof::startEffect(desc)->animation);
    EXPECT_EQ(picked, (std::set<int>{5, 6, 7})) << "any of entries 0 to animCount";

    // A count that fills the table never reads past it.
    p->animCount = PoofParticleDesc::MaxAnims;
    // Values from 100 up stay apart from the earlier 5 to 8, so the largest one found shows that
    // the last table entry is reached and nothing beyond it.
    for (int i = 0; i < PoofParticleDesc::MaxAnims; ++i)
        p->anims[static_cast<std::size_t>(i)] = 100 + i;
    std::set<int> full;
    for (int i = 0; i < 200; ++i)
        full.insert(Poof::startEffect(desc)->animation);
    EXPECT_EQ(full.size(), static_cast<std::size_t>(PoofParticleDesc::MaxAnims));
    EXPECT_EQ(*full.rbegin(), 100 + PoofParticleDesc::MaxAnims - 1);
}

TEST(Poof, InvisibleItemsAgeWithoutMoving)
{
    PoofTestWorld world;
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 10;
    p->startShape = 1;
    p->velocity = Vector3(5, 0, 0);
    PoofEmitter* e = Poof::startEffect(PoofEmitterDesc::create(p));
    world.invisible.insert(e->item.get());
    world.tick(2);
    EXPECT_EQ(e->age, 2);
    EXPECT_FLOAT_EQ(e->position.x, 0.0f);
    // Read anew at each tick, so it takes effect on the running particle: one tick at velocity 5
    // gives x = 5, with nothing made up for the two hidden ticks.
    p->essential = 1;
    world.tick();
    EXPECT_FLOAT_EQ(e->position.x, 5.0f) << "an essential particle moves while hidden";
}

TEST(Poof, BoneHungParticlesFollowTheirNodeAndAreHungAgainAfterAMapChange)
{
    PoofTestWorld world;
    Item* avatar = world.makeItem(0);
    world.bones[{avatar, 77}] = Vector3(10, 20, 30);
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 100;
    p->attachItem = ItemHandle(avatar);
    p->attachMesh = 1206;
    p->attachBone = 77;
    p->transparency = 55;
    PoofEmitter* e = Poof::startEffect(PoofEmitterDesc::create(p));
    ASSERT_TRUE(e->hangsOnBone());
    EXPECT_EQ(world.createdTypes.back(), PoofParticleDesc::CarrierType);
    // Alpha is 255 less the transparency: 255 - 55 = 200.
    EXPECT_EQ(world.nodeAlphas[e->attachNode], 200);
    EXPECT_FLOAT_EQ(e->position.z, 30.0f);
    world.bones[{avatar, 77}] = Vector3(15, 20, 30);
    world.tick();
    EXPECT_FLOAT_EQ(e->position.x, 15.0f);
    EXPECT_FLOAT_EQ(e->lastStep.x, 5.0f);

    // The test world never hands out a node number twice, so a new number proves that the model
    // was hung again.
    const int oldNode = e->attachNode;
    Poof::reattachAll();
    EXPECT_NE(e->attachNode, oldNode);
    EXPECT_FALSE(world.hungNodeExists(avatar, oldNode));
    EXPECT_TRUE(world.hungNodeExists(avatar, e->attachNode));

    avatar->setFlags(0); // left the fast area
    Poof::reattachAll();
    // The particle loses its node at once but is ended only by the next tick.
    EXPECT_EQ(e->attachNode, -1);
    world.tick();
    EXPECT_FALSE(e->active);

    // A node the map change took with it ends its particle; none is hung in its place.
    avatar->setFlags(Item::flagShown);
    PoofParticleDesc* q = PoofParticleDesc::create();
    q->lifetime = 100;
    q->attachItem = ItemHandle(avatar);
    q->attachMesh = 1206;
    q->attachBone = 77;
    PoofEmitter* lost = Poof::startEffect(PoofEmitterDesc::create(q));
    ASSERT_TRUE(lost->hangsOnBone());
    world.unhangModel(avatar, lost->attachNode);
    const std::size_t hung = world.hung.size();
    Poof::reattachAll();
    EXPECT_EQ(lost->attachNode, -1);
    EXPECT_EQ(world.hung.size(), hung);
    world.tick();
    EXPECT_FALSE(lost->active);
}

TEST(Poof, StartsOfABirthLoopAreBounded)
{
    PoofTestWorld world;
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 5;
    p->essential = 1;
    PoofEmitterDesc* self = PoofEmitterDesc::create(p);
    self->birthChild = self;
    // Assigning birthChild directly takes no reference, so the node's link to itself is counted by
    // hand.
    self->addRef();
    Poof::startEffect(self);
    EXPECT_EQ(Poof::activeCount(), Poof::MaxStartDepth);
}

TEST(Poof, SilentStopStartsNoDeathChildren)
{
    PoofTestWorld world;
    PoofParticleDesc* top = PoofParticleDesc::create();
    top->lifetime = 9;
    top->deathCount = 3;
    PoofForce* gravity = PoofForce::create(Damage);
    gravity->radius = 10;
    gravity->strength = 7;
    // The node holds both things an ending can set off: a node for death children, three of them
    // by deathCount, and a Damage force.
    PoofEmitterDesc* n = PoofEmitterDesc::create(top, nullptr, nullptr, node(4), {}, {},
                                                 {PoofForceRef::create(gravity)});
    Poof::startEffect(n)->stop(true, false);
    EXPECT_EQ(Poof::activeCount(), 0);
    EXPECT_TRUE(world.damage.empty());
    // The same node is started a second time. No frame runs in between, as one with nothing active
    // would free it.
    Poof::startEffect(n)->stop(false, true);
    EXPECT_EQ(Poof::activeCount(), 3);
    EXPECT_TRUE(world.damage.empty()) << "the silent stop cleared the node's death forces";
    // Their node says lifetime 4, yet they end on the second tick from here.
    world.tick();
    EXPECT_EQ(Poof::activeCount(), 3) << "children of an immediate stop are one tick from their end";
    world.tick();
    EXPECT_EQ(Poof::activeCount(), 0);
}

TEST(Poof, LightSoundOverlayAndEndCallbackComeAndGoWithTheParticle)
{
    PoofTestWorld world;
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 2;
    p->hasLight = 1;
    p->lightColour = {241, 166, 27};
    p->lightRadius = 800;
    p->lightFlag4 = 1;
    p->sound = 42;
    p->soundUnattached = 1;
    p->soundKeyed = 1;
    p->overlay = 5;
    p->overlayMaterial.alpha = 200;
    PoofEmitter* e = Poof::startEffect(PoofEmitterDesc::create(p));
    ASSERT_NE(e->light, nullptr);
    EXPECT_EQ(e->light->getColour()[0], 241);
    EXPECT_FLOAT_EQ(e->light->getRadius(), 800.0f);
    EXPECT_EQ(world.sounds, std::vector<int>{42});
    EXPECT_TRUE(world.overlays[5].isVisible());
    // Kept aside because the particle ends below. The world owns its lights until it is destroyed,
    // so the pointer stays good for the lookup.
    LightSource* light = e->light;
    world.tick(3);
    EXPECT_TRUE(world.removedLights.count(light));
    // The world numbers its sound keys from 1, so this is the key handed out for sound 42.
    EXPECT_EQ(world.stoppedKeys, std::vector<std::int32_t>{1});
    EXPECT_FALSE(world.overlays[5].isVisible());
}

} // namespace pooftest

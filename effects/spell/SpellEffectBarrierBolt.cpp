// Spell effects 9 (Crystal Barrier), 10 (Lightning Bolt), 11 (Infernal Armor) and 12 (Cure).
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"

using namespace effectbuild;
using poofitems::live;
using poofitems::shown;

namespace spelleffects {

namespace spelleffectbarrierbolt {

// Six in all four components, so this is a spread for the jitter fields and not a unit rotation.
const Quaternion jitter6(6.0f, 6.0f, 6.0f, 6.0f);
constexpr std::uint16_t CrystalType = 4879;
constexpr std::uint16_t StrikeMesh = 2944;
constexpr std::uint16_t CureRootMesh = 1379;

// The casting gesture shared by the four spells here; only the element and the left flag differ
// between callers. The tick count and trail are written to the context after castingFlourish has
// been given it.
void flourishOf(SpellEffectContext& c, SpellEffectContext::Element element, bool left)
{
    castingFlourish(c, element, 2, left, true);
    c.flourishTicks = 12;
    c.flourishTrail = 2;
}

// Item types 0 to 511 count, 512 and above do not. The live test comes first so that the type is
// not asked of a null or dead item; such a handle simply answers false.
bool isNpc(const ItemHandle& item)
{
    return live(item) && item.get()->type() < 512;
}

// Makes a new force on each call, because the item and bone belong to one cast. The returned
// reference may be given to several nodes, as boltStrike does with its bolt, branch and twig.
PoofForceRef* snapToBone(const ItemHandle& item, std::int32_t bone)
{
    PoofForce* f = force(SnapToSkelnode);
    f->item = item;
    f->boneNumber = bone;
    return use(f);
}

// Turns p into a particle that exists for its sound. It returns p so that the call can sit inside
// node(); origin, keying and attachment are left for the caller to set before the node is started.
PoofParticleDesc* soundCarrier(PoofParticleDesc* p, int lifetime, const char* templateName, const char* category)
{
    p->lifetime = lifetime;
    p->setType(Carrier);
    setSound(*p, templateName, category);
    return p;
}

// The crystal of the barrier and its end share their look.
void crystalLook(PoofParticleDesc& p)
{
    // Scale and lifetime are left out on purpose of sharing: the crystal grows and its end
    // shrinks, so each caller sets its own.
    p.setType(CrystalType);
    p.slides = 1;
    p.slideFlag = 1;
    p.itemTag = 60005;
    p.transparency = 255;
    setLight(p, 107, 150, 41, 300);
}

// Starts two separate trees that run side by side, one for the sounds and one for the crystal with
// its rings, spikes and shards. The emitter returned is the crystal's.
PoofEmitter* barrier(SpellEffectParameters& b, SpellEffectContext& c)
{
    // The duration in ticks, shared by the crystal, the rising ring and the spikes. The growth
    // ramps reach their last key at tick 15, so a shorter duration ends before full size is
    // reached.
    const int ticks = b.p[0];
    // One reference of each force serves several nodes; what it does to a particle comes from that
    // particle's own ramp. A description with a scale ramp therefore needs grow on its node, and
    // one with a translucency ramp needs fade.
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fall = use(force(Gravity, 1.0f));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofParticleDesc* shard = particle();
    shard->lifetime = 10;
    shard->startShape = 2;
    shard->angleMin = 30;
    shard->angleMax = 80;
    shard->speed = 8;
    shard->speedJitter = 3;
    shard->setScale(2);
    shard->rotates = 1;
    shard->spinJitter = jitter6;
    shard->setType(4329);
    PoofEmitterDesc* shardNode = node(shard, nullptr, nullptr, nullptr, {}, Forces{fall});

    PoofParticleDesc* fountain = particle();
    fountain->lifetime = 12;
    fountain->trailOnTicks = 1;
    fountain->trailOffTicks = 1;
    fountain->setType(Carrier);
    PoofEmitterDesc* fountainNode = node(fountain, nullptr, shardNode);

    // The two rings share a type and the fade force but run opposite ways: this one goes from 1 to
    // 255 over its 10 ticks, the rising one from 255 to 1 in its first 7.
    PoofParticleDesc* fadingRing = particle();
    fadingRing->lifetime = 10;
    fadingRing->scale = Vector3(3, 1, 3);
    fadingRing->setType(4326);
    fadingRing->itemTranslucencyRamp.add(0, 1);
    fadingRing->itemTranslucencyRamp.add(10, 255);
    PoofEmitterDesc* fadingRingNode = node(fadingRing, nullptr, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* risingRing = particle();
    risingRing->lifetime = ticks;
    risingRing->setScale(3);
    risingRing->setType(4326);
    risingRing->itemTranslucencyRamp.add(0, 255);
    risingRing->itemTranslucencyRamp.add(7, 1);
    PoofEmitterDesc* risingRingNode = node(risingRing, nullptr, nullptr, nullptr, {}, Forces{fade});

    // Only y differs between the two sizes. The spike grows from low to high and the shrinking
    // copy goes from high to low, so the copy starts at the size the spike had reached.
    const Vector3 spikeLow(0.7f, 0.01f, 0.7f);
    const Vector3 spikeHigh(0.7f, 1.0f, 0.7f);
    auto spikeShape = [](PoofParticleDesc* p) {
        p->startShape = 2;
        p->angleMin = 0;
        p->angleMax = 360;
        p->rotates = 1;
        p->setType(4878);
    };
    PoofParticleDesc* shrink = particle();
    shrink->lifetime = 10;
    spikeShape(shrink);
    // The spike's orientation is jittered, so its shrinking copy takes the parent's orientation
    // instead of a random one of its own; otherwise the two would point different ways.
    shrink->orientationFromParent = 1;
    shrink->scale = spikeHigh;
    shrink->itemScaleRamp.add(0, spikeHigh);
    shrink->itemScaleRamp.add(10, spikeLow);
    PoofEmitterDesc* shrinkNode = node(shrink, nullptr, nullptr, nullptr, {}, Forces{grow});

    PoofParticleDesc* spike = particle();
    spike->lifetime = ticks;
    spikeShape(spike);
    spike->orientationJitter = jitter6;
    spike->scale = spikeLow;
    spike->itemScaleRamp.add(0, spikeLow);
    spike->itemScaleRamp.add(15, spikeHigh);
    PoofEmitterDesc* spikeNode = node(spike, nullptr, nullptr, shrinkNode, {}, Forces{grow});

    PoofParticleDesc* spawner = particle();
    spawner->lifetime = 6;
    spawner->setType(Carrier);
    PoofEmitterDesc* spawnerNode = node(spawner, nullptr, spikeNode);

    // Mirrors the crystal: it starts at the scale of 3 the crystal grew to and goes down to 0.01
    // over its 10 ticks. A change to the crystal's final scale must be made here too.
    PoofParticleDesc* end = particle(b.source);
    end->lifetime = 10;
    end->setScale(3);
    end->itemScaleRamp.add(0, Vector3(3, 3, 3));
    end->itemScaleRamp.add(10, Vector3(0.01f, 0.01f, 0.01f));
    crystalLook(*end);
    PoofEmitterDesc* endNode = node(end, nullptr, nullptr, nullptr, {}, Forces{grow}, {}, {}, Attached{fadingRingNode});

    PoofParticleDesc* crystal = particle(b.source);
    crystal->essential = 1;
    crystal->lifetime = ticks;
    crystal->origin = b.targetPoint;
    crystal->setScale(0.01f);
    crystal->itemScaleRamp.add(0, Vector3(0.01f, 0.01f, 0.01f));
    crystal->itemScaleRamp.add(15, Vector3(3, 3, 3));
    crystal->trailOnTicks = 1;
    crystal->trailOffTicks = 0;
    crystalLook(*crystal);
    // Each stage carries a ring of equal lifetime: the rising ring lasts as long as the crystal,
    // and the fading ring lasts 10 ticks like the end.
    PoofEmitterDesc* crystalNode =
        node(crystal, spawnerNode, fountainNode, endNode, {}, Forces{grow}, {}, {}, Attached{risingRingNode});

    PoofEmitterDesc* endSound = node(soundCarrier(particle(), 20, "Spell 2E Crystal Barrier", "Spell Fizzle 1"));
    PoofEmitterDesc* startSound = node(soundCarrier(particle(), 20, "Spell 2E Crystal Barrier", "Spell Windup 1"));
    // The hum is 10 ticks shorter than the crystal, so with 100 ticks it lasts 90. The duration
    // must therefore be above 10 for the hum to have a positive lifetime.
    PoofParticleDesc* hum = soundCarrier(particle(b.source), ticks - 10, "Spell 2E Crystal Barrier", "Spell Pitch 2");
    hum->origin = b.targetPoint;
    hum->soundKeyed = 1;
    // The emitter of the sound tree is not passed on, so a caller gets a handle on the crystal
    // alone.
    Poof::startEffect(node(hum, startSound, nullptr, endSound));
    return keep(c, Poof::startEffect(crystalNode));
}

// Starts three trees: the bolt with its branch and twig, stretched from the casting hand to the
// target; the flash with its camera shock and thunder; and the strike at the target behind a short
// delay. The bolt's emitter is the one returned.
PoofEmitter* boltStrike(SpellEffectParameters& b, SpellEffectContext& c, std::int32_t castingBone)
{
    // Aims at the body and not at the feet: for a shown NPC with a known model height of 100, the
    // point rises by 60. Any other target keeps its point as given. The stretch force, the strike
    // and the flash all read this value, so it must be settled before they are built.
    Vector3 at = b.targetPoint;
    if (isNpc(b.target) && shown(b.target))
        if (auto h = PoofWorld::get().modelHeight(b.target.get()))
            at.z += 0.6f * *h;
    PoofForce* stretch = force(StretchToSkelnode);
    stretch->position = at;
    stretch->item = b.target;
    stretch->boneNumber = PoofSpellSounds::boneNamed("TORSO");
    PoofForceRef* toTarget = use(stretch);
    PoofForceRef* flicker = use(force(LightRangeFlicker, 0.9f));
    PoofForceRef* shock = use(force(CameraShock));
    PoofForceRef* atHand = snapToBone(b.source, castingBone);

    PoofParticleDesc* sparks = particle();
    sparks->frameAnimation = 1;
    sparks->orientationFollowsParent = 1;
    sparks->frameCount = 4;
    // Fills the frames with the consecutive types 4587 to 4590; the loop bound must equal
    // frameCount.
    for (int i = 0; i < 4; ++i)
        sparks->frameTypes[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(4587 + i);
    PoofEmitterDesc* sparksNode = node(sparks);

    PoofParticleDesc* flickerLight = particle();
    flickerLight->lifetime = 1;
    flickerLight->boxExtent = Vector3(50, 50, 50);
    setLight(*flickerLight, 206, 203, 222, 400);
    flickerLight->lightFlag4 = 1;
    flickerLight->setType(Carrier);
    PoofEmitterDesc* flickerNode = node(flickerLight, nullptr, nullptr, nullptr, Forces{flicker});

    PoofParticleDesc* strike = particle();
    strike->lifetime = 15;
    strike->relativeToParent = 0;
    strike->origin = at;
    strike->scale = Vector3(0.5f, 1, 1);
    strike->rotates = 1;
    strike->orientationJitter = jitter6;
    strike->spinJitter = jitter6;
    strike->setType(4585);
    strike->trailOnTicks = 1;
    strike->trailOffTicks = 2;
    // An NPC target gets the strike tied to its torso bone; for anything else the strike stays at
    // the fixed world point set above.
    if (isNpc(b.target)) {
        strike->attachItem = b.target;
        strike->attachMesh = StrikeMesh;
        strike->attachBone = PoofSpellSounds::boneNamed("TORSO");
    }
    setSound(*strike, "Spell 2A Lightning Bolt", "Spell Strike 2");
    strike->soundKeyed = 1;
    PoofEmitterDesc* strikeNode = node(strike, nullptr, flickerNode, nullptr, {}, {}, {}, {}, Attached{sparksNode});

    // An empty carrier of 3 ticks that holds the strike back, so that it comes after the bolt has
    // left the hand.
    PoofParticleDesc* delay = particle(b.source);
    delay->lifetime = 3;
    delay->deathCount = 2;
    delay->setType(Carrier);
    PoofEmitterDesc* delayNode = node(delay, nullptr, nullptr, strikeNode);

    PoofParticleDesc* twig = particle();
    twig->lifetime = 5;
    twig->scale = Vector3(0.5f, 1, 0.5f);
    twig->setType(4354);
    PoofEmitterDesc* twigNode = node(twig, nullptr, nullptr, nullptr, {}, Forces{atHand, toTarget});

    PoofParticleDesc* branch = particle();
    branch->lifetime = 5;
    branch->frameAnimation = 1;
    branch->randomFrame = 1;
    branch->frameCount = 9;
    // Consecutive types again, 4370 to 4378.
    for (int i = 0; i < 9; ++i)
        branch->frameTypes[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(4370 + i);
    PoofEmitterDesc* branchNode = node(branch, twigNode, nullptr, nullptr, {}, Forces{atHand, toTarget});

    PoofParticleDesc* bolt = particle();
    bolt->lifetime = 5;
    bolt->origin = b.sourcePoint;
    bolt->frameAnimation = 1;
    bolt->randomFrame = 1;
    // Listed one by one because 4364 is not among them; a loop counting up from 4361, like the one
    // for the branch, would include it.
    const std::uint16_t boltTypes[7] = {4361, 4362, 4363, 4365, 4366, 4367, 4368};
    bolt->frameCount = 7;
    for (int i = 0; i < 7; ++i)
        bolt->frameTypes[static_cast<std::size_t>(i)] = boltTypes[i];

    static const char* const categories[4] = {"Spell FX 1", "Spell FX 2", "Spell FX 3", "Spell FX 4"};
    const int k = static_cast<int>(Poof::randomBetweenInt(1, 5));
    // Draws of 1, 2 and 3 pick the first three categories and any other value picks the fourth, so
    // the index stays within the array whether or not the upper bound of 5 can be drawn.
    PoofParticleDesc* thunder = soundCarrier(particle(), 1, "Spell Thunder Near", categories[k >= 1 && k <= 3 ? k - 1 : 3]);
    thunder->origin = b.sourcePoint;
    thunder->soundUnattached = 1;
    // A 5-tick carrier between the flash and the thunder; without it the sound would follow
    // directly on the flash.
    PoofParticleDesc* thunderDelay = particle();
    thunderDelay->lifetime = 5;
    thunderDelay->setType(Carrier);
    PoofEmitterDesc* thunderDelayNode = node(thunderDelay, nullptr, nullptr, node(thunder));

    PoofParticleDesc* flash = soundCarrier(particle(), 5, "Spell 2A Lightning Bolt", "Spell Strike 1");
    // Halfway between a point 70 above the source and the aim point: with the source at height 0
    // and the aim at 60, the light sits at 65.
    flash->origin = (b.sourcePoint + Vector3(0, 0, 70) + at) * 0.5f;
    setLight(*flash, 206, 203, 222, 1200);
    flash->lightFlag4 = 1;
    flash->shockAmplitude1 = 0.0f;
    flash->shockAmplitude2 = 2.0f;
    flash->shockSteps = 40;
    flash->soundUnattached = 1;

    // The result is held in main while the other two trees are started, since theirs are not the
    // emitters to return.
    PoofEmitter* main = Poof::startEffect(node(bolt, branchNode, nullptr, nullptr, {}, Forces{atHand, toTarget}));
    Poof::startEffect(node(flash, nullptr, nullptr, thunderDelayNode, Forces{shock}, Forces{flicker}));
    Poof::startEffect(delayNode);
    return keep(c, main);
}

} // namespace spelleffectbarrierbolt

// Variant 2 is the casting stage, a bare 10-tick carrier with the earth flourish, and variant 3 is
// the barrier itself. Any other variant starts nothing and gives null.
PoofEmitter* crystalBarrier(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 2) {
        PoofParticleDesc* carrier = particle(b.source);
        carrier->lifetime = 10;
        carrier->origin = b.targetPoint;
        carrier->setType(Carrier);
        spelleffectbarrierbolt::flourishOf(c, SpellEffectContext::Earth, false);
        return keep(c, Poof::startEffect(node(carrier)));
    }
    return variant == 3 ? spelleffectbarrierbolt::barrier(b, c) : nullptr;
}

// Variant 2 puts sparks at the casting hand and variant 3 throws the bolt; any other variant gives
// null. Both use the same casting bone.
PoofEmitter* lightningBolt(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    // A parameter of -1 means none was given, and the right hand is used; any other value is taken
    // as the bone number itself.
    const std::int32_t castingBone = b.p[0] == -1 ? PoofSpellSounds::boneNamed("RIGHT_HAND") : b.p[0];
    if (variant == 3)
        return spelleffectbarrierbolt::boltStrike(b, c, castingBone);
    if (variant != 2)
        return nullptr;
    PoofForceRef* atHand = spelleffectbarrierbolt::snapToBone(b.source, castingBone);
    PoofParticleDesc* spark = particle();
    spark->lifetime = 10;
    spark->setScale(0.25f);
    spark->rotates = 1;
    spark->orientationJitter = spelleffectbarrierbolt::jitter6;
    spark->spinJitter = spelleffectbarrierbolt::jitter6;
    spark->setType(4585);
    setSound(*spark, "Spell 2A Lightning Bolt", "Spell Strike 2");
    spark->soundKeyed = 1;
    PoofEmitterDesc* sparkNode = node(spark, nullptr, nullptr, nullptr, Forces{atHand}, Forces{atHand});

    PoofParticleDesc* carrier = particle(b.source);
    carrier->lifetime = 2;
    carrier->origin = b.sourcePoint;
    carrier->birthCount = 2;
    carrier->setType(Carrier);
    // Only a caster of item type 0 gets the flourish; others still get the sparks. The live test
    // must come first, because the type is read through the handle.
    if (live(b.source) && b.source.get()->type() == 0)
        spelleffectbarrierbolt::flourishOf(c, SpellEffectContext::Air, false);
    return keep(c, Poof::startEffect(node(carrier, sparkNode)));
}

// Variant 2 plays the wind-up with the fire flourish, both 12 ticks long. Variant 3 starts the
// lasting hum, and any other variant gives null.
PoofEmitter* infernalArmor(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 2) {
        PoofParticleDesc* sound = spelleffectbarrierbolt::soundCarrier(particle(b.source), 12, "Spell 2F Infernal Armor", "Spell Windup 1");
        sound->origin = b.sourcePoint;
        sound->soundUnattached = 1;
        spelleffectbarrierbolt::flourishOf(c, SpellEffectContext::Fire, true);
        return keep(c, Poof::startEffect(node(sound)));
    }
    if (variant != 3)
        return nullptr;
    // The hum starts at the source point and has no set end, so this force keeps it with the
    // source item as that moves.
    PoofForce* follow = force(SnapToItem);
    follow->item = b.source;
    PoofParticleDesc* end = spelleffectbarrierbolt::soundCarrier(particle(b.source), Forever, "Spell 2F Infernal Armor", "Spell Fizzle 1");
    end->soundUnattached = 1;
    PoofParticleDesc* hum = spelleffectbarrierbolt::soundCarrier(particle(b.source), Forever, "Spell 2F Infernal Armor", "Spell FX 1");
    hum->origin = b.sourcePoint;
    hum->soundUnattached = 1;
    hum->soundKeyed = 1;
    // Since the hum lasts Forever, the returned emitter is what a caller needs to stop it. The
    // fizzle sound sits in the node slot that the other spells use for their closing stage.
    return keep(c, Poof::startEffect(node(hum, nullptr, nullptr, node(end), {}, Forces{use(follow)})));
}

// Builds one tree: a tint with a light and the sound at its root, below it a carrier attached to
// the target's root bone, then a stream that sheds bubbles. Tint, carrier and stream each last 30
// ticks and have to be changed together.
PoofEmitter* cure(SpellEffectParameters& b, SpellEffectContext& c)
{
    // The source point stands unless the source is shown and its model height is known. Then the
    // middle of the model is used: its position, or the item's position if the model has none,
    // raised by half the height, so 40 for a height of 80.
    Vector3 centre = b.sourcePoint;
    if (shown(b.source)) {
        PoofWorld& world = PoofWorld::get();
        if (auto h = world.modelHeight(b.source.get()))
            centre = world.modelPosition(b.source.get()).value_or(Vector3::fromPosition(world.itemPosition(b.source.get()))) +
                     Vector3(0, 0, *h * 0.5f);
    }
    PoofForceRef* torso = spelleffectbarrierbolt::snapToBone(b.source, PoofSpellSounds::boneNamed("TORSO"));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));

    PoofParticleDesc* bubble = particle(b.source);
    bubble->lifetime = 8;
    bubble->lifetimeJitter = 2;
    bubble->setScale(1.5f);
    bubble->scaleJitter = 0.4f;
    bubble->startShape = 3;
    bubble->boxExtent = Vector3(5, 5, 5);
    bubble->speedJitter = 10;
    bubble->setType(4269);

    PoofParticleDesc* stream = particle(b.source);
    stream->lifetime = 30;
    stream->origin = centre;
    stream->setType(Carrier);
    stream->trailBurst = 2;
    PoofEmitterDesc* streamNode = node(stream, nullptr, node(bubble), nullptr, {}, Forces{torso});

    PoofParticleDesc* root = particle(b.source);
    root->lifetime = 30;
    root->setType(Carrier);
    root->attachItem = b.target;
    root->attachMesh = spelleffectbarrierbolt::CureRootMesh;
    root->attachBone = PoofSpellSounds::boneNamed("ROOT");
    PoofEmitterDesc* rootNode = node(root, streamNode);

    PoofParticleDesc* tint = particle(b.source);
    tint->needsSourceItem = 1;
    tint->moving = 0;
    tint->keepItem = 1;
    tint->lifetime = 30;
    tint->origin = centre;
    tint->setType(Carrier);
    // The item colour starts and ends on the same value, so the tint is gone when the 30 ticks are
    // over; the peak at tick 10 is mostly green. The last key must stay at the lifetime for the
    // return to complete.
    tint->itemColorRamp.add(0, Vector3(1, 1, 1));
    tint->itemColorRamp.add(10, Vector3(1, 5, 2));
    tint->itemColorRamp.add(30, Vector3(1, 1, 1));
    // Black equals the first key of the light ramp, so the light starts dark; it then peaks at
    // tick 10 together with the item colour.
    setLight(*tint, 0, 0, 0, 600);
    tint->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    tint->lightColorRamp.add(10, PoofRgb{0, 255, 128});
    tint->lightColorRamp.add(30, PoofRgb{0, 0, 0});
    setSound(*tint, "Spell 2W Cure", "Spell Pitch 1");
    tint->soundUnattached = 1;
    spelleffectbarrierbolt::flourishOf(c, SpellEffectContext::Water, true);
    return keep(c, Poof::startEffect(node(tint, rootNode, nullptr, nullptr, {}, Forces{tintRamp, lightRamp})));
}

} // namespace spelleffects

// Ritual effects 37 (Sanctify), 38 (Bind) and 40 (Skygate), also asked for as 137, 138 and 140.
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"

#include <cmath>

using namespace effectbuild;
using poofitems::live;

namespace spelleffects {

namespace spelleffectritualsi {

const Quaternion jitter6(6.0f, 6.0f, 6.0f, 6.0f);

// Lights a particle in the row's colour. The radius is the caller's choice, and callers that want
// lightFlag4 set it themselves.
void virtueLight(PoofParticleDesc& p, const VirtueRow& row, int radius)
{
    setLight(p, row.colour.r, row.colour.g, row.colour.b, radius);
    p.lightFlag2 = row.lightFlag2;
}

const char* categoryOfThree()
{
    const int k = trunc(Poof::randomSignedInt(4)) + 1;
    return k == 1 ? "Spell FX 1" : (k == 2 ? "Spell FX 2" : "Spell FX 3");
}

// For 30 ticks an orb grows 100 above the source point while sparks stream in to it. Its end sets
// off the flash and, beside it, a fountain of the same sparks slowed by friction.
PoofEmitter* sanctifyOrb(SpellEffectParameters& b, SpellEffectContext& c, const VirtueRow& row)
{
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* friction = use(force(Friction, 0.3f));
    auto fountainOf = [&](float radiusMin, float radiusMax, float speed) {
        PoofParticleDesc* p = particle(b.source);
        p->lifetime = 10;
        p->setScale(2);
        p->startShape = 2;
        p->angleMax = 100;
        p->radiusMin = radiusMin;
        p->radiusMax = radiusMax;
        p->speed = speed;
        p->setType(row.spark);
        return p;
    };
    PoofParticleDesc* fountain = fountainOf(5, 5, 100);
    fountain->lifetimeJitter = 4;
    PoofParticleDesc* burst = particle();
    burst->lifetime = 3;
    burst->scale = Vector3(2, 0.5f, 2);
    burst->setType(row.flash);
    virtueLight(*burst, row, 800);
    burst->lightFlag4 = 1;
    // The same spark shape as the fountain, turned round: born at 300 to 350 from the centre, with
    // a negative speed that drives it inward.
    PoofParticleDesc* inflow = fountainOf(300, 350, -70);
    inflow->transparency = 128;
    PoofParticleDesc* orb = particle(b.source);
    orb->lifetime = 30;
    orb->origin = b.sourcePoint + Vector3(0, 0, 100);
    // Equal to the ramp's first key, so the orb does not show at another size before the scale
    // force takes hold.
    orb->setScale(0.1f);
    orb->itemScaleRamp.add(0, Vector3(0.1f, 0.1f, 0.1f));
    orb->itemScaleRamp.add(30, Vector3(0.5f, 0.5f, 0.5f));
    orb->trailBurst = 2;
    orb->trailOnTicks = 25;
    orb->trailOffTicks = 0;
    orb->frameAnimation = 1;
    orb->frameCount = 2;
    orb->frameTypes[0] = row.orb[0];
    orb->frameTypes[1] = row.orb[1];
    orb->frameTicks[0] = 12;
    orb->frameTicks[1] = 0;
    virtueLight(*orb, row, 800);
    return keep(c, Poof::startEffect(node(orb, nullptr, node(inflow),
                                          node(burst, node(fountain, nullptr, nullptr, nullptr, {}, Forces{friction})),
                                          {}, Forces{grow})));
}

// A lasting, turning sign with the row's symbol attached to it. The twisting force is centred 300
// above the target point, and its position is filled in before use() takes the force. No end child
// is given, so the sign simply stops when it is ended.
PoofEmitter* sanctifySign(SpellEffectParameters& b, SpellEffectContext& c, const VirtueRow& row, bool framed)
{
    PoofForce* twist = swirlForce(5.0f, 20.0f);
    twist->position = b.targetPoint + Vector3(0, 0, 300);
    PoofParticleDesc* glow = particle(b.source);
    glow->lifetime = Forever;
    glow->setType(row.symbol);
    PoofParticleDesc* sign = particle(b.source);
    sign->needsSourceItem = 1;
    sign->lifetime = Forever;
    sign->origin = b.sourcePoint;
    sign->rotates = 1;
    sign->spin = Quaternion::fromAxisAngle(Vector3(1, 1, 1), 0.28f);
    sign->slideFlag = 1;
    // The framed form holds the sign back: its first frame is the Carrier type for 80 ticks, and
    // row.sign comes after that. Without framing no type is set here at all.
    if (framed) {
        sign->frameAnimation = 1;
        sign->frameCount = 2;
        sign->frameTypes[0] = Carrier;
        sign->frameTypes[1] = row.sign;
        sign->frameTicks[0] = 80;
        sign->frameTicks[1] = 0;
    }
    return keep(c, Poof::startEffect(node(sign, nullptr, nullptr, nullptr, {}, Forces{use(twist)}, {}, {},
                                          Attached{node(glow)})));
}

// A carrier that lasts Forever sends out shards every 1 + 5 = 6 ticks. A shard lives 50 ticks, so
// about eight emissions overlap. The flash and the thunder wait for the carrier's end.
PoofEmitter* sanctifyShards(SpellEffectParameters& b, SpellEffectContext& c, const VirtueRow& row)
{
    PoofParticleDesc* flash = particle();
    flash->lifetime = 3;
    flash->origin = Vector3(0, 0, 100);
    flash->scale = Vector3(3, 0.5f, 3);
    flash->setType(row.flash);
    virtueLight(*flash, row, 800);
    flash->lightFlag4 = 1;
    // The category is drawn once, while the effect is being built, and not when the flash goes
    // off.
    unattachedSound(*flash, "Spell Thunder Far", categoryOfThree());
    PoofParticleDesc* shard = particle(b.source);
    shard->lifetime = 50;
    shard->scale = Vector3(7, 7, 1);
    shard->scaleJitterXYZ = Vector3(2, 2, 1);
    shard->rotates = 1;
    shard->orientation = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.1f);
    shard->orientationJitter = Quaternion(6, 0, 0, 0);
    shard->spin = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.1f);
    shard->spinJitter = Quaternion(0.05f, 0, 0, 0);
    shard->boxExtent = Vector3(0, 0, 20);
    shard->transparency = 128;
    shard->frameCount = 3;
    // The count of 3 here and in frameCount must agree, and row.shards must hold at least that
    // many.
    for (int i = 0; i < 3; ++i)
        shard->frameTypes[static_cast<std::size_t>(i)] = row.shards[i];
    shard->randomFrame = 1;
    PoofParticleDesc* source = carrier(b.source, Forever, b.sourcePoint + Vector3(0, 0, 50));
    source->trailOnTicks = 1;
    source->trailOffTicks = 5;
    return keep(c, Poof::startEffect(node(source, nullptr, node(shard), node(flash))));
}

// Built like sanctifyShards, with the same six-tick rhythm, but a mote lives 100 ticks, so about
// seventeen emissions overlap. Nothing follows the source's end, and the light rides on an
// attached glow and not on the motes.
PoofEmitter* sanctifyMotes(SpellEffectParameters& b, SpellEffectContext& c, const VirtueRow& row)
{
    PoofParticleDesc* mote = particle(b.source);
    mote->lifetime = 100;
    mote->velocity = Vector3(0, 0, 3.5f);
    mote->scale = Vector3(1, 1, 0.7f);
    mote->scaleJitterXYZ = Vector3(0.3f, 0.3f, 0.2f);
    mote->rotates = 1;
    mote->orientation = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.1f);
    mote->orientationJitter = Quaternion(6, 0, 0, 0);
    mote->spin = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.2f);
    mote->spinJitter = Quaternion(0.05f, 0, 0, 0);
    mote->frameCount = 3;
    for (int i = 0; i < 3; ++i)
        mote->frameTypes[static_cast<std::size_t>(i)] = row.motes[i];
    mote->randomFrame = 1;
    // The glow carries the virtue's light (its settings are written without the switch that
    // lights them; here it lights).
    PoofParticleDesc* glow = carrier(b.source, Forever);
    glow->parentOffset = Vector3(0, 0, 100);
    virtueLight(*glow, row, 800);
    PoofParticleDesc* source = carrier(b.source, Forever, b.sourcePoint + Vector3(0, 0, 50));
    source->trailOnTicks = 1;
    source->trailOffTicks = 5;
    return keep(c, Poof::startEffect(node(source, nullptr, node(mote), nullptr, {}, {}, {}, {}, Attached{node(glow)})));
}

// A bolt between the source point and the target's torso. The arc lasts Forever and carries the
// snap to the torso; it keeps trailing root, fork and segment, which live 3 ticks each and are
// stretched to the same bone, so the bolt is redrawn all the time. It takes no virtue row: its
// types and light are fixed.
PoofEmitter* sanctifyArc(SpellEffectParameters& b, SpellEffectContext& c)
{
    const std::int32_t torso = PoofSpellSounds::boneNamed("TORSO");
    PoofForce* snap = force(SnapToSkelnode);
    snap->item = b.target;
    snap->boneNumber = torso;
    PoofForce* stretch = force(StretchToSkelnode);
    stretch->item = b.target;
    stretch->boneNumber = torso;
    stretch->position = b.targetPoint;
    PoofForceRef* toTorso = use(snap);
    PoofForceRef* stretchRef = use(stretch);
    PoofForceRef* flicker = use(force(LightRangeFlicker, 0.9f));
    // The frame count is taken from the list, so the two cannot disagree. The longest list here
    // has nine types, and frameTypes must have room for it.
    auto frames = [](PoofParticleDesc& p, std::initializer_list<std::uint16_t> types) {
        p.frameAnimation = 1;
        p.randomFrame = 1;
        p.frameCount = static_cast<std::int32_t>(types.size());
        std::size_t i = 0;
        for (std::uint16_t t : types)
            p.frameTypes[i++] = t;
    };
    PoofParticleDesc* segment = particle();
    segment->lifetime = 3;
    segment->scale = Vector3(0.5f, 1, 0.5f);
    segment->setType(4354);
    PoofParticleDesc* fork = particle();
    fork->lifetime = 3;
    frames(*fork, {4370, 4371, 4372, 4373, 4374, 4375, 4376, 4377, 4378});
    PoofParticleDesc* root = particle();
    root->lifetime = 3;
    // The root's parent is the arc, which is drawn to the torso, so the root drops the parent's
    // frame and takes the source point as its own origin.
    root->relativeToParent = 0;
    root->origin = b.sourcePoint;
    frames(*root, {4361, 4362, 4363, 4365, 4366, 4367, 4368});
    PoofParticleDesc* spark = particle();
    frames(*spark, {4587, 4588, 4589, 4590});
    spark->orientationFollowsParent = 1;
    PoofParticleDesc* arc = particle(b.source);
    arc->lifetime = Forever;
    arc->relativeToParent = 0;
    arc->scale = Vector3(0.5f, 1, 1);
    arc->rotates = 1;
    arc->orientationJitter = jitter6;
    arc->spinJitter = jitter6;
    arc->setType(4585);
    // Lit as its colour and radius say (written without the switch that lights them).
    setLight(*arc, 206, 203, 222, 600);
    PoofEmitterDesc* rootNode =
        node(root,
             node(fork, node(segment, nullptr, nullptr, nullptr, Forces{stretchRef}), nullptr, nullptr,
                  Forces{stretchRef}),
             nullptr, nullptr, Forces{stretchRef});
    return keep(c, Poof::startEffect(node(arc, nullptr, rootNode, nullptr, {}, Forces{flicker, toTorso}, {}, {},
                                          Attached{node(spark)})));
}

// Numbers 3701 to 3706 are folded onto 3601 to 3606: 3704 becomes 3604, the shards. Other numbers
// give null. The row is looked up before the variant is checked, so virtueRow is called with p[0]
// even for an unknown variant, and with -1 when the word was not given.
PoofEmitter* sanctify(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant >= 3701 && variant <= 3706)
        variant -= 100;
    const VirtueRow& row = virtueRow(b.p[0]);
    switch (variant) {
    case 3601: return sanctifyOrb(b, c, row);
    case 3602: return sanctifySign(b, c, row, true);
    case 3603: return sanctifySign(b, c, row, false);
    case 3604: return sanctifyShards(b, c, row);
    case 3605: return sanctifyMotes(b, c, row);
    case 3606: return sanctifyArc(b, c);
    default: return nullptr;
    }
}

// Three effects start together: a violet glow with the 90-tick binding beside it, a flash with its
// burst and sparks, and a one-tick chime. The glow's emitter is kept and returned, though the glow
// lasts 30 ticks and the binding outlasts it.
PoofEmitter* bindInto(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* lightRamp = use(force(LightColorRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* friction = use(force(Friction, 0.05f));
    auto motesOf = [](PoofParticleDesc* p) {
        p->frameCount = 3;
        p->frameTypes[0] = 4526;
        p->frameTypes[1] = 4527;
        p->frameTypes[2] = 4528;
        p->randomFrame = 1;
        p->lifetime = 8;
        p->lifetimeJitter = 3;
        p->setScale(1);
        p->scaleJitter = 0.5f;
        return p;
    };
    PoofParticleDesc* mote = motesOf(particle());
    mote->startShape = 3;
    mote->radiusMin = 0;
    mote->radiusMax = 50;
    mote->velocity = Vector3(0, 0, 10);
    // The ramp is given as pairs of tick and value. Values are narrowed to a byte, so they must
    // lie in 0 to 255. The lifetime of 90 has to match the binding the sigils are attached to and
    // the last key of each ramp.
    auto sigil = [](std::uint16_t type, std::initializer_list<std::pair<int, int>> ramp) {
        PoofParticleDesc* p = particle();
        p->lifetime = 90;
        p->scaleFollowsParent = 1;
        p->orientationFollowsParent = 1;
        p->setType(type);
        p->transparency = 255;
        for (auto [tick, value] : ramp)
            p->itemTranslucencyRamp.add(tick, static_cast<std::uint8_t>(value));
        return p;
    };
    // The two sigils overlap: the second is fully shown at tick 10, when the first is still
    // unseen; the first is full at tick 30, and both are gone at 90.
    PoofParticleDesc* first = sigil(5319, {{0, 255}, {10, 255}, {30, 0}, {90, 255}});
    PoofParticleDesc* second = sigil(5320, {{0, 255}, {10, 0}, {90, 255}});
    PoofParticleDesc* binding = stillDriver(b.target, 90, b.targetPoint);
    binding->essential = 0;
    binding->trailBurst = 2;
    binding->trailOnTicks = 30;
    binding->trailOffTicks = 0;
    PoofEmitterDesc* bindingNode =
        node(binding, nullptr, node(mote), nullptr, {}, {}, {}, {},
             Attached{node(second, nullptr, nullptr, nullptr, {}, Forces{fade}),
                      node(first, nullptr, nullptr, nullptr, {}, Forces{fade})});
    PoofParticleDesc* glow = carrier(b.source, 30, b.targetPoint + Vector3(0, 0, 30));
    setLight(*glow, 0, 0, 0, 800);
    glow->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    // The light ends on the violet that bindFire starts from, so the two variants join without a
    // change of colour if played in turn.
    glow->lightColorRamp.add(30, PoofRgb{231, 130, 247});
    PoofParticleDesc* spark = motesOf(particle());
    spark->startShape = 2;
    spark->angleMax = 90;
    spark->radiusMin = 1;
    spark->radiusMax = 1;
    spark->speed = 10;
    spark->speedJitter = 5;
    PoofParticleDesc* burst = particle(b.source);
    burst->lifetime = 19;
    burst->setScale(3);
    burst->setType(4543);
    burst->birthCount = 30;
    PoofParticleDesc* flash = particle(b.source);
    flash->lifetime = 2;
    flash->origin = b.targetPoint + Vector3(0, 0, 30);
    flash->setScale(3);
    flash->setType(5031);
    setLight(*flash, 255, 255, 255, 800);
    flash->lightFlag4 = 1;
    PoofParticleDesc* chime = carrier(b.source, 1, b.targetPoint);
    unattachedSound(*chime, "Spell 1T Bind", "Spell Pitch 2");
    PoofEmitter* main =
        keep(c, Poof::startEffect(node(glow, bindingNode, nullptr, nullptr, {}, Forces{lightRamp})));
    Poof::startEffect(node(flash, node(burst, node(spark, nullptr, nullptr, nullptr, {}, Forces{friction}))));
    Poof::startEffect(node(chime));
    return main;
}

// The violet light starts first and dies away over 100 ticks; then the fire is made at the target
// as a world effect.
PoofEmitter* bindFire(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofParticleDesc* glow = carrier(b.source, 100, b.targetPoint + Vector3(0, 0, 30));
    setLight(*glow, 231, 130, 247, 800);
    glow->lightColorRamp.add(0, PoofRgb{231, 130, 247});
    glow->lightColorRamp.add(100, PoofRgb{0, 0, 0});
    Poof::startEffect(node(glow, nullptr, nullptr, nullptr, {}, Forces{use(force(LightColorRamp))}));
    // Without a live target there is no item to burn, and the result is null. The light is already
    // running by then, so null does not mean that nothing was started.
    if (!live(b.target))
        return nullptr;
    const float words[12] = {0, 40.0f, 0, 0, -1.0f, 100.0f, 0, 5317.0f, -1, -1, -1, -1};
    return keep(c, createWorldEffectAtItem(6, 0, b.target.get(), words));
}

// Lifts the target itself, turning about a random axis at a random upward speed of 3 to 4, with a
// sigil attached. The random values are drawn once per call, so several items lifted together move
// differently.
PoofEmitter* bindLift(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* tint = use(force(ItemColorRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofParticleDesc* sigil = particle();
    sigil->scale = Vector3(0.7f, 1, 0.7f);
    sigil->setType(4523);
    sigil->transparency = 255;
    for (auto [tick, value] : {std::pair{0, 255}, {7, 1}, {21, 1}, {30, 255}})
        sigil->itemTranslucencyRamp.add(tick, static_cast<std::uint8_t>(value));
    PoofParticleDesc* lift = particle(b.target);
    lift->needsSourceItem = 1;
    lift->lifetime = 30;
    lift->lifetimeJitter = 5;
    lift->velocity = Vector3(0, 0, Poof::randomBetween(3, 4));
    lift->rotates = 1;
    const Vector3 axis(Poof::randomSignedInt(1), Poof::randomSignedInt(1), Poof::randomSignedInt(1));
    lift->spin = Quaternion::fromAxisAngle(axis, 0.28f);
    lift->setType(Carrier);
    lift->slideFlag = 1;
    // The item stays in view until tick 15, when its tint is complete, and fades out from there to
    // tick 30.
    lift->itemTranslucencyRamp.add(0, 1);
    lift->itemTranslucencyRamp.add(15, 1);
    lift->itemTranslucencyRamp.add(30, 255);
    // The item reaches the binding's violet at tick 15.
    lift->itemColorRamp.add(0, Vector3(1, 1, 1));
    // The binding's light colour as an item tint: each channel is divided by 255 and tripled,
    // giving about (2.72, 1.53, 2.91), where (1, 1, 1) is the plain item.
    lift->itemColorRamp.add(15, Vector3(231.0f / 255.0f * 3.0f, 130.0f / 255.0f * 3.0f, 247.0f / 255.0f * 3.0f));
    return keep(c, Poof::startEffect(node(lift, nullptr, nullptr, nullptr, {}, Forces{tint, fade}, {}, {},
                                          Attached{node(sigil, nullptr, nullptr, nullptr, {}, Forces{fade})})));
}

PoofEmitter* bind(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    // A bare 15-tick carrier with no children: the caller gets an emitter to wait on.
    case 2: return keep(c, Poof::startEffect(node(carrier(b.source, 15, b.sourcePoint))));
    case 3: return bindInto(b, c);
    case 4: return bindFire(b, c);
    case 5: return bindLift(b, c);
    default: return nullptr;
    }
}

// Puts the gate's shared id on a part. The gate is started as several separate effects, and this
// id is what ties their lasting parts together.
PoofParticleDesc* gatePart(const ItemHandle& source, int gateId, int lifetime)
{
    PoofParticleDesc* p = particle(source);
    p->effectId = gateId;
    p->lifetime = lifetime;
    return p;
}

// Brings an angle into the range from -Pi to Pi. fmod keeps the sign of its input, so a negative
// remainder needs a full turn added: -4 becomes -0.858, then 5.425, and ends as 2.283, which is -4
// plus one turn.
float wrapAngle(float a)
{
    constexpr float Pi = 3.14159265f;
    a = std::fmod(a + Pi, 2.0f * Pi);
    return (a < 0.0f ? a + 2.0f * Pi : a) - Pi;
}

// Builds the whole gate around one point g. The glow leads, with four rings beside it and the
// closing flash and thunder on its end; the swirls, the sparkles, the opening frame and the two
// hums are effects of their own under the same gate id.
PoofEmitter* skygateOpening(SpellEffectParameters& b, SpellEffectContext& c)
{
    const int gateId = Poof::newEffectId();
    // The trace runs from 10 above the target point to 1000 below it, and g lies 100 above what it
    // returns. If it stops at height 480, g is at 580.
    const Vector3 g = PoofWorld::get().traceMovement(b.targetPoint + Vector3(0, 0, 10),
                                                     b.targetPoint - Vector3(0, 0, 1000)) +
                      Vector3(0, 0, 100);
    // Both twisters share centre and radius and differ in inner radius and twist. They reach 220,
    // which covers the swirl particles' birth radius of 200 at most.
    auto twisterAt = [&](int inner, float twist) {
        PoofForce* f = force(Twister, 0.5f);
        f->position = g;
        f->radius = 220;
        f->innerRadius = inner;
        f->vector = Vector3(1, 1, 140);
        f->paramsA = Vector3(0, 0, twist);
        return use(f);
    };
    PoofForceRef* outerSwirl = twisterAt(25, -70.0f);
    PoofForceRef* innerSwirl = twisterAt(10, -50.0f);

    // Follows the 6-tick opening, and 6 + (Forever - 6) is Forever, so the frame ends together
    // with the rings and the glow although it starts later.
    PoofParticleDesc* frame = gatePart(b.source, gateId, Forever - 6);
    twoFrames(*frame, 4871, 4870, 12);
    PoofParticleDesc* opening = gatePart(b.source, gateId, 6);
    opening->origin = g;
    opening->setType(Carrier);

    PoofParticleDesc* sparkle = particle();
    sparkle->lifetime = 12;
    sparkle->lifetimeJitter = 3;
    sparkle->setScale(2);
    sparkle->scaleJitter = 0.4f;
    sparkle->startShape = 2;
    sparkle->radiusMax = 100;
    sparkle->angleMax = 85;
    sparkle->speed = 20;
    sparkle->speedJitter = 5;
    sparkle->setType(4308);
    PoofParticleDesc* sparkler = gatePart(b.source, gateId, Forever - 10);
    sparkler->origin = g - Vector3(0, 0, 70);
    sparkler->setType(Carrier);

    auto swirl = [&](PoofParticleDesc* p, PoofForceRef* twister) {
        // Overwrites the lifetime of whatever particle is passed in. The humming one relies on
        // this, as it is made with a lifetime of 0.
        p->lifetime = 40;
        p->lifetimeJitter = 5;
        p->setScale(0.4f);
        p->scaleJitter = 0.1f;
        p->startShape = 3;
        p->radiusMin = 5;
        p->radiusMax = 200;
        p->boxExtent = Vector3(0, 0, 140);
        p->setType(4877);
        return node(p, nullptr, nullptr, nullptr, {}, Forces{twister});
    };
    auto swirlSource = [&](PoofEmitterDesc* child) {
        // Stops 80 ticks before the gate does. Its particles live about 40, so the last of them
        // are gone before the gate closes. One emission every 1 + 7 = 8 ticks keeps about five
        // going at a time.
        PoofParticleDesc* p = gatePart(b.source, gateId, Forever - 80);
        p->origin = g;
        p->setType(Carrier);
        p->trailOnTicks = 1;
        p->trailOffTicks = 7;
        return node(p, nullptr, child);
    };
    PoofEmitterDesc* firstSwirl = swirlSource(swirl(particle(), innerSwirl));
    PoofParticleDesc* humming = gatePart(b.source, gateId, 0);
    setSound(*humming, "Spell 3T Skygate", "Spell FX 1");
    humming->soundKeyed = 1;
    PoofEmitterDesc* secondSwirl = swirlSource(swirl(humming, outerSwirl));

    const struct {
        float height;
        bool placed;
        Vector3 axis;
        float angle;
    } rings[4] = {{0, false, {0.5f, 0.5f, 0}, -0.3f},
                  {0, true, {0.5f, 0.5f, 0}, 0.3f},
                  {70, true, {0, 0, 1}, 0.3f},
                  {-70, true, {0, 0, 1}, 0.8f}};
    // Each ring takes the one before it as its neighbour, so after the loop previous is the last
    // ring, with the other three behind it. Handing it to the glow's node starts all four.
    PoofEmitterDesc* previous = nullptr;
    for (const auto& r : rings) {
        PoofParticleDesc* ring = gatePart(b.source, gateId, Forever);
        // The first ring keeps the origin and parent setting it was made with; the others are
        // placed at g plus their height.
        if (r.placed) {
            ring->relativeToParent = 0;
            ring->origin = g + Vector3(0, 0, r.height);
        }
        ring->rotates = 1;
        ring->orientation = Quaternion::fromAxisAngle(r.axis, r.angle);
        twoFrames(*ring, 4873, 4872, 15);
        previous = node(ring, previous);
    }

    // A p[1] of 1 mutes the thunder and the closing sound. The closing flash still plays, and the
    // hums are not affected.
    const bool silent = b.p[1] == 1;
    PoofParticleDesc* thunder = carrier(ItemHandle(), 1);
    PoofParticleDesc* closing = particle();
    closing->lifetime = 2;
    closing->scale = Vector3(4, 1, 4);
    setLight(*closing, 255, 255, 255, 1200);
    closing->lightFlag4 = 1;
    closing->setType(5031);
    if (!silent) {
        unattachedSound(*thunder, "Spell Thunder Far", categoryOfThree());
        unattachedSound(*closing, "Spell 3T Skygate", "Spell Fizzle 1");
    }
    PoofParticleDesc* glow = gatePart(b.source, gateId, Forever);
    glow->origin = g;
    twoFrames(*glow, 4869, 4868, 12);
    setLight(*glow, 231, 130, 247, 500);

    // The gate faces as the source does, but only for a live source of type 0 whose yaw is known.
    float yaw = 0.0f;
    bool turned = false;
    if (live(b.source) && b.source.get()->type() == 0)
        if (auto y = PoofWorld::get().npcYaw(b.source.get())) {
            yaw = *y;
            turned = true;
        }
    // Sets a sound 100 to one side of g. With a yaw of 0 the two hums land at (-100, 0) and (100,
    // 0). With no yaw the side is ignored and the angle is 0, which puts both at (0, -100).
    auto hum = [&](float side, const char* category) {
        const float a = turned ? wrapAngle(yaw + side) : 0.0f;
        PoofParticleDesc* p = gatePart(b.source, gateId, Forever);
        p->setType(Carrier);
        p->origin = g + Vector3(static_cast<float>(trunc(100.0f * std::sin(a))),
                                static_cast<float>(-trunc(100.0f * std::cos(a))), 0);
        setSound(*p, "Spell 3T Skygate", category);
        return p;
    };
    PoofParticleDesc* firstHum = hum(-1.5707963f, "Spell Pitch 2");
    firstHum->relativeToParent = 0;
    PoofParticleDesc* secondHum = hum(1.5707963f, "Spell Pitch 1");

    // This emitter alone is kept and returned. The effects started below are not its children, so
    // they have to be reached through the gate id.
    PoofEmitter* main = keep(c, Poof::startEffect(node(glow, previous, nullptr,
                                                       node(closing, nullptr, nullptr, node(thunder)))));
    Poof::startEffect(secondSwirl);
    Poof::startEffect(firstSwirl);
    Poof::startEffect(node(sparkler, nullptr, node(sparkle)));
    Poof::startEffect(node(opening, nullptr, nullptr, node(frame)));
    // A p[0] of 1 leaves the two hums out; with any other value, -1 included, they play.
    if (b.p[0] != 1)
        Poof::startEffect(node(secondHum, node(firstHum)));
    return main;
}

// Variant 2 is the casting, a flourish and a plain 10-tick carrier; 3 opens the gate; 5 and 7 are
// screen overlays. Other numbers give null.
PoofEmitter* skygate(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2:
        castingFlourish(c, SpellEffectContext::Ether, 3, true, true);
        c.flourishTicks = 20;
        return keep(c, Poof::startEffect(node(carrier(b.source, 10, b.targetPoint))));
    case 3: return skygateOpening(b, c);
    case 5: {
        PoofParticleDesc* blue = particle();
        blue->essential = 1;
        blue->lifetime = 50;
        overlayOf(*blue, 4, 7350, {0, 19, 0, 15, 1, 0}, PoofRgb{60, 170, 255});
        PoofParticleDesc* white = particle(b.source);
        white->essential = 1;
        white->lifetime = 50;
        overlayOf(*white, 5, 7351, {0, 19, 0, 15, 1, 0}, PoofRgb{255, 255, 255});
        // The carrier, the white overlay and the blue one are neighbours and start together. The
        // overlays last 50 ticks, the returned carrier 20.
        return keep(c, Poof::startEffect(node(carrier(ItemHandle(), 20, b.sourcePoint), node(white, node(blue)))));
    }
    case 7: {
        PoofParticleDesc* fade = particle();
        fade->essential = 1;
        fade->lifetime = 25;
        fade->relativeToParent = 0;
        fade->origin = b.sourcePoint;
        overlayOf(*fade, 5, 7351, {0, 19, 19, 1, 1, 0}, PoofRgb{255, 255, 255});
        // The ramp ends at tick 25, as the fade's lifetime does, and the CamFilterTranslucencyRamp
        // force in the node is what applies it.
        fade->camFilterTranslucencyRamp.add(0, 255);
        fade->camFilterTranslucencyRamp.add(25, 0);
        return keep(c, Poof::startEffect(
                           node(fade, nullptr, nullptr, nullptr, {}, Forces{use(force(CamFilterTranslucencyRamp))})));
    }
    default: return nullptr;
    }
}

} // namespace spelleffectritualsi

// Takes just 37, 38 and 40. The forms 137, 138 and 140 get null here, so the caller must reduce
// them first.
PoofEmitter* ritualI(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (effect) {
    case 37: return spelleffectritualsi::sanctify(variant, b, c);
    case 38: return spelleffectritualsi::bind(variant, b, c);
    case 40: return spelleffectritualsi::skygate(variant, b, c);
    default: return nullptr;
    }
}

} // namespace spelleffects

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

namespace {

const Quaternion jitter6(6.0f, 6.0f, 6.0f, 6.0f);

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
    PoofParticleDesc* inflow = fountainOf(300, 350, -70);
    inflow->transparency = 128;
    PoofParticleDesc* orb = particle(b.source);
    orb->lifetime = 30;
    orb->origin = b.sourcePoint + Vector3(0, 0, 100);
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

PoofEmitter* sanctifyShards(SpellEffectParameters& b, SpellEffectContext& c, const VirtueRow& row)
{
    PoofParticleDesc* flash = particle();
    flash->lifetime = 3;
    flash->origin = Vector3(0, 0, 100);
    flash->scale = Vector3(3, 0.5f, 3);
    flash->setType(row.flash);
    virtueLight(*flash, row, 800);
    flash->lightFlag4 = 1;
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
    for (int i = 0; i < 3; ++i)
        shard->frameTypes[static_cast<std::size_t>(i)] = row.shards[i];
    shard->randomFrame = 1;
    PoofParticleDesc* source = carrier(b.source, Forever, b.sourcePoint + Vector3(0, 0, 50));
    source->trailOnTicks = 1;
    source->trailOffTicks = 5;
    return keep(c, Poof::startEffect(node(source, nullptr, node(shard), node(flash))));
}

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

PoofEmitter* bindFire(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofParticleDesc* glow = carrier(b.source, 100, b.targetPoint + Vector3(0, 0, 30));
    setLight(*glow, 231, 130, 247, 800);
    glow->lightColorRamp.add(0, PoofRgb{231, 130, 247});
    glow->lightColorRamp.add(100, PoofRgb{0, 0, 0});
    Poof::startEffect(node(glow, nullptr, nullptr, nullptr, {}, Forces{use(force(LightColorRamp))}));
    if (!live(b.target))
        return nullptr;
    const float words[12] = {0, 40.0f, 0, 0, -1.0f, 100.0f, 0, 5317.0f, -1, -1, -1, -1};
    return keep(c, createWorldEffectAtItem(6, 0, b.target.get(), words));
}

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
    lift->itemTranslucencyRamp.add(0, 1);
    lift->itemTranslucencyRamp.add(15, 1);
    lift->itemTranslucencyRamp.add(30, 255);
    // The item reaches the binding's violet at tick 15.
    lift->itemColorRamp.add(0, Vector3(1, 1, 1));
    lift->itemColorRamp.add(15, Vector3(231.0f / 255.0f * 3.0f, 130.0f / 255.0f * 3.0f, 247.0f / 255.0f * 3.0f));
    return keep(c, Poof::startEffect(node(lift, nullptr, nullptr, nullptr, {}, Forces{tint, fade}, {}, {},
                                          Attached{node(sigil, nullptr, nullptr, nullptr, {}, Forces{fade})})));
}

PoofEmitter* bind(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2: return keep(c, Poof::startEffect(node(carrier(b.source, 15, b.sourcePoint))));
    case 3: return bindInto(b, c);
    case 4: return bindFire(b, c);
    case 5: return bindLift(b, c);
    default: return nullptr;
    }
}

} // namespace

PoofEmitter* ritualI(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (effect) {
    case 37: return sanctify(variant, b, c);
    case 38: return bind(variant, b, c);
    default: return nullptr;
    }
}

} // namespace spelleffects

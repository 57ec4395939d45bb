// Spell effects 21 (Summon Undead), 22 (Levitate), 23 (Flame Thrower) and 24 (Full Heal).
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"

#include <algorithm>

using namespace effectbuild;
using poofitems::shown;

namespace spelleffects {

namespace spelleffectraiselift {

// hangOn takes these meshes with an item and a bone name: the two undead ones go on the target's
// HEAD, the cushion and the column on the target's ROOT, and the heal glow on the source's TORSO.
constexpr std::uint16_t UndeadGlowMesh = 2779;
constexpr std::uint16_t UndeadEndMesh = 2663;
constexpr std::uint16_t CushionMesh = 1141;
constexpr std::uint16_t ColumnMesh = 3447;
constexpr std::uint16_t HealGlowMesh = 2882;
// The shortest lift whose cushion keys stay in order (its fade-out key T - 45 not before its
// fade-in key 15) and whose end timer is not negative.
constexpr int ShortestLift = 60;

// Two effects start side by side. The driver fades the target in over 15 ticks (255 is unseen, 0
// fully shown) while a carrier of the same 15 ticks trails dust at the target point. The driver's
// emitter is the one kept and returned; the dust runs out by itself. Each ramp filled here has the
// force of the same name in the node, so a new ramp needs its force added as well.
PoofEmitter* raiseUndead(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));

    PoofParticleDesc* dust = particle();
    dust->lifetime = 20;
    dust->lifetimeJitter = 4;
    dust->setScale(4);
    dust->scaleJitter = 0.3f;
    dust->startShape = 3;
    dust->radiusMin = 0;
    dust->radiusMax = 64;
    dust->boxExtent.z = 20;
    dust->velocity = Vector3(0, 0, 10);
    dust->setType(4319);
    PoofParticleDesc* dustSource = carrier(ItemHandle(), 15, b.targetPoint);
    dustSource->trailBurst = 1;

    // The light is switched on black with radius 400, so the ramp alone brings up its colour, by
    // tick 5. The item tint reaches (1.5, 3, 1) at tick 7 and has no later key; boundGlow's
    // closing tint starts from that same value, so change the two together or the colour jumps
    // between the variants.
    PoofParticleDesc* rise = stillDriver(b.target, 15, b.targetPoint);
    setLight(*rise, 0, 0, 0, 400);
    rise->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    rise->lightColorRamp.add(5, PoofRgb{107, 150, 41});
    rise->transparency = 255;
    rise->itemTranslucencyRamp.add(0, 255);
    rise->itemTranslucencyRamp.add(15, 0);
    rise->itemColorRamp.add(0, Vector3(1, 1, 1));
    rise->itemColorRamp.add(7, Vector3(1.5f, 3, 1));
    unattachedSound(*rise, "Spell 5E Summon Undead", "Spell Pitch 1");
    PoofEmitter* main = Poof::startEffect(node(rise, nullptr, nullptr, nullptr, {}, Forces{tintRamp, fade, lightRamp}));
    Poof::startEffect(node(dustSource, nullptr, node(dust)));
    castingFlourish(c, SpellEffectContext::Earth, 5, true, true);
    // Set after castingFlourish, which is handed the same context, so these values replace
    // whatever that call leaves there.
    c.flourishTicks = 14;
    c.flourishShock = 10;
    return keep(c, main);
}

// A chain in time: a 16-tick carrier, one tick longer than raiseUndead's rise, then a glow that
// lasts Forever, then a 10-tick end glow beside a 15-tick return to the plain item colour. The
// closing part hangs on the end of the glow, so it waits until the glow is ended from outside this
// method. The fourth argument of node is what follows when a particle ends; the second starts
// along with it.
PoofEmitter* boundGlow(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForce* snap = force(SnapToSkelnode);
    snap->item = b.target;
    snap->boneNumber = PoofSpellSounds::boneNamed("TORSO");
    PoofForceRef* toTorso = use(snap);
    PoofForceRef* swirl = use(healTwister());
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));

    PoofParticleDesc* tintOut = stillDriver(b.target, 15, b.targetPoint);
    tintOut->itemColorRamp.add(0, Vector3(1.5f, 3, 1));
    tintOut->itemColorRamp.add(15, Vector3(1, 1, 1));

    PoofParticleDesc* endGlow = carrier(ItemHandle(), 10);
    endGlow->setScale(0.5f);
    // Starts at 1, where the waiting glow's own ramp stopped, so one mesh takes over from the
    // other without a blink. The last key matches the lifetime of 10.
    endGlow->itemTranslucencyRamp.add(0, 1);
    endGlow->itemTranslucencyRamp.add(10, 255);
    hangOn(*endGlow, b.target, UndeadEndMesh, "HEAD");
    PoofEmitterDesc* endGlowNode = node(endGlow, node(tintOut, nullptr, nullptr, nullptr, {}, Forces{tintRamp}),
                                        nullptr, nullptr, {}, Forces{fade, toTorso});

    PoofParticleDesc* mote = particle();
    mote->lifetime = 15;
    mote->setScale(4);
    mote->scaleJitter = 0.3f;
    mote->startShape = 3;
    mote->radiusMin = 10;
    mote->radiusMax = 10;
    mote->speedJitter = 5;
    mote->setType(4319);

    PoofParticleDesc* glow = carrier(b.source, Forever);
    // The caller's id, or -1 when none was given, goes on the lasting glow alone; the delay before
    // it and the end glow after it do not get it.
    glow->effectId = b.p[0];
    glow->setScale(0.5f);
    // Two motes every 1 + 4 = 5 ticks. Each lives 15 ticks, so about six are in the air at once.
    glow->trailBurst = 2;
    glow->trailOnTicks = 1;
    glow->trailOffTicks = 4;
    glow->itemTranslucencyRamp.add(0, 255);
    glow->itemTranslucencyRamp.add(10, 1);
    hangOn(*glow, b.target, UndeadGlowMesh, "HEAD");
    PoofEmitterDesc* glowNode = node(glow, nullptr, node(mote, nullptr, nullptr, nullptr, {}, Forces{swirl}),
                                     endGlowNode, {}, Forces{fade}, {}, Forces{swirl});

    return keep(c, Poof::startEffect(node(carrier(b.source, 16, b.targetPoint), nullptr, nullptr, glowNode)));
}

// Throws a gob that trails sparks and bursts when its lifetime runs out. It leaves from the given
// bone of a shown source, RIGHT_HAND when p[0] is -1; if the source is not shown or the bone has
// no position, sourcePoint stands. The words p[1] and p[2] give lifetime and damage, with 5 ticks
// and 20 in place of -1.
PoofEmitter* flameGob(SpellEffectParameters& b, SpellEffectContext& c)
{
    Vector3 from = b.sourcePoint;
    if (shown(b.source)) {
        const std::int32_t bone = b.p[0] == -1 ? PoofSpellSounds::boneNamed("RIGHT_HAND") : b.p[0];
        if (auto at = PoofWorld::get().nodePosition(b.source.get(), bone))
            from = *at;
    }
    const int lifetime = b.p[1] == -1 ? 5 : b.p[1];
    const float damage = b.p[2] == -1 ? 20.0f : static_cast<float>(b.p[2]);
    // The target gives a direction and no distance: the speed is fixed at 60 and the lifetime
    // comes from p[1], so the gob may burst short of the target or beyond it. For d = (300, 400,
    // 0) the length is 500, the factor 60 / 500 = 0.12 and the velocity (36, 48, 0).
    const Vector3 d = b.targetPoint - from;
    const float length = d.length();

    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    // The damage force belongs to the burst node, so it comes into play when the gob ends and not
    // along its flight. Its item is the source, the one who throws.
    PoofForce* hurt = force(Damage, damage);
    hurt->radius = 50;
    hurt->damageBits = 64;
    hurt->item = b.source;

    PoofParticleDesc* burst = carrier(ItemHandle(), 7);
    burst->setScale(2);
    burst->setType(4253);
    PoofEmitterDesc* burstNode = node(burst, nullptr, nullptr, nullptr, Forces{use(hurt)});

    PoofParticleDesc* spark = carrier(ItemHandle(), 5);
    spark->setScale(0.25f);
    spark->speedJitter = 1.0f;
    spark->setType(5140);
    spark->itemTranslucencyRamp.add(0, 1);
    spark->itemTranslucencyRamp.add(5, 255);
    PoofEmitterDesc* sparkNode = node(spark, nullptr, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* gob = carrier(b.source, lifetime, from);
    gob->essential = 1;
    // Where the points meet the gob has no direction: it stays and bursts at once.
    if (length > 0.0f)
        gob->velocity = d * (60.0f / length);
    else
        gob->lifetime = 0;
    gob->setScale(0.5f);
    gob->slides = 1;
    gob->itemTag = 60001;
    gob->setType(4252);
    gob->trailBurst = 2;
    gob->trailInterpolate = 1;
    setLight(*gob, 241, 166, 27, 800);
    return keep(c, Poof::startEffect(node(gob, nullptr, sparkNode, burstNode)));
}

} // namespace spelleffectraiselift

PoofEmitter* summonUndead(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2: return spelleffectraiselift::raiseUndead(b, c);
    case 3: return spelleffectraiselift::boundGlow(b, c);
    default: return nullptr;
    }
}

// The lift driver starts the column and the cushion with it, as a chain of neighbours. A p[0] of
// -1 or below 60 becomes 60. At 60 the cushion's keys fall at 0, 15, 15 and 50; at 200 they fall
// at 0, 15, 155 and 190.
PoofEmitter* levitate(SpellEffectParameters& b, SpellEffectContext& c)
{
    const int ticks = std::max(b.p[0], spelleffectraiselift::ShortestLift);
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofParticleDesc* flare = carrier(ItemHandle(), 10, Vector3(0, 0, 30));
    flare->scale = Vector3(3, 3, 1);
    flare->setType(4426);
    PoofParticleDesc* flash = carrier(ItemHandle(), 3);
    flash->setType(4568);
    setLight(*flash, 181, 255, 255, 500);
    flash->lightFlag4 = 1;
    unattachedSound(*flash, "Spell Thunder Near", thunderCategory());
    PoofEmitterDesc* flashNode = node(flash, node(flare));

    PoofParticleDesc* glitter = carrier(ItemHandle(), 10, Vector3(0, 0, -20));
    glitter->lifetimeJitter = 2;
    glitter->velocity = Vector3(0, 0, -4);
    glitter->setScale(4);
    glitter->scaleJitter = 0.3f;
    glitter->startShape = 3;
    glitter->radiusMin = 0;
    glitter->radiusMax = 25;
    glitter->boxExtent.z = 60;
    glitter->setType(4383);

    // Ends one tick before the lift and is already unseen for its last nine ticks. Its end sets
    // off the flash, the flare and the thunder. The column ends on the same tick but has no
    // fade-out key, so it stays in view until then.
    PoofParticleDesc* cushion = carrier(ItemHandle(), ticks - 1);
    cushion->parentOffset = Vector3(0, 0, 30);
    cushion->setScale(1.5f);
    cushion->setType(4397);
    hangOn(*cushion, b.target, spelleffectraiselift::CushionMesh, "ROOT");
    cushion->transparency = 255;
    cushion->itemTranslucencyRamp.add(0, 255);
    cushion->itemTranslucencyRamp.add(15, 1);
    cushion->itemTranslucencyRamp.add(ticks - 45, 1);
    cushion->itemTranslucencyRamp.add(ticks - 10, 255);
    PoofEmitterDesc* cushionNode = node(cushion, nullptr, nullptr, flashNode, {}, Forces{fade});

    PoofParticleDesc* column = carrier(ItemHandle(), ticks - 1);
    column->parentOffset = Vector3(0, 0, 30);
    hangOn(*column, b.target, spelleffectraiselift::ColumnMesh, "ROOT");
    column->transparency = 255;
    column->itemTranslucencyRamp.add(0, 255);
    column->itemTranslucencyRamp.add(15, 1);
    setLight(*column, 181, 255, 255, 400);
    unattachedSound(*column, "Spell 5A Levitate", "Spell FX 1");
    column->soundKeyed = 1;
    PoofEmitterDesc* columnNode = node(column, cushionNode, node(glitter), nullptr, {}, Forces{fade});

    PoofParticleDesc* lift = stillDriver(b.target, ticks, Vector3(), false);
    // Set after stillDriver, so it overrides what the helper put there.
    lift->essential = 0;
    unattachedSound(*lift, "Spell 5A Levitate", "Spell Pitch 1");
    PoofEmitter* main = Poof::startEffect(node(lift, columnNode));

    PoofParticleDesc* endSound = carrier(ItemHandle(), 1);
    unattachedSound(*endSound, "Spell 5A Levitate", "Spell Fizzle 1");
    // A separate timer whose end plays the closing sound at ticks - 45, the moment the cushion
    // begins to fade. Move the cushion's key and this lifetime together. Its emitter is neither
    // kept nor returned.
    Poof::startEffect(node(carrier(ItemHandle(), ticks - 45, b.targetPoint), nullptr, nullptr, node(endSound)));
    castingFlourish(c, SpellEffectContext::Air, 5, true, true);
    c.flourishTicks = 14;
    return keep(c, main);
}

// Variant 2 is sound alone: a hum that lasts Forever, with the closing sound hung on its end, and
// a one-tick start sound as a separate effect. The hum's emitter is returned, because ending it is
// what brings the closing sound. Variant 3 throws one gob.
PoofEmitter* flameThrower(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 3)
        return spelleffectraiselift::flameGob(b, c);
    if (variant != 2)
        return nullptr;
    PoofParticleDesc* endSound = carrier(ItemHandle(), 1);
    endSound->essential = 1;
    unattachedSound(*endSound, "Spell 5F Flame Thrower", "Spell Fizzle 1");
    PoofParticleDesc* hum = carrier(ItemHandle(), Forever, b.sourcePoint);
    hum->essential = 1;
    unattachedSound(*hum, "Spell 5F Flame Thrower", "Spell FX 1");
    hum->soundKeyed = 1;
    PoofEmitter* main = Poof::startEffect(node(hum, nullptr, nullptr, node(endSound)));
    PoofParticleDesc* startSound = carrier(ItemHandle(), 1, b.sourcePoint);
    startSound->essential = 1;
    unattachedSound(*startSound, "Spell 5F Flame Thrower", "Spell Pitch 1");
    Poof::startEffect(node(startSound));
    return keep(c, main);
}

// The target sets the place and the source gets the tint and the torso mesh. The point is raised
// by half the target's model height, so a height of 180 adds 90; with no shown target or no known
// height it stays as given.
PoofEmitter* fullHeal(SpellEffectParameters& b, SpellEffectContext& c)
{
    Vector3 at = b.targetPoint;
    if (shown(b.target))
        if (auto h = PoofWorld::get().modelHeight(b.target.get()))
            at.z += *h * 0.5f;
    PoofForceRef* swirl = use(swirlForce(5.0f, 80.0f));
    PoofForceRef* rise = use(force(Gravity, -0.2f));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));

    // Common shape of both kinds of drop, born at radius 200 in a band 80 high. The lit ones, with
    // light and sound, come every 16 ticks, about five in 80 ticks; the plain ones come every 5
    // ticks, about sixteen. That keeps lights and sounds few.
    auto drop = [&](const ItemHandle& source, int lifetime, int jitter) {
        PoofParticleDesc* p = carrier(source, lifetime);
        p->lifetimeJitter = jitter;
        p->setScale(4);
        p->scaleJitter = 0.3f;
        p->startShape = 3;
        p->radiusMin = 200;
        p->radiusMax = 200;
        p->boxExtent.z = 80;
        p->speedJitter = 5;
        p->setType(4269);
        return p;
    };
    PoofParticleDesc* litDrop = drop(ItemHandle(), 110, 15);
    setLight(*litDrop, 181, 235, 255, 100);
    setSound(*litDrop, "Spell 5W Full Heal", "Spell FX 2");
    PoofParticleDesc* dropSource = carrier(b.source, 80, at + Vector3(0, 0, 50));
    dropSource->trailBurst = 1;
    dropSource->trailOnTicks = 1;
    dropSource->trailOffTicks = 15;
    PoofEmitterDesc* dropSourceNode =
        node(dropSource, nullptr, node(litDrop, nullptr, nullptr, nullptr, {}, Forces{rise, swirl}));

    PoofParticleDesc* plainDrop = drop(b.source, 90, 10);
    PoofParticleDesc* swirler = carrier(ItemHandle(), 80);
    swirler->trailBurst = 1;
    swirler->trailOnTicks = 1;
    swirler->trailOffTicks = 4;
    PoofEmitterDesc* swirlNode =
        node(swirler, dropSourceNode, node(plainDrop, nullptr, nullptr, nullptr, {}, Forces{rise, swirl}), nullptr,
             {}, {}, {}, Forces{swirl});

    PoofParticleDesc* torso = carrier(b.source, 80, at);
    torso->relativeToParent = 0;
    torso->setScale(2);
    torso->transparency = 255;
    // In over 15 ticks, held for 50, out over 15. The last key must stay equal to the lifetime of
    // 80, or the mesh vanishes while still visible.
    torso->itemTranslucencyRamp.add(0, 255);
    torso->itemTranslucencyRamp.add(15, 128);
    torso->itemTranslucencyRamp.add(65, 128);
    torso->itemTranslucencyRamp.add(80, 255);
    unattachedSound(*torso, "Spell 5W Full Heal", "Spell Pitch 1");
    hangOn(*torso, b.source, spelleffectraiselift::HealGlowMesh, "TORSO");
    PoofEmitterDesc* torsoNode = node(torso, swirlNode, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* tint = stillDriver(b.source, 80, Vector3());
    tint->itemColorRamp.add(0, Vector3(1, 1, 1));
    tint->itemColorRamp.add(40, Vector3(3.5f, 4.6f, 5.0f));
    tint->itemColorRamp.add(80, Vector3(1, 1, 1));
    PoofEmitterDesc* tintNode = node(tint, torsoNode, nullptr, nullptr, {}, Forces{tintRamp});
    // Ten ticks of delay and then 80 of tint, torso glow and drop sources make the 90 ticks of the
    // outer carrier, whose emitter is returned. Drops born late outlive it, since they last about
    // 90 or 110 ticks themselves.
    PoofEmitterDesc* delayNode = node(carrier(b.source, 10), nullptr, nullptr, tintNode);

    castingFlourish(c, SpellEffectContext::Water, 5, false, false);
    c.flourishTicks = 14;
    return keep(c, Poof::startEffect(node(carrier(b.source, 90, at), delayNode)));
}

} // namespace spelleffects

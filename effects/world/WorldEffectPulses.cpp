// World effects 4, 12, 16, 18, 19, 20 and 41 to 47: the hand-offs to the spell-effect factory,
// pulses of an item's own light, colour and translucency, a model holding an item's likeness, a
// quake and a gate that opens on an item.
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofItems.h"
#include "effects/world/WorldEffectBuild.h"
#include "effects/world/detail/WorldEffectCases.h"

#include "world/Item.h"

#include <algorithm>

using namespace effectbuild;
using poofitems::live;
using poofitems::shown;

namespace worldeffectpulses {

// Drops the fraction, then keeps the low eight bits: 300 becomes 44, and the -1 of a word not
// given becomes 255.
std::uint8_t lowByte(float word)
{
    return static_cast<std::uint8_t>(trunc(word) & 0xFF);
}

// Reads three words in a row by their one-based numbers, so first = 4 takes p4, p5 and p6. The
// block does no bounds check, hence first may be at most 10.
PoofRgb colourOf(const WorldEffectParameters& b, int first)
{
    return {lowByte(b[first]), lowByte(b[first + 1]), lowByte(b[first + 2])};
}

// Factors pass through a byte too, so they are whole numbers from 0 to 255: a word of 1.5 acts as
// 1.
Vector3 factorsOf(const WorldEffectParameters& b, int first)
{
    return Vector3(lowByte(b[first]), lowByte(b[first + 1]), lowByte(b[first + 2]));
}

// The carrier that starts a pulse every off + 1 ticks for good.
PoofEmitter* startRepeating(const WorldEffectParameters& b, PoofEmitterDesc* pulse, int offTicks)
{
    PoofParticleDesc* carrier = particle(b.source);
    carrier->essential = 1;
    carrier->lifetime = Forever;
    carrier->origin = b.sourcePoint;
    carrier->setType(Carrier);
    carrier->trailOnTicks = 1;
    carrier->trailOffTicks = offTicks;
    return Poof::startEffect(node(carrier, nullptr, pulse));
}

// Effect 41 swells and shrinks the light's range, effect 42 moves its colour from dim to bright
// and back. Answers null although the carrier it starts runs on, so the caller gets no emitter to
// stop it by.
PoofEmitter* lightPulse(int effect, WorldEffectParameters& b, const WorldEffectStyle& s)
{
    const int lifetime = trunc(b[3]);
    // The pulse particle is created without an item, so this force is what ties the light to the
    // source.
    PoofForce* followForce = force(SnapToItem);
    followForce->item = b.source;
    PoofForceRef* follow = use(followForce);
    PoofParticleDesc* pulse = particle();
    pulse->lifetime = lifetime;
    pulse->setType(Carrier);
    pulse->hasLight = 1;
    PoofForceRef* ramp = nullptr;
    if (effect == 41) {
        // Kind 0 means that the words carry the colour. Any other kind, including the -1 of a p1
        // not given, uses the prepared style.
        pulse->lightColour = s.kind == 0 ? colourOf(b, 4) : s.styleColour;
        pulse->lightRadius = 400;
        pulse->lightRangeRamp.add(0, 100);
        // The peak is twice p2 and falls at half time: p2 = 150 and p3 = 60 give a range of 100 at
        // tick 0, 300 at tick 30 and 100 again at tick 60.
        pulse->lightRangeRamp.add(lifetime / 2, trunc(b[2] * 2.0f));
        pulse->lightRangeRamp.add(lifetime, 100);
        ramp = use(force(LightRangeRamp));
    } else {
        const PoofRgb dim = s.kind == 0 ? colourOf(b, 4) : s.styleColourThird;
        const PoofRgb bright = s.kind == 0 ? colourOf(b, 7) : s.styleColour;
        pulse->lightColour = bright;
        pulse->lightRadius = trunc(b[2]);
        pulse->lightColorRamp.add(0, dim);
        pulse->lightColorRamp.add(lifetime / 2, bright);
        pulse->lightColorRamp.add(lifetime, dim);
        ramp = use(force(LightColorRamp));
    }
    // The pause outlasts the pulse, so two never overlap: a lifetime of 60 starts a new one every
    // 62 ticks.
    startRepeating(b, node(pulse, nullptr, nullptr, nullptr, {}, Forces{follow, ramp}), lifetime + 1);
    return nullptr;
}

// Shared base of the colour and translucency pulses, which change the source item itself rather
// than show a particle of their own. The callers read the lifetime back from it to place their
// ramp keys.
PoofParticleDesc* itemPulse(const WorldEffectParameters& b)
{
    PoofParticleDesc* pulse = particle(b.source);
    pulse->needsSourceItem = 1;
    pulse->moving = 0;
    pulse->keepItem = 1;
    pulse->setType(Carrier);
    pulse->lifetime = trunc(b[2]);
    return pulse;
}

// Effect 43 goes from one tint to another and back, repeating without end; effect 44 changes the
// tint once, in one direction.
PoofEmitter* colourPulse(int effect, WorldEffectParameters& b, const WorldEffectStyle& s)
{
    PoofParticleDesc* pulse = itemPulse(b);
    const int lifetime = pulse->lifetime;
    PoofEmitterDesc* pulseNode = node(pulse, nullptr, nullptr, nullptr, {}, Forces{use(force(ItemColorRamp))});
    if (effect == 43) {
        const Vector3 a = s.kind == 0 ? factorsOf(b, 4) : s.itemTint;
        const Vector3 c = s.kind == 0 ? factorsOf(b, 7) : s.pulseTint;
        pulse->itemColorRamp.add(0, a);
        pulse->itemColorRamp.add(lifetime / 2, c);
        pulse->itemColorRamp.add(lifetime, a);
        // Taking the larger of p2 and p3 keeps a pulse from starting before the last has ended. A
        // lifetime of 40 with p3 = 10 repeats every 41 ticks, with p3 = 100 every 101.
        return startRepeating(b, pulseNode, trunc(std::max(b[2], b[3])));
    }
    // Here the pulse is started directly, with no carrier, so it needs the essential mark and the
    // origin that startRepeating gives its carrier.
    pulse->essential = 1;
    pulse->origin = b.sourcePoint;
    // For kind 0 the start is the neutral (1, 1, 1), because the style is left at its defaults
    // before the item's tint is read.
    pulse->itemColorRamp.add(0, s.itemTint);
    pulse->itemColorRamp.add(lifetime, s.kind == 0 ? factorsOf(b, 3) : s.pulseTint);
    return Poof::startEffect(pulseNode);
}

// Works like colourPulse on translucency: 45 swings there and back for good, 46 runs once from
// start to end.
PoofEmitter* translucencyPulse(int effect, WorldEffectParameters& b, const WorldEffectStyle& s)
{
    PoofParticleDesc* pulse = itemPulse(b);
    const int lifetime = pulse->lifetime;
    PoofEmitterDesc* pulseNode =
        node(pulse, nullptr, nullptr, nullptr, {}, Forces{use(force(ItemTranslucencyRamp))});
    if (effect == 45) {
        // With a style kind the ends come from the item: one at 100 goes 100, 0, 100, while one at
        // 5 or less goes 0, 255, 0. With kind 0, p3 and p4 are used, cut to a byte.
        const auto a = static_cast<std::uint8_t>(s.kind == 0 ? trunc(b[3]) : s.itemTranslucency);
        const auto c = static_cast<std::uint8_t>(s.kind == 0 ? trunc(b[4]) : s.itemTranslucencyOff);
        pulse->itemTranslucencyRamp.add(0, a);
        pulse->itemTranslucencyRamp.add(lifetime / 2, c);
        pulse->itemTranslucencyRamp.add(lifetime, a);
        return startRepeating(b, pulseNode, trunc(std::max(b[2], b[3])));
    }
    pulse->essential = 1;
    pulse->origin = b.sourcePoint;
    // With kind 0 the words give only the end; the change starts from the item's own translucency.
    pulse->itemTranslucencyRamp.add(0, s.itemTranslucency);
    pulse->itemTranslucencyRamp.add(
        lifetime, static_cast<std::uint8_t>(s.kind == 0 ? trunc(b[2]) : s.itemTranslucencyOff));
    return Poof::startEffect(pulseNode);
}

// Builds an endless model at the source point with a copy of the item's look attached to it. The
// item must be live, since its scale, appearance and orientation are read here.
PoofEmitter* likeness(WorldEffectParameters& b)
{
    if (!live(b.source))
        return nullptr;
    PoofWorld& world = PoofWorld::get();
    Item* source = b.source.get();
    PoofParticleDesc* copy = particle();
    copy->scale = world.getScale(source);
    copy->useParentItem = 1;
    copy->attachMesh = static_cast<std::uint16_t>(world.appearanceOf(source));
    copy->attachBone = PoofSpellSounds::boneNamed("SECT_1A");
    copy->setType(Carrier);
    PoofParticleDesc* model = particle(b.source);
    model->lifetime = Forever;
    model->origin = b.sourcePoint;
    model->rotates = 1;
    model->orientation = source->getOrientation();
    // p2 counts in tenths, so 10 gives the model its full size.
    model->setScale(b[2] * 0.1f);
    model->setType(5131);
    model->animCount = 1;
    model->anims[0] = 1061;
    return Poof::startEffect(node(model, nullptr, nullptr, nullptr, {}, {}, {}, {}, Attached{node(copy)}));
}

// Shakes the camera from one five-tick particle at the source point, needing no item. The shock is
// a birth force, and the answer is null even though the quake was started.
PoofEmitter* quake(WorldEffectParameters& b)
{
    PoofParticleDesc* shake = particle();
    shake->lifetime = 5;
    shake->origin = b.sourcePoint;
    shake->sound = PoofSpellSounds::templateNamed("Spell 8E Earthquake");
    shake->soundCategory = PoofSpellSounds::categoryNamed("Spell Pitch 1");
    shake->soundUnattached = 1;
    shake->shockAmplitude1 = 5.0f;
    shake->shockAmplitude2 = 10.0f;
    shake->shockSteps = 80;
    Poof::startEffect(node(shake, nullptr, nullptr, nullptr, Forces{use(force(CameraShock))}));
    return nullptr;
}

// Puts together a standing gate, four rings around it, a brief flash and a thunder sound, and
// starts them as one graph. A source that is not shown, or has no model height, counts as 50 high.
PoofEmitter* gate(WorldEffectParameters& b)
{
    float height = 50.0f;
    if (shown(b.source))
        if (auto h = PoofWorld::get().modelHeight(b.source.get()))
            height = *h;
    // h is negative, so -h below is half the height, cut to a whole number: a height of 50 gives
    // -25 here and puts the flash 25 above the source point.
    const int h = trunc(-height / 2.0f);

    PoofParticleDesc* thunder = particle();
    thunder->lifetime = 1;
    thunder->setType(Carrier);
    thunder->sound = PoofSpellSounds::templateNamed("Spell Thunder Far");
    // Negative results wrap to high bytes, -1 to 255 for example, so they end up with the third
    // category along with values above 1.
    const auto r = static_cast<std::uint8_t>(trunc(Poof::randomSignedInt(4)));
    thunder->soundCategory =
        PoofSpellSounds::categoryNamed(r == 0 ? "Spell FX 1" : (r == 1 ? "Spell FX 2" : "Spell FX 3"));
    thunder->soundUnattached = 1;

    PoofParticleDesc* flash = particle();
    flash->lifetime = 2;
    flash->relativeToParent = 0;
    flash->origin = b.sourcePoint + Vector3(0, 0, static_cast<float>(-h));
    flash->scale = Vector3(4, 1, 4);
    flash->setType(5031);
    flash->hasLight = 1;
    flash->lightColour = {255, 255, 255};
    flash->lightRadius = 1200;
    flash->lightFlag4 = 1;
    flash->sound = PoofSpellSounds::templateNamed("Spell 3T Skygate");
    flash->soundCategory = PoofSpellSounds::categoryNamed("Spell Fizzle 1");
    flash->soundUnattached = 1;

    // For a height of 50 the rings sit at 159, 25, 50 and 0 above the source point. The first two
    // tilt in opposite directions about a diagonal axis, the others turn about the vertical.
    const struct {
        float height;
        Vector3 axis;
        float angle;
    } rings[4] = {{static_cast<float>(-h + 134), {0.5f, 0.5f, 0}, -0.4f},
                  {static_cast<float>(-h), {0.5f, 0.5f, 0}, 0.4f},
                  {height, {0, 0, 1}, 0.3f},
                  {0.0f, {0, 0, 1}, 0.8f}};
    PoofEmitterDesc* previous = nullptr;
    for (const auto& ring : rings) {
        PoofParticleDesc* p = particle(b.source);
        p->lifetime = Forever;
        p->relativeToParent = 0;
        p->origin = b.sourcePoint + Vector3(0, 0, ring.height);
        p->rotates = 1;
        p->orientation = Quaternion::fromAxisAngle(ring.axis, ring.angle);
        twoFrames(*p, 4873, 4872, 15);
        // Each ring takes the one before it, so the last node brings in all four and a single
        // start is enough.
        previous = node(p, previous);
    }
    PoofParticleDesc* gateNode = particle(b.source);
    gateNode->lifetime = Forever - 6;
    gateNode->origin = b.sourcePoint;
    gateNode->rotates = 1;
    // Reading the orientation needs a live item; without one the gate keeps its default
    // orientation.
    if (live(b.source))
        gateNode->orientation = b.source.get()->getOrientation();
    twoFrames(*gateNode, 5258, 5257, 12);
    return Poof::startEffect(node(gateNode, previous, nullptr, node(flash, nullptr, nullptr, node(thunder))));
}

// A spell effect from the source item to itself (or at it) with the four words.
PoofEmitter* handOff(int effect, int variant, WorldEffectParameters& b, bool atItem, int p1 = -1, int p2 = -1)
{
    const int words[4] = {p1, p2, -1, -1};
    Item* source = b.source.get();
    if (!live(b.source))
        return nullptr;
    return atItem ? createSpellEffectAtItem(effect, variant, source, words)
                  : createSpellEffectItemToItem(effect, variant, source, source, words);
}

} // namespace worldeffectpulses

namespace worldeffects {

// The numbers handled here must also be listed in createWorldEffect, or they never arrive. Paired
// numbers share a builder, which receives the effect number to tell them apart.
PoofEmitter* pulsesAndHandOffs(int effect, WorldEffectParameters& b, const WorldEffectStyle& s)
{
    switch (effect) {
    // The only hand-off that passes words on: p2 and p3 lose their fractions and become the first
    // two of the spell effect's four.
    case 4: return worldeffectpulses::handOff(140, 3, b, false, trunc(b[2]), trunc(b[3]));
    case 12: return worldeffectpulses::likeness(b);
    case 16: return worldeffectpulses::quake(b);
    case 18: return worldeffectpulses::handOff(144, 5, b, true);
    case 19: return worldeffectpulses::handOff(144, 2, b, true);
    case 20: return worldeffectpulses::gate(b);
    case 41:
    case 42: return worldeffectpulses::lightPulse(effect, b, s);
    case 43:
    case 44: return worldeffectpulses::colourPulse(effect, b, s);
    case 45:
    case 46: return worldeffectpulses::translucencyPulse(effect, b, s);
    case 47: return worldeffectpulses::handOff(18, 5, b, false);
    default: return nullptr;
    }
}

} // namespace worldeffects

// Spell effects 25 (Death), 26 (Invisibility), 27 (Ring of Fire) and 28 (Mana Breath).
#include "effects/Poof.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"

using namespace effectbuild;
using poofitems::shown;

namespace spelleffects {

namespace spelleffectdeathring {

// Builds the particle trees for four more spells, each entry function picking a builder by variant
// number and returning null for numbers it does not handle. Casting variants mostly start a short
// bare carrier and leave the visible part to flourish settings written into the context. The other
// builders start one or several emitters, of which a single one goes through keep to the caller.
// Delays and follow-up sounds are made by chaining death children, so the timing lies in the
// lifetimes. Invisibility also reads the caster's current translucency, so that its fades begin
// from what is on screen.
constexpr std::uint16_t BubbleMesh = 2901;
// Shared by the gradual fade and the variant that applies the end state at once; both must reach
// the same value or the caster would change visibly between them.
constexpr std::uint8_t FadedTranslucency = 175;

// Earth passes 7 to the flourish and the other elements 6. Ticks and shock are written after
// castingFlourish so that these values stand whatever that call put there.
void flourishOf(SpellEffectContext& c, SpellEffectContext::Element element, int ticks, bool hands, int shock)
{
    castingFlourish(c, element, element == SpellEffectContext::Earth ? 7 : 6, hands, hands);
    c.flourishTicks = ticks;
    c.flourishShock = shock;
}

// The point raised by that part of the item's model height while it is shown.
Vector3 raisedBy(Vector3 at, const ItemHandle& item, float part)
{
    // A hidden item, or one with no known model height, leaves the point as it was. With a height
    // of 80 and a part of 0.3 the point rises by 24.
    if (shown(item))
        if (auto h = PoofWorld::get().modelHeight(item.get()))
            at.z += part * *h;
    return at;
}

// Delays by dying: the particle waits out its lifetime and its death starts the given node. The
// result is not running yet; the caller has to start it.
PoofEmitterDesc* delayed(const Vector3& at, int lifetime, PoofEmitterDesc* then)
{
    PoofParticleDesc* delay = particle();
    delay->lifetime = lifetime;
    delay->origin = at;
    return node(delay, nullptr, nullptr, then);
}

// Lays out a strike of about 53 ticks from seven separately started emitters. Column and glow run
// from 0 to 50, the riser from 7 to 57, the figure from 20 to 49, the flash from 50 to 53, and
// thunder follows the flash. Moving one part means checking the delays of the others.
PoofEmitter* deathStrike(SpellEffectParameters& b, SpellEffectContext& c)
{
    const Vector3 at = b.targetPoint;
    PoofForce* draw = attractAt(at, 500, 50, 1.0f, 9999);
    // Holds the pull back for 15 ticks, so the motes first fly out on their own speed before being
    // drawn to the target point.
    draw->startTick = 15;
    PoofForceRef* drawIn = use(draw);
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForce* fall = force(Gravity, 0.5f);
    // Gravity waits until tick 25, after the riser's fade-in has ended at 20, so it is fully
    // visible before it begins to sink.
    fall->startTick = 25;
    PoofForceRef* sink = use(fall);
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofParticleDesc* thunder = carrier(ItemHandle(), 1);
    unattachedSound(*thunder, "Spell Thunder Near", thunderCategory());
    PoofParticleDesc* flash = carrier(ItemHandle(), 3, raisedBy(at, b.target, 0.3f));
    flash->relativeToParent = 0;
    flash->scale = Vector3(1.5f, 1, 1.5f);
    setLight(*flash, 255, 255, 255, 1200);
    flash->lightFlag4 = 1;
    flash->setType(4568);
    unattachedSound(*flash, "Spell 7E Death", "Spell Fizzle 1");
    // Fires as the column and the figure end. The thunder is the flash's death child, so it sounds
    // after the three ticks of light.
    PoofEmitterDesc* flashDelay = delayed(at, 50, node(flash, nullptr, nullptr, node(thunder)));

    PoofParticleDesc* figure = carrier(ItemHandle(), 29, raisedBy(at, b.target, 0.3f));
    figure->relativeToParent = 0;
    figure->setScale(3);
    figure->setType(4947);
    PoofEmitterDesc* figureDelay = delayed(at, 20, node(figure));

    PoofParticleDesc* riser = carrier(ItemHandle(), 50, raisedBy(at, b.target, 0.5f));
    riser->relativeToParent = 0;
    riser->boxExtent = Vector3();
    riser->setType(4309);
    riser->transparency = 255;
    riser->itemTranslucencyRamp.add(0, 255);
    riser->itemTranslucencyRamp.add(20, 1);
    PoofEmitterDesc* riserDelay = delayed(at, 7, node(riser, nullptr, nullptr, nullptr, {}, Forces{sink, fade}));

    PoofParticleDesc* mote = carrier(ItemHandle(), 60);
    mote->lifetimeJitter = 5;
    mote->setScale(7);
    mote->scaleJitter = 0.2f;
    mote->startShape = 2;
    // Equal limits place the motes at exactly 50 from the source, which itself sits 50 below the
    // target point.
    mote->radiusMin = 50;
    mote->radiusMax = 50;
    mote->angleMin = 0;
    mote->angleMax = 20;
    mote->speed = 15;
    mote->speedJitter = 5;
    mote->setType(4319);
    // Emits for 20 ticks, while the motes live about 60, so they go on converging long after the
    // source has stopped.
    PoofParticleDesc* moteSource = carrier(ItemHandle(), 20, at - Vector3(0, 0, 50));
    moteSource->trailBurst = 2;

    PoofParticleDesc* mark = carrier(ItemHandle(), 19, at + Vector3(0, 0, 30));
    mark->setScale(3);
    mark->setType(5112);

    PoofParticleDesc* inner = carrier(ItemHandle(), 50);
    // Both inner layers follow their parent's scale, so the one ramp on the column widens and
    // narrows the whole stack.
    inner->scaleFollowsParent = 1;
    inner->setType(4561);
    PoofParticleDesc* outer = carrier(ItemHandle(), 50);
    outer->scaleFollowsParent = 1;
    outer->scale = Vector3(1, 1, 2);
    outer->setType(4549);
    PoofEmitterDesc* outerNode = node(outer, nullptr, nullptr, nullptr, {}, {}, {}, {}, Attached{node(inner)});
    const Vector3 thin(0.01f, 0.01f, 1);
    const Vector3 wide(1.3f, 1.3f, 1);
    PoofParticleDesc* column = carrier(ItemHandle(), 50, at);
    column->setType(4550);
    column->scale = thin;
    // Opens from a thread to full width in 5 ticks, holds to 40 and closes by 50, the column's
    // lifetime. The third component stays 1, so the height does not change.
    column->itemScaleRamp.add(0, thin);
    column->itemScaleRamp.add(5, wide);
    column->itemScaleRamp.add(40, wide);
    column->itemScaleRamp.add(50, thin);

    PoofParticleDesc* glow = carrier(ItemHandle(), 50, at + Vector3(0, 0, 30));
    glow->setType(4562);
    setLight(*glow, 181, 129, 99, 600);
    unattachedSound(*glow, "Spell 7E Death", "Spell Pitch 1");
    glow->soundKeyed = 1;

    Poof::startEffect(node(glow));
    PoofEmitter* main =
        Poof::startEffect(node(column, nullptr, nullptr, nullptr, {}, Forces{grow}, {}, {}, Attached{outerNode}));
    Poof::startEffect(node(mark));
    Poof::startEffect(node(moteSource, nullptr, node(mote, nullptr, nullptr, nullptr, {}, Forces{drawIn})));
    Poof::startEffect(riserDelay);
    Poof::startEffect(figureDelay);
    Poof::startEffect(flashDelay);
    // Hands back the column alone. The other six emitters are not returned and end through their
    // own finite lifetimes.
    return keep(c, main);
}

// Keeps the low byte of property 32, so 0x1AF gives 0xAF, which is 175. An item that is not live
// counts as 0, which also makes the call usable on an empty handle.
std::uint8_t translucencyOf(const ItemHandle& item)
{
    Item* i = item.get();
    return Item::isLive(i) ? static_cast<std::uint8_t>(PoofWorld::get().getProperty(i, 32) & 0xFF) : 0;
}

// The root drives the caster's own translucency, colour and light, starts the rising outline at
// birth and sheds sparkles as its trail. All of it is over after 45 ticks.
PoofEmitter* fadeOut(SpellEffectParameters& b, SpellEffectContext& c)
{
    const auto [radius, height] = shownSize(b.source, 5000.0f, 50.0f);
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tintRamp = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));

    PoofParticleDesc* sparkle = carrier(ItemHandle(), 10);
    sparkle->lifetimeJitter = 2;
    sparkle->setScale(5.5f);
    sparkle->scaleJitter = 0.2f;
    sparkle->startShape = 3;
    sparkle->radiusMin = 20;
    sparkle->radiusMax = 25;
    sparkle->velocity = Vector3(0, 0, 10);
    sparkle->setType(4383);

    // Shared by both shapes so that they appear and vanish together: in by 10, held to 35, gone at
    // 45, the outline's lifetime.
    auto shapeRamp = [](PoofParticleDesc& p) {
        p.transparency = 255;
        p.itemTranslucencyRamp.add(0, 255);
        p.itemTranslucencyRamp.add(10, 1);
        p.itemTranslucencyRamp.add(35, 1);
        p.itemTranslucencyRamp.add(45, 255);
        p.setType(3739);
    };
    PoofParticleDesc* inner = particle();
    inner->orientationFollowsParent = 1;
    inner->setScale(0.025f * radius);
    shapeRamp(*inner);
    PoofParticleDesc* outline = particle();
    outline->lifetime = 45;
    outline->setScale(0.03f * radius);
    // Velocity times lifetime is 0.02 times 45, or 0.9 of the height, and the spin factor times 45
    // is 0.16 of it. Changing the lifetime alters how far the outline rises and turns.
    outline->velocity = Vector3(0, 0, 0.02f * height);
    outline->rotates = 1;
    outline->spin = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.00355556f * height);
    shapeRamp(*outline);
    PoofEmitterDesc* outlineNode = node(outline, nullptr, nullptr, nullptr, {}, Forces{fade}, {}, {},
                                        Attached{node(inner, nullptr, nullptr, nullptr, {}, Forces{fade})});

    PoofParticleDesc* fader = stillDriver(b.source, 45, b.sourcePoint);
    setLight(*fader, 0, 0, 0, 400);
    fader->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    fader->lightColorRamp.add(15, PoofRgb{181, 255, 255});
    fader->lightColorRamp.add(45, PoofRgb{0, 0, 0});
    // Starts from the caster's present value, so a caster already at 175 keeps it and does not
    // flash back to solid first.
    fader->itemTranslucencyRamp.add(0, translucencyOf(b.source));
    // The fade is done at tick 15; tint and light continue to 45, so their glow dies away around
    // an already faded caster.
    fader->itemTranslucencyRamp.add(15, FadedTranslucency);
    fader->itemColorRamp.add(0, Vector3(1, 1, 1));
    fader->itemColorRamp.add(15, Vector3(1, 6, 6));
    fader->itemColorRamp.add(45, Vector3(1, 1, 1));
    unattachedSound(*fader, "Spell 6A Invisibility", "Spell Pitch 1");
    flourishOf(c, SpellEffectContext::Air, 12, true, 0);
    return keep(c, Poof::startEffect(node(fader, outlineNode, node(sparkle), nullptr, {},
                                          Forces{tintRamp, fade, lightRamp})));
}

// Starts the sounds and the visible ring as two emitters and returns the ring. Its centre is half
// the caster's model height up, or the plain source point if the caster is hidden or has no known
// height.
PoofEmitter* ring(SpellEffectParameters& b, SpellEffectContext& c)
{
    Vector3 at = b.sourcePoint;
    if (shown(b.source))
        if (auto h = PoofWorld::get().modelHeight(b.source.get()))
            at.z += *h * 0.5f;
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* spread = use(force(LightRangeRamp));

    PoofParticleDesc* endSound = carrier(ItemHandle(), 1, at);
    unattachedSound(*endSound, "Spell 6F Ring of Fire", "Spell Fizzle 1");
    PoofParticleDesc* sound = carrier(ItemHandle(), 30, at);
    unattachedSound(*sound, "Spell 6F Ring of Fire", "Spell Pitch 1");
    // The first sound's carrier lasts 30 ticks and its death starts the closing sound, shortly
    // before the ring ends at 36.
    Poof::startEffect(node(sound, nullptr, nullptr, node(endSound)));

    const Vector3 flat(1, 1, 0.1f);
    PoofParticleDesc* r = carrier(ItemHandle(), 36, at);
    r->scale = flat;
    r->velocity = Vector3(0, 0, 1.5f);
    r->transparency = 255;
    r->setType(3762);
    r->itemScaleRamp.add(0, flat);
    // Repeats the first key to hold the ring flat for 16 ticks. It then stands up by 19 and
    // spreads to fifteen times its width by 36.
    r->itemScaleRamp.add(16, flat);
    r->itemScaleRamp.add(19, Vector3(1, 1, 1));
    r->itemScaleRamp.add(36, Vector3(15, 15, 2));
    r->itemTranslucencyRamp.add(0, 255);
    r->itemTranslucencyRamp.add(15, 255);
    // Going from 255 at tick 15 to 1 at 16 makes the ring appear almost at once, just as the scale
    // ramp begins to move. It fades out again from 31 to 36.
    r->itemTranslucencyRamp.add(16, 1);
    r->itemTranslucencyRamp.add(31, 1);
    r->itemTranslucencyRamp.add(36, 255);
    setLight(*r, 241, 166, 27, 600);
    r->lightRangeRamp.add(0, 600);
    r->lightRangeRamp.add(16, 600);
    // The light's range triples from 600 to 1800 over the same ticks in which the ring grows, so
    // the lit area spreads with it.
    r->lightRangeRamp.add(36, 1800);
    return keep(c, Poof::startEffect(node(r, nullptr, nullptr, nullptr, {}, Forces{grow, fade, spread})));
}

// A single 15-tick burst at the target point that throws out 20 embers at birth. The embers leave
// at speed 30 in all directions of the circle and are slowed by friction.
PoofEmitter* ringBurst(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* drag = use(force(Friction, 0.3f));
    PoofForceRef* lightRamp = use(force(LightColorRamp));
    PoofParticleDesc* ember = carrier(ItemHandle(), 10);
    ember->lifetimeJitter = 5;
    ember->setScale(5.5f);
    ember->scaleJitter = 0.2f;
    ember->startShape = 2;
    ember->radiusMin = 0;
    ember->radiusMax = 15;
    ember->angleMin = 0;
    ember->angleMax = 360;
    ember->speed = 30;
    ember->setType(4257);
    PoofParticleDesc* burst = carrier(ItemHandle(), 15, b.targetPoint);
    burst->setScale(2);
    burst->setType(4253);
    burst->birthCount = 20;
    setLight(*burst, 241, 166, 27, 800);
    burst->lightFlag4 = 1;
    burst->lightColorRamp.add(0, PoofRgb{241, 166, 27});
    // Brightens to a peak at tick 4 and then cools to dark red by 15, when the burst dies.
    burst->lightColorRamp.add(4, PoofRgb{255, 241, 100});
    burst->lightColorRamp.add(15, PoofRgb{131, 60, 11});
    setSound(*burst, "Spell 6F Ring of Fire", "Spell Strike 1");
    return keep(c, Poof::startEffect(node(burst, node(ember, nullptr, nullptr, nullptr, {}, Forces{drag}), nullptr,
                                          nullptr, {}, Forces{lightRamp})));
}

// Keeps a bubble on the caster's head until the emitter is stopped. Birth plays a starting sound
// from a child with the water-snapping force, and death swaps in a popping copy that fades out.
PoofEmitter* bubble(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForce* snap = force(SnapToWater);
    snap->paramsB = Vector3();
    PoofForceRef* toWater = use(snap);
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    const Vector3 shape(0.9f, 1.5f, 0.9f);
    PoofParticleDesc* pop = carrier(ItemHandle(), 10);
    // Has the same shape as the lasting bubble, and its ramp starts at 1, where the bubble's
    // fade-in ended, so the change at death shows no jump.
    pop->scale = shape;
    pop->itemTranslucencyRamp.add(0, 1);
    pop->itemTranslucencyRamp.add(10, 255);
    pop->setType(4267);
    unattachedSound(*pop, "Spell 6W Mana Breath", "Spell Fizzle 1");
    PoofParticleDesc* startSound = carrier(ItemHandle(), 1);
    unattachedSound(*startSound, "Spell 6W Mana Breath", "Spell Pitch 1");

    // With an endless lifetime, the pop and its sound wait for the emitter to be stopped.
    PoofParticleDesc* bubbleDesc = carrier(b.source, Forever, b.sourcePoint);
    bubbleDesc->essential = 1;
    bubbleDesc->scale = shape;
    bubbleDesc->transparency = 225;
    bubbleDesc->itemTranslucencyRamp.add(0, 255);
    bubbleDesc->itemTranslucencyRamp.add(10, 1);
    hangOn(*bubbleDesc, b.source, BubbleMesh, "HEAD");
    unattachedSound(*bubbleDesc, "Spell 6W Mana Breath", "Spell FX 1");
    bubbleDesc->soundKeyed = 1;
    return keep(c, Poof::startEffect(node(bubbleDesc,
                                          node(startSound, nullptr, nullptr, nullptr, {}, Forces{toWater}), nullptr,
                                          node(pop, nullptr, nullptr, nullptr, {}, Forces{fade}), {},
                                          Forces{fade})));
}

} // namespace spelleffectdeathring

// Variant 2 is the cast and 3 the strike.
PoofEmitter* death(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 3)
        return spelleffectdeathring::deathStrike(b, c);
    if (variant != 2)
        return nullptr;
    spelleffectdeathring::flourishOf(c, SpellEffectContext::Earth, 14, true, 20);
    // A bare carrier that gives the caller an emitter to hold for 10 ticks; it adds no type, light
    // or sound here.
    return keep(c, Poof::startEffect(node(carrier(b.source, 10, b.targetPoint))));
}

// Variant 3 fades the caster gradually, 4 sets the faded state at once, and 7 brings the caster
// back.
PoofEmitter* invisibility(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 3: return spelleffectdeathring::fadeOut(b, c);
    case 4: {
        PoofParticleDesc* holder = stillDriver(b.source, 1, b.sourcePoint);
        // Set directly and not by a ramp, so no force is needed and one tick is enough to apply
        // it.
        holder->transparency = spelleffectdeathring::FadedTranslucency;
        return keep(c, Poof::startEffect(node(holder)));
    }
    case 7: {
        PoofForceRef* fade = use(force(ItemTranslucencyRamp));
        PoofParticleDesc* reappear = stillDriver(b.source, 50, b.sourcePoint);
        // Runs from whatever the caster shows now to 0, fully solid, over the whole 50 ticks, so a
        // partly faded caster returns without a jump.
        reappear->itemTranslucencyRamp.add(0, spelleffectdeathring::translucencyOf(b.source));
        reappear->itemTranslucencyRamp.add(50, 0);
        unattachedSound(*reappear, "Spell 6A Invisibility", "Spell Fizzle 1");
        return keep(c, Poof::startEffect(node(reappear, nullptr, nullptr, nullptr, {}, Forces{fade})));
    }
    default: return nullptr;
    }
}

// Variant 2 is the cast, 3 the spreading ring around the caster and 5 the burst at a target point.
PoofEmitter* ringOfFire(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2: {
        PoofParticleDesc* cast = particle(b.source);
        // Matches the 16 ticks given to the flourish below, so the returned emitter lasts as long
        // as that setting.
        cast->lifetime = 16;
        cast->origin = b.sourcePoint;
        spelleffectdeathring::flourishOf(c, SpellEffectContext::Fire, 16, true, 20);
        return keep(c, Poof::startEffect(node(cast)));
    }
    case 3: return spelleffectdeathring::ring(b, c);
    case 5: return spelleffectdeathring::ringBurst(b, c);
    default: return nullptr;
    }
}

// Variant 2 is the cast, with both hand flags off and no shock; variant 3 is the lasting bubble,
// which its owner must stop.
PoofEmitter* manaBreath(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 3)
        return spelleffectdeathring::bubble(b, c);
    if (variant != 2)
        return nullptr;
    spelleffectdeathring::flourishOf(c, SpellEffectContext::Water, 12, false, 0);
    return keep(c, Poof::startEffect(node(carrier(b.source, 20, b.sourcePoint))));
}

} // namespace spelleffects

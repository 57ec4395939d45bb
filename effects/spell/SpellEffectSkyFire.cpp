// Spell effects 13 (Meteorite), 14 (Wizard Eye), 15 (Fireball) and 16 (Fog).
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"

using namespace effectbuild;
using poofitems::live;
using poofitems::shown;

namespace spelleffects {

namespace spelleffectskyfire {

// Builds particle graphs for four spells and starts them. Builders fill particle descriptors, join
// them with node() and force references, start the root with Poof::startEffect and pass the
// emitter through keep() with the context. The graphs are assembled from the inside out, because
// node() takes the child nodes as arguments. The meteor and the fireball share the impact, ember
// and smoke helpers, which set ramp keys but leave it to the caller to attach the force that plays
// them. A null result means that there is no emitter to hand back, which is also the normal
// outcome for variants that show nothing.
constexpr std::uint16_t HandFireMesh = 281;
constexpr std::uint16_t HomingMesh = 1206;

// The live() test has to come first, since the type is read through the handle. Types below 512
// count as NPCs: 511 passes, 512 does not.
bool isNpc(const ItemHandle& item)
{
    return live(item) && item.get()->type() < 512;
}

// Changes the descriptor in place and returns the same pointer, so a call can wrap particle()
// directly. Callers then add the sound, attachment or trail that the carrier is there to hold.
PoofParticleDesc* carrier(PoofParticleDesc* p, int lifetime)
{
    p->lifetime = lifetime;
    p->setType(Carrier);
    return p;
}

// The impact of the meteor and the fireball: a burst of embers with a cooling light.
PoofParticleDesc* impactOf(const char* sound, int embers)
{
    PoofParticleDesc* impact = particle();
    impact->lifetime = 15;
    impact->setScale(2);
    impact->setType(4253);
    // 40 for the meteor and 20 for the fireball. The embers themselves are not built here: the
    // caller passes them to node() together with this impact.
    impact->birthCount = embers;
    setLight(*impact, 241, 166, 27, 800);
    impact->lightFlag4 = 1;
    // The ramp brightens until 4 and then darkens until 15, which is also the lifetime, so the two
    // must change together. The keys need a LightColorRamp force on the node; both callers attach
    // one.
    impact->lightColorRamp.add(0, PoofRgb{241, 166, 27});
    impact->lightColorRamp.add(4, PoofRgb{255, 241, 100});
    impact->lightColorRamp.add(15, PoofRgb{131, 60, 11});
    setSound(*impact, sound, "Spell Strike 1");
    return impact;
}

PoofParticleDesc* embersOf(float scale)
{
    PoofParticleDesc* embers = particle();
    embers->lifetime = 10;
    embers->lifetimeJitter = 5;
    embers->setScale(scale);
    // The scale also selects the jitter, by exact comparison. The fireball passes the literal 2.0f
    // and gets 0.4, while the meteor's 5.5f gets 0.2; a fireball scale changed to 2.1f would
    // silently switch to 0.2 as well.
    embers->scaleJitter = scale == 2.0f ? 0.4f : 0.2f;
    embers->startShape = 2;
    embers->radiusMin = 0;
    embers->radiusMax = 15;
    embers->speed = 30;
    embers->setType(4257);
    return embers;
}

PoofParticleDesc* smokeOf(float scale, int transparency)
{
    PoofParticleDesc* smoke = particle();
    smoke->lifetime = 30;
    smoke->boxExtent = Vector3(10, 10, 10);
    smoke->setScale(scale);
    smoke->scaleJitter = 0.2f;
    smoke->setType(4494);
    smoke->transparency = transparency;
    // The ramp starts at the same value as the descriptor, so the smoke does not jump when the
    // ramp takes over, and reaches 255 at the end of its lifetime of 30. The key is an 8-bit
    // value, so transparency must stay within 0 to 255. The caller has to attach an
    // ItemTranslucencyRamp force.
    smoke->itemTranslucencyRamp.add(0, static_cast<std::uint8_t>(transparency));
    smoke->itemTranslucencyRamp.add(30, 255);
    return smoke;
}

// The flight runs from targetPoint to the position of the target item: here targetPoint is where
// the rock starts, not where it lands.
PoofEmitter* meteor(SpellEffectParameters& b, SpellEffectContext& c)
{
    // The meteor falls onto the target item: without one it has nowhere to go.
    if (!live(b.target))
        return nullptr;
    const WorldPoint to = PoofWorld::get().itemPosition(b.target.get());
    const WorldPoint from(b.targetPoint);
    // The height difference is narrowed to 16 bits before it becomes a float, so it is only kept
    // exactly between -32768 and 32767. The x and y differences are not narrowed.
    const Vector3 d(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y),
                    static_cast<float>(static_cast<std::int16_t>(to.z - from.z)));
    const float distance = d.length();

    PoofForceRef* pointing = use(force(PointInDirection));
    PoofForceRef* cooling = use(force(LightColorRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* fall = use(force(Gravity, 4.0f));
    PoofForceRef* shock = use(force(CameraShock));
    PoofForceRef* quench = use(force(WaterEnterKill));

    PoofEmitterDesc* embersNode = node(embersOf(5.5f), nullptr, nullptr, nullptr, {}, Forces{fall});
    PoofParticleDesc* impact = impactOf("Spell 6E Meteorite", 40);
    impact->soundUnattached = 1;
    impact->shockAmplitude1 = 0.0f;
    impact->shockAmplitude2 = 2.0f;
    impact->shockSteps = 50;
    PoofEmitterDesc* impactNode = node(impact, embersNode, nullptr, nullptr, Forces{shock}, Forces{cooling});
    PoofParticleDesc* smoke = smokeOf(0.7f, 1);
    smoke->speedJitter = 1.0f;
    PoofEmitterDesc* smokeNode = node(smoke, nullptr, nullptr, nullptr, {}, Forces{fade});

    PoofParticleDesc* rock = particle(b.source);
    rock->essential = 1;
    // Starting on the target it has no way to fall: it lands at once.
    rock->lifetime = distance > 0.0f ? 300 : 0;
    rock->origin = b.targetPoint;
    // Scales the direction to a speed of 150 whatever the distance. For d = (0, 0, -600) the
    // distance is 600, the factor 0.25 and the velocity (0, 0, -150). The test keeps a zero
    // distance out of the division.
    rock->velocity = distance > 0.0f ? d * (150.0f / distance) : Vector3();
    rock->scale = Vector3(0.75f, 1.25f, 0.75f);
    rock->slides = 1;
    rock->itemTag = 60001;
    rock->setType(5773);
    rock->trailBurst = 4;
    rock->trailInterpolate = 1;
    setSound(*rock, "Spell 6E Meteorite", "Spell Pitch 1");
    return keep(c, Poof::startEffect(node(rock, nullptr, smokeNode, impactNode, Forces{pointing, quench})));
}

// A short-lived carrier drops bubbles as its trail, and a bubble is followed by a ring. The
// negative gravity lifts the bubbles until WaterSurfaceKill ends them, and the ring uses
// SnapToWater to lie on the surface.
PoofEmitter* bubbles(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForce* surface = force(WaterSurfaceKill);
    surface->paramsB = Vector3(0, 0, -1.0f);
    PoofForce* onWater = force(SnapToWater);
    onWater->paramsB = Vector3(0, 0, -2.0f);
    PoofForceRef* kill = use(surface);
    PoofForceRef* snap = use(onWater);
    PoofForceRef* rise = use(force(Gravity, -1.0f));
    PoofForceRef* drag = use(force(Friction, 0.1f));

    PoofParticleDesc* ring = particle();
    ring->lifetime = 18;
    ring->setScale(0.5f);
    ring->setType(4470);
    PoofEmitterDesc* ringNode = node(ring, nullptr, nullptr, nullptr, {}, Forces{snap});

    PoofParticleDesc* bubble = particle();
    bubble->lifetime = 70;
    bubble->setScale(0.05f);
    bubble->scaleJitter = 0.02f;
    bubble->startShape = 2;
    bubble->radiusMax = 30;
    bubble->speed = 5;
    bubble->setType(4472);
    PoofEmitterDesc* bubbleNode = node(bubble, nullptr, nullptr, ringNode, {}, Forces{rise, drag, kill});

    PoofParticleDesc* source = carrier(particle(b.source), 20);
    source->origin = b.sourcePoint;
    // targetPoint serves as a velocity here, not as a place: a caller of this variant passes a
    // direction with its speed.
    source->velocity = b.targetPoint;
    source->trailBurst = 10;
    return keep(c, Poof::startEffect(node(source, nullptr, bubbleNode)));
}

// The launch point of the fireball: the casting bone of a shown NPC source, else sourcePoint.
Vector3 launchPoint(const SpellEffectParameters& b, std::int32_t bone)
{
    // The bone may have no position to give; the code then falls through to sourcePoint, as it
    // does for a hidden or non-NPC source.
    if (isNpc(b.source) && shown(b.source))
        if (auto at = PoofWorld::get().nodePosition(b.source.get(), bone))
            return *at;
    return b.sourcePoint;
}

PoofEmitter* fireballFlight(SpellEffectParameters& b, SpellEffectContext& c, std::int32_t bone)
{
    const Vector3 from = launchPoint(b, bone);
    Vector3 d = b.targetPoint - from;
    const float distance = d.length();
    // Built from the unscattered distance and used by both the marker and the ball. Both must hold
    // this same reference, since the marker on the target is tied to the ball only through it.
    PoofForceRef* homing = use(attractAt(b.targetPoint, trunc(distance), 0, 10.0f, 60));
    PoofForceRef* drag = use(force(Friction, 0.3f));
    PoofForceRef* cooling = use(force(LightColorRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    const bool atNpc = isNpc(b.target);
    if (atNpc) {
        // The lifetime of 25 equals that of the ball, so the marker is there for the whole flight.
        PoofParticleDesc* marker = carrier(particle(), 25);
        marker->attachItem = b.target;
        marker->attachMesh = HomingMesh;
        marker->attachBone = PoofSpellSounds::boneNamed("TORSO");
        Poof::startEffect(node(marker, nullptr, nullptr, nullptr, {}, {}, {}, Forces{homing}));
    }
    PoofEmitterDesc* smokeNode = node(smokeOf(0.5f, 128), nullptr, nullptr, nullptr, {}, Forces{fade});
    PoofEmitterDesc* embersNode = node(embersOf(2.0f), nullptr, nullptr, nullptr, {}, Forces{drag});
    PoofParticleDesc* impact = impactOf("Spell 3F Fireball", 20);
    impact->essential = 1;
    PoofEmitterDesc* impactNode = node(impact, embersNode, nullptr, nullptr, {}, Forces{cooling});

    // Scatters the launch direction by up to a quarter of the distance on each axis; the homing
    // force bends the ball back. The distance is not measured again, so the speed varies a little:
    // with d = (400, 0, 0) scattered to (400, 100, -100), the factor stays 60 / 400 = 0.15 and the
    // velocity is (60, 15, -15), about 63.6 long.
    if (atNpc) {
        d.x += Poof::randomBetween(-distance / 4, distance / 4);
        d.y += Poof::randomBetween(-distance / 4, distance / 4);
        d.z += Poof::randomBetween(-distance / 4, distance / 4);
    }
    PoofParticleDesc* ball = particle(b.source);
    ball->essential = 1;
    // Launched on its target it has no direction: it bursts where it is.
    ball->lifetime = distance > 0.0f ? 25 : 0;
    ball->origin = from;
    ball->velocity = distance > 0.0f ? d * (60.0f / distance) : Vector3();
    ball->setScale(0.5f);
    ball->slides = 1;
    ball->itemTag = 60001;
    ball->setType(4252);
    setLight(*ball, 241, 166, 27, 800);
    setSound(*ball, "Spell 3F Fireball", "Spell Pitch 1");
    ball->soundKeyed = 1;
    // Only a ball aimed at an NPC gets the homing force. For other targets the direction was not
    // scattered either, so it flies straight at targetPoint.
    return keep(c, Poof::startEffect(node(ball, nullptr, smokeNode, impactNode, {}, atNpc ? Forces{homing} : Forces{})));
}

} // namespace spelleffectskyfire

// Variant 3 returns null without a live target, as do unknown variants. Variant 5 first places a
// world effect at targetPoint, then starts a carrier at the same point to hold the fizzle sound.
PoofEmitter* meteorite(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2: {
        PoofParticleDesc* sound = spelleffectskyfire::carrier(particle(b.source), 15);
        setSound(*sound, "Spell 6E Meteorite", "Spell Windup 1");
        sound->soundUnattached = 1;
        flourishWith(c, SpellEffectContext::Earth, 6, 12, 1, true);
        return keep(c, Poof::startEffect(node(sound)));
    }
    case 3: return spelleffectskyfire::meteor(b, c);
    case 5: {
        float words[12] = {0, 40.0f, 0, 0, -1.0f, 60.0f, -1, -1, -1, -1, -1, -1};
        createWorldEffectAtPoint(6, 0, b.targetPoint, words);
        PoofParticleDesc* fizzle = spelleffectskyfire::carrier(particle(b.source), 80);
        fizzle->keepItem = 1;
        fizzle->origin = b.targetPoint;
        fizzle->setScale(0.5f);
        setSound(*fizzle, "Spell 6E Meteorite", "Spell Fizzle 1");
        return keep(c, Poof::startEffect(node(fizzle)));
    }
    case 6: return spelleffectskyfire::bubbles(b, c);
    default: return nullptr;
    }
}

// Starts two separate graphs: the opening overlay, and a delay that leads to the lasting vision
// with its tint. Only the emitter of the opening is kept and returned.
PoofEmitter* wizardEye(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* filter = use(force(CamFilterTranslucencyRamp));

    PoofParticleDesc* close = particle();
    close->essential = 1;
    close->lifetime = 2;
    overlayOf(*close, 5, 1876, {0, 7, 7, 1, 1, 0}, PoofRgb{255, 255, 255});
    setSound(*close, "Spell 4A Wizard Eye", "Spell Fizzle 1");
    close->soundUnattached = 1;

    PoofParticleDesc* tint = particle(b.source);
    tint->essential = 1;
    tint->lifetime = Forever;
    overlayOf(*tint, 3, 7359, {0, 7, 0, 12, 2, 0}, PoofRgb{0, 84, 141}, false);
    PoofEmitterDesc* tintNode = node(tint, nullptr, nullptr, node(close));

    PoofParticleDesc* vision = particle(b.source);
    vision->essential = 1;
    // The vision carries the id given in p[0]. It and the tint live Forever, so no time limit set
    // here ends them; the closing overlay is chained to the tint and comes after it.
    vision->effectId = b.p[0];
    vision->lifetime = Forever;
    overlayOf(*vision, 4, 6856, {0, 7, 0, 15, 2, 0}, PoofRgb{0, 0, 0}, false);
    vision->overlayOption = 0;
    setSound(*vision, "Spell 4A Wizard Eye", "Spell FX 1");
    vision->soundUnattached = 1;
    vision->soundKeyed = 1;
    PoofEmitterDesc* visionNode = node(vision, nullptr, nullptr, nullptr, {}, {}, {}, {}, Attached{tintNode});

    // The delay of 10 matches the opening ramp, which still stands at 255 at that moment, so the
    // vision comes in before the opening begins to fade.
    PoofParticleDesc* delay = spelleffectskyfire::carrier(particle(), 10);
    delay->essential = 1;
    delay->origin = b.sourcePoint;

    PoofParticleDesc* opening = particle();
    opening->essential = 1;
    opening->lifetime = 60;
    opening->origin = b.sourcePoint;
    overlayOf(*opening, 5, 1876, {0, 7, 0, 15, 1, 0}, PoofRgb{255, 255, 255});
    opening->overlayOption = 0;
    // Holds 255 until 10, then falls to 0 at 40. The overlay lives until 60, so its last 20 are
    // spent at 0.
    opening->camFilterTranslucencyRamp.add(0, 255);
    opening->camFilterTranslucencyRamp.add(10, 255);
    opening->camFilterTranslucencyRamp.add(40, 0);
    setSound(*opening, "Spell 4A Wizard Eye", "Spell Pitch 1");
    opening->soundUnattached = 1;
    PoofEmitter* main = Poof::startEffect(node(opening, nullptr, nullptr, nullptr, {}, Forces{filter}));
    Poof::startEffect(node(delay, nullptr, nullptr, visionNode));
    return keep(c, main);
}

PoofEmitter* fireball(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    // -1 asks for the default bone, the right hand; other values are used as the bone index
    // itself.
    const std::int32_t bone = b.p[0] == -1 ? PoofSpellSounds::boneNamed("RIGHT_HAND") : b.p[0];
    // The flight is chosen before the source is checked, because it can start from sourcePoint
    // without a live source. The windup below reads the source and cannot.
    if (variant == 3)
        return spelleffectskyfire::fireballFlight(b, c, bone);
    if (variant != 2 || !live(b.source))
        return nullptr;
    // A source of type 0 gets the flourish alone. The null result does not mean that nothing was
    // started.
    if (b.source.get()->type() == 0) {
        flourishWith(c, SpellEffectContext::Fire, 3, 11, 2, false);
        return nullptr;
    }
    PoofParticleDesc* flames = particle();
    flames->lifetime = 15;
    flames->lifetimeJitter = 3;
    flames->setScale(2);
    flames->scaleJitter = 0.4f;
    flames->boxExtent = Vector3(5, 5, 5);
    flames->speedJitter = 1.0f;
    flames->setType(4257);

    PoofParticleDesc* hand = spelleffectskyfire::carrier(particle(b.source), 10);
    hand->setScale(0.5f);
    hand->attachItem = b.source;
    hand->attachMesh = spelleffectskyfire::HandFireMesh;
    hand->attachBone = bone;
    hand->trailBurst = 1;

    PoofParticleDesc* sound = spelleffectskyfire::carrier(particle(b.source), 10);
    sound->origin = b.sourcePoint;
    setSound(*sound, "Spell 3F Fireball", "Spell Windup 1");
    // The sound carrier is the root and its emitter is returned; the hand carrier hangs below it
    // and drops the flames as its trail.
    return keep(c, Poof::startEffect(node(sound, node(hand, nullptr, node(flames)))));
}

// Variants 3 and 7 differ in the sound, and only variant 3 adds the casting flourish. The particle
// lives for 1 and has no type set, as it only delivers the sound.
PoofEmitter* fog(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant != 3 && variant != 7)
        return nullptr;
    PoofParticleDesc* sound = particle(b.source);
    sound->lifetime = 1;
    sound->origin = b.sourcePoint;
    setSound(*sound, "Spell 3W Fog", variant == 3 ? "Spell Pitch 1" : "Spell Fizzle 1");
    sound->soundUnattached = 1;
    if (variant == 3)
        flourishWith(c, SpellEffectContext::Water, 3, 14, 2, true);
    return keep(c, Poof::startEffect(node(sound)));
}

} // namespace spelleffects

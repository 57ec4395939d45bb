// Spell effects 29 (Time Stop), 30 (Teleport), 31 (Summon Daemon) and 32 (Frost Storm).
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
using poofitems::shown;

namespace spelleffects {

namespace spelleffecttimesummon {

// Builds the particle graphs for four spells and starts them through Poof::startEffect. greatSpell
// picks the spell by effect number, and the spell's function picks a graph by variant. Graphs are
// put together from the leaves back, since a node takes its child nodes as arguments. The
// parameter block supplies items, points and numbers. The context receives the flourish settings
// from casting variants and, through keep, the main emitter that is also returned. An unhandled
// effect or variant gives null and starts nothing.
void flourishOf(SpellEffectContext& c, SpellEffectContext::Element element, int size, int trail, int shock)
{
    castingFlourish(c, element, size, true, true);
    // Set after castingFlourish, so these values stand whatever that call leaves in the same
    // fields. The 14 ticks are the same for each caller; only trail and shock vary.
    c.flourishTicks = 14;
    c.flourishTrail = trail;
    c.flourishShock = shock;
}

// Returns the bare carrier rather than a node, so the caller decides where in a graph the sound
// sits and therefore when it is heard.
PoofParticleDesc* soundCarrier(const ItemHandle& item, int lifetime, const Vector3& at, const char* sound,
                               const char* category)
{
    PoofParticleDesc* p = carrier(item, lifetime, at);
    unattachedSound(*p, sound, category);
    return p;
}

// A straight flight from one point to another: the unit direction times the speed, and the whole
// ticks it takes. Points that meet give no movement and a lifetime of 0.
struct Flight {
    Vector3 velocity;
    int lifetime = 0;
};

// The tick count is cut to a whole number, so a flight can end up to one tick's travel short: 100
// units at speed 30 gives 3 ticks and covers 90. A distance shorter than the speed gives a
// lifetime of 0 with a velocity that is not zero.
Flight flightBetween(const Vector3& from, const Vector3& to, float speed)
{
    const Vector3 d = to - from;
    const float length = d.length();
    // Guards both divisions below. Written as a negated "greater than" so that a NaN length or
    // speed also ends here, which a plain "<= 0" test would let through.
    if (!(length > 0.0f) || !(speed > 0.0f))
        return {};
    return {d * (speed / length), trunc(length / speed)};
}

PoofEmitter* timeStop(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    // The sound hangs behind a 5 tick delay particle, in the slot for what follows its parent's
    // end, so it starts late while the flourish settings are left at once. The delay already
    // stands at the source point, so the sound adds no offset of its own.
    if (variant == 2) {
        PoofParticleDesc* sound = soundCarrier(b.source, 1, Vector3(), "Spell 4E Time Stop", "Spell Pitch 1");
        PoofParticleDesc* delay = particle(b.source);
        delay->lifetime = 5;
        delay->origin = b.sourcePoint;
        flourishOf(c, SpellEffectContext::Earth, 4, 2, 0);
        return keep(c, Poof::startEffect(node(delay, nullptr, nullptr, node(sound))));
    }
    // The fizzle sounds at once, without a delay, and leaves the flourish settings untouched.
    if (variant == 7)
        return keep(c, Poof::startEffect(node(
                           soundCarrier(b.source, 1, b.sourcePoint, "Spell 4E Time Stop", "Spell Fizzle 1"))));
    return nullptr;
}

PoofEmitterDesc* teleportGlow()
{
    PoofParticleDesc* glow = particle();
    glow->lifetime = 3;
    glow->setScale(2);
    glow->setType(4568);
    setLight(*glow, 181, 255, 255, 500);
    glow->lightFlag4 = 1;
    return node(glow);
}

// The point is given in world coordinates, so relativeToParent is cleared; otherwise the place of
// the fading item's driver would be added to it. The glow starts together with the flare and
// lights it for its first 3 ticks.
PoofEmitterDesc* teleportFlare(const Vector3& at, const char* category)
{
    PoofParticleDesc* flare = particle();
    flare->lifetime = 30;
    flare->relativeToParent = 0;
    flare->origin = at;
    flare->scale = Vector3(3, 3, 1);
    flare->setType(4426);
    unattachedSound(*flare, "Spell 7A Teleport", category);
    return node(flare, teleportGlow());
}

// Translucency runs from 1 (solid) to 255 (invisible), so 1 to 255 hides the item and 255 to 1
// brings it back. The keys sit on the particle and the ramp force only applies them, which lets
// both fades of a passage share one force. The driver keeps its default of leaving the item in the
// world at its end.
PoofEmitterDesc* teleportFade(const ItemHandle& item, std::uint8_t from, std::uint8_t to, PoofForceRef* ramp,
                              PoofEmitterDesc* flare)
{
    PoofParticleDesc* fade = stillDriver(item, 2, Vector3());
    fade->itemTranslucencyRamp.add(0, from);
    fade->itemTranslucencyRamp.add(2, to);
    return node(fade, flare, nullptr, nullptr, {}, Forces{ramp});
}

// The caster fades out as the bolt is born, sparkles trail the bolt, and the caster fades in when
// the bolt's lifetime is over. The flight time is therefore what separates the two fades.
PoofEmitter* teleportPassage(SpellEffectParameters& b, SpellEffectContext& c)
{
    // Lifts both ends by half the caster's model height so the effect runs at mid body. The 50
    // stays when the caster is not shown or has no known height.
    float lift = 50.0f;
    if (shown(b.source))
        if (auto h = PoofWorld::get().modelHeight(b.source.get()))
            lift = *h * 0.5f;
    const Vector3 from = b.sourcePoint + Vector3(0, 0, lift);
    const Vector3 to = b.targetPoint + Vector3(0, 0, lift);
    PoofForceRef* fadeRamp = use(force(ItemTranslucencyRamp));

    PoofEmitterDesc* reappear = teleportFade(b.source, 255, 1, fadeRamp, teleportFlare(to, "Spell Strike 1"));
    PoofParticleDesc* sparkle = particle();
    sparkle->lifetime = 7;
    sparkle->lifetimeJitter = 2;
    sparkle->setScale(7);
    sparkle->scaleJitter = 0.2f;
    sparkle->boxExtent = Vector3(15, 15, 15);
    sparkle->speedJitter = 1.0f;
    sparkle->setType(4383);
    PoofEmitterDesc* disappear = teleportFade(b.source, 1, 255, fadeRamp, teleportFlare(from, "Spell Pitch 1"));

    // A first parameter of 5 gives 21.3 units a tick, so a path of 100 units takes 4 ticks; 0 or
    // below falls back to 20 units a tick.
    const float speed = b.p[0] > 0 ? static_cast<float>(b.p[0]) * 4.26f : 20.0f;
    const Flight flight = flightBetween(from, to, speed);
    PoofParticleDesc* bolt = particle();
    bolt->essential = 1;
    // Rounding can stop the bolt short of the target, but the arrival flare still stands exactly
    // there because it carries the target point itself.
    bolt->lifetime = flight.lifetime;
    bolt->origin = from;
    bolt->velocity = flight.velocity;
    bolt->trailBurst = 2;
    bolt->trailInterpolate = 1;
    bolt->setType(Carrier);
    setLight(*bolt, 181, 255, 255, 500);
    setSound(*bolt, "Spell 7A Teleport", "Spell FX 1");
    return keep(c, Poof::startEffect(node(bolt, disappear, node(sparkle), reappear)));
}

PoofEmitter* teleport(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2:
        flourishOf(c, SpellEffectContext::Air, 7, 1, 0);
        return keep(c, Poof::startEffect(node(
                           soundCarrier(b.source, 20, b.sourcePoint, "Spell 7A Teleport", "Spell Windup 1"))));
    case 3: return teleportPassage(b, c);
    // A bare carrier with no item, sound or model: it only gives the caller a main emitter that
    // lasts 15 ticks.
    case 5: return keep(c, Poof::startEffect(node(carrier(ItemHandle(), 15, b.sourcePoint))));
    default: return nullptr;
    }
}

// Starts three separate graphs at the target point. Only the short marker is kept and returned, so
// the emitter the caller holds lasts 15 ticks while the column stands for 90.
PoofEmitter* daemonColumn(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* lightRamp = use(force(LightColorRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* friction = use(force(Friction, 0.05f));
    const Vector3 raised = b.targetPoint + Vector3(0, 0, 30);
    const PoofRgb dark{0, 0, 0};
    const PoofRgb fire{241, 166, 27};

    PoofParticleDesc* smoke = particle();
    smoke->lifetime = 8;
    smoke->lifetimeJitter = 3;
    smoke->setScale(7);
    smoke->scaleJitter = 0.2f;
    smoke->startShape = 3;
    smoke->radiusMin = 0;
    smoke->radiusMax = 100;
    smoke->velocity = Vector3(0, 0, 10);
    smoke->setType(4257);

    PoofParticleDesc* column = particle(b.source);
    column->lifetime = 90;
    column->origin = raised;
    column->setScale(2);
    column->setType(3672);
    // Starts invisible, matching the ramp's first key, so the column does not show solid before
    // the ramp takes hold.
    column->transparency = 255;
    // Only the first entry names std::pair; the others take the type deduced from it, so it must
    // stay spelled out. The column fades in by tick 15, stands solid to tick 75 and is gone at 90,
    // its lifetime.
    for (auto [tick, value] : {std::pair{0, 255}, {15, 1}, {75, 1}, {90, 255}})
        column->itemTranslucencyRamp.add(tick, static_cast<std::uint8_t>(value));
    setLight(*column, 0, 0, 0, 800);
    // The light uses the same ticks as the translucency keys, so glow and column rise and fade
    // together. Change both sets, and the lifetime, as one.
    column->lightColorRamp.add(0, dark);
    column->lightColorRamp.add(15, fire);
    column->lightColorRamp.add(75, fire);
    column->lightColorRamp.add(90, dark);

    PoofParticleDesc* ember = particle();
    ember->lifetime = 8;
    ember->lifetimeJitter = 3;
    ember->setScale(7);
    ember->scaleJitter = 0.2f;
    ember->startShape = 2;
    ember->angleMin = 85;
    ember->angleMax = 95;
    ember->radiusMin = 1;
    ember->radiusMax = 1;
    ember->speed = 10;
    ember->speedJitter = 5;
    ember->setType(4257);

    PoofParticleDesc* burst = particle(b.source);
    burst->lifetime = 10;
    burst->setScale(4);
    burst->setType(4258);
    burst->birthCount = 30;

    PoofParticleDesc* flash = particle(b.source);
    flash->lifetime = 2;
    flash->origin = raised;
    flash->setScale(3);
    flash->setType(5027);
    setLight(*flash, 241, 166, 27, 800);
    flash->lightFlag4 = 1;

    PoofEmitter* marker = keep(c, Poof::startEffect(node(carrier(b.source, 15, b.targetPoint))));
    Poof::startEffect(node(column, nullptr, node(smoke), nullptr, {}, Forces{lightRamp, fade}));
    Poof::startEffect(node(
        flash, node(burst, node(ember, nullptr, nullptr, nullptr, {}, Forces{friction}))));
    const float words[12] = {0, 90.0f, 0, 0, -1.0f, 90.0f, -1, -1, -1, -1, -1, -1};
    createWorldEffectAtPoint(6, 0, b.targetPoint, words);
    return marker;
}

// The daemon fades in over 30 ticks while its colour turns green by tick 15, and the aura on its
// head starts with that. The aura lasts until something outside this graph ends it; only then does
// the head glow fade out and the colour return to plain over 15 ticks.
PoofEmitter* daemonArrival(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tint = use(force(ItemColorRamp));
    PoofForce* snap = force(SnapToSkelnode);
    // The force acts on the item and bone stored in it, so it belongs to this daemon alone and
    // cannot be shared between targets.
    snap->item = b.target;
    snap->boneNumber = PoofSpellSounds::boneNamed("TORSO");
    PoofForceRef* toTorso = use(snap);
    PoofForceRef* twister = use(healTwister());
    const Vector3 green(1.5f, 3, 1);
    const Vector3 plain(1, 1, 1);

    PoofParticleDesc* tintBack = stillDriver(b.target, 15, b.targetPoint);
    tintBack->itemColorRamp.add(0, green);
    tintBack->itemColorRamp.add(15, plain);

    PoofParticleDesc* swirl = particle();
    swirl->lifetime = 15;
    swirl->setScale(7);
    swirl->scaleJitter = 0.2f;
    swirl->startShape = 3;
    swirl->radiusMin = 10;
    swirl->radiusMax = 10;
    swirl->speedJitter = 5;
    swirl->setType(4319);

    PoofParticleDesc* headFade = carrier(ItemHandle(), 10);
    headFade->setScale(0.5f);
    headFade->itemTranslucencyRamp.add(0, 1);
    headFade->itemTranslucencyRamp.add(10, 255);
    hangOn(*headFade, b.target, 2663, "HEAD");

    PoofParticleDesc* aura = carrier(ItemHandle(), Forever);
    // An id of 0 or below leaves the aura to the id the particle system gives it.
    aura->effectId = b.p[0] > 0 ? b.p[0] : 0;
    aura->setScale(0.5f);
    aura->trailBurst = 2;
    // One tick on and four off gives a burst of two swirls every 5 ticks.
    aura->trailOnTicks = 1;
    aura->trailOffTicks = 4;
    aura->itemTranslucencyRamp.add(0, 255);
    aura->itemTranslucencyRamp.add(10, 1);
    hangOn(*aura, b.target, 2779, "HEAD");

    // Takes over where the aura stops: the glow goes from solid to invisible in 10 ticks, the
    // reverse of the aura's own fade in. The tint driver starts at the same green the arrival
    // ended on, so the colour does not jump.
    PoofEmitterDesc* headFadeNode =
        node(headFade, node(tintBack, nullptr, nullptr, nullptr, {}, Forces{tint}), nullptr, nullptr, {},
             Forces{fade, toTorso});
    PoofEmitterDesc* auraNode = node(aura, nullptr, node(swirl, nullptr, nullptr, nullptr, {}, Forces{twister}),
                                     headFadeNode, {}, Forces{fade}, {}, Forces{twister});

    PoofParticleDesc* arrival = stillDriver(b.target, 30, Vector3());
    arrival->transparency = 255;
    arrival->itemTranslucencyRamp.add(0, 255);
    arrival->itemTranslucencyRamp.add(30, 0);
    arrival->itemColorRamp.add(0, plain);
    arrival->itemColorRamp.add(15, green);
    return keep(c, Poof::startEffect(node(arrival, auraNode, nullptr, nullptr, {}, Forces{tint, fade})));
}

PoofEmitter* summonDaemon(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    case 2:
        flourishOf(c, SpellEffectContext::Fire, 7, 1, 20);
        return keep(c, Poof::startEffect(node(soundCarrier(b.source, 15, b.sourcePoint, "Spell 7F Summon Daemon",
                                                           "Spell Pitch 1"))));
    case 3: return daemonColumn(b, c);
    case 5: return daemonArrival(b, c);
    default: return nullptr;
    }
}

// A null category makes the flash silent. The birth node starts together with the flash, not after
// it.
PoofEmitterDesc* frostFlash(const char* category, PoofEmitterDesc* birth = nullptr)
{
    PoofParticleDesc* flash = particle();
    flash->lifetime = 3;
    flash->setScale(3);
    setLight(*flash, 255, 255, 255, 1000);
    flash->lightFlag4 = 1;
    flash->setType(5029);
    if (category)
        unattachedSound(*flash, "Spell 7W Frost Storm", category);
    return node(flash, birth);
}

// The launch point: in front of a shown NPC caster at seven tenths of its height, else the point.
Vector3 launchPoint(const SpellEffectParameters& b)
{
    Vector3 at = b.sourcePoint;
    // The shown test must come first, since the item is dereferenced right after it.
    if (!shown(b.source) || b.source.get()->type() >= 512)
        return at;
    const std::optional<float> yaw = sourceNpcYaw(b);
    if (!yaw)
        return at;
    const auto [radius, height] = shownSize(b.source, 0.0f, 0.0f);
    // At yaw 0 the offset points along +y, and a quarter turn points it along -x. With radius 20,
    // height 85 and yaw 0 the point moves 30 along y and 59 up (59.5 cut to whole units). The
    // extra 10 keeps it clear of the model.
    at.x -= static_cast<float>(trunc(std::sin(*yaw) * (radius + 10.0f)));
    at.y += static_cast<float>(trunc(std::cos(*yaw) * (radius + 10.0f)));
    at.z += static_cast<float>(trunc(0.7f * height));
    return at;
}

// Runs as a chain: a short launch, a ball drawn up to the storm point, a flash, the storm of hail,
// then a dying phase in which the hail thins out. The nodes are built in the opposite order.
PoofEmitter* frostStorm(SpellEffectParameters& b, SpellEffectContext& c)
{
    // Only -1 selects a default here; a damage of 0 is taken as given.
    const float damage = b.p[0] == -1 ? 20.0f : static_cast<float>(b.p[0]);
    const int duration = b.p[1] == -1 ? 200 : b.p[1];
    // The offset pays back the hail's drift: falling 400 at 80 a tick takes 5 ticks, in which it
    // moves -100 along x, so it comes down centred on the source point.
    const Vector3 stormPoint = b.sourcePoint + Vector3(100, 0, 400);

    PoofForceRef* friction = use(force(Friction, 0.05f));
    PoofForceRef* attract = use(attractAt(stormPoint, 1200, -1, 0.2f, 30));
    PoofForceRef* pointing = use(force(PointInDirection));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* incept = use(force(InceptMeanRamp));
    PoofForce* hurt = force(Damage, damage);
    hurt->radius = 50;
    // The damage force carries the caster's item along with its amount and radius.
    hurt->item = b.source;
    hurt->damageBits = 2;
    PoofForceRef* damageRef = use(hurt);

    PoofParticleDesc* impact = particle();
    impact->lifetime = 3;
    impact->setType(4307);
    setLight(*impact, 181, 255, 255, 70);
    impact->itemTranslucencyRamp.add(0, 1);
    impact->itemTranslucencyRamp.add(3, 255);
    impact->itemScaleRamp.add(0, Vector3(1, 1, 1));
    impact->itemScaleRamp.add(3, Vector3(20, 20, 20));
    // Hangs behind each hailstone, so the damage is dealt where and when that stone ends, not
    // while it falls.
    PoofEmitterDesc* impactNode = node(impact, nullptr, nullptr, nullptr, Forces{damageRef}, Forces{fade, grow});

    PoofParticleDesc* hail = particle();
    hail->essential = 1;
    hail->lifetime = 100;
    hail->scale = Vector3(1, 1.5f, 1);
    hail->boxExtent = Vector3(300, 300, 0);
    hail->velocity = Vector3(-20, 0, -80);
    hail->setType(5703);
    hail->slides = 1;
    hail->itemTag = 60003;
    // Shared by the storm and its dying phase, so a change to the hail alters both.
    PoofEmitterDesc* hailNode = node(hail, nullptr, nullptr, impactNode, Forces{pointing});

    PoofParticleDesc* dying = carrier(ItemHandle(), 40);
    dying->essential = 1;
    // Starts at the 3 the storm's ramp ended on and falls to 1 by tick 20, so the rate of hail
    // does not jump between the phases.
    dying->trailBurst = 3;
    dying->inceptMeanRamp.add(0, 3);
    dying->inceptMeanRamp.add(20, 1);
    unattachedSound(*dying, "Spell 7W Frost Storm", "Spell Fizzle 1");
    PoofEmitterDesc* dyingNode = node(dying, frostFlash(nullptr), hailNode, nullptr, {}, Forces{incept});

    // The 45 is the time already spent: 5 ticks of launch and 40 of the ball. With the default
    // duration of 200 the storm lasts 155 and ends at tick 200, together with the root carrier.
    // Changing either lifetime means changing this number.
    PoofParticleDesc* storm = carrier(ItemHandle(), duration - 45, stormPoint);
    storm->essential = 1;
    storm->relativeToParent = 0;
    storm->trailBurst = 1;
    storm->inceptMeanRamp.add(0, 1);
    storm->inceptMeanRamp.add(20, 3);
    unattachedSound(*storm, "Spell 7W Frost Storm", "Spell FX 1");
    storm->soundKeyed = 1;
    PoofEmitterDesc* stormNode = node(storm, nullptr, hailNode, dyingNode, {}, Forces{incept});

    // The storm is the flash's birth child, so it begins at the moment the ball bursts.
    PoofEmitterDesc* stormFlash = frostFlash("Spell Strike 1", stormNode);

    PoofParticleDesc* ball = particle();
    ball->essential = 1;
    ball->lifetime = 40;
    ball->setScale(1.5f);
    ball->transparency = 30;
    ball->setType(4917);
    setLight(*ball, 255, 255, 255, 800);
    unattachedSound(*ball, "Spell 7W Frost Storm", "Spell Pitch 1");
    PoofEmitterDesc* ballNode = node(ball, nullptr, nullptr, stormFlash, {}, Forces{attract, friction});

    PoofParticleDesc* spray = particle();
    spray->lifetime = 8;
    spray->lifetimeJitter = 3;
    spray->setScale(1);
    spray->scaleJitter = 0.5f;
    spray->startShape = 2;
    spray->angleMin = 0;
    spray->angleMax = 90;
    spray->radiusMin = 1;
    spray->radiusMax = 1;
    spray->speed = 10;
    spray->speedJitter = 5;
    spray->setType(4269);

    PoofParticleDesc* hand = carrier(ItemHandle(), 11);
    hand->setScale(3);
    // The pause of 100 ticks outlasts the hand's 11, so it throws a single burst of 30 sprays.
    hand->trailBurst = 30;
    hand->trailOnTicks = 1;
    hand->trailOffTicks = 100;
    PoofEmitterDesc* handNode =
        node(hand, ballNode, node(spray, nullptr, nullptr, nullptr, {}, Forces{friction}));

    PoofParticleDesc* launch = carrier(ItemHandle(), 5, launchPoint(b));
    // launchPoint gives a world position, while the parent carrier already stands at the source
    // point; adding the two would misplace the launch.
    launch->relativeToParent = 0;
    PoofEmitterDesc* launchNode = node(launch, nullptr, nullptr, handNode);

    flourishOf(c, SpellEffectContext::Water, 7, 1, 10);
    return keep(c, Poof::startEffect(node(carrier(ItemHandle(), duration, b.sourcePoint), launchNode)));
}

} // namespace spelleffecttimesummon

PoofEmitter* greatSpell(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (effect) {
    case 29: return spelleffecttimesummon::timeStop(variant, b, c);
    case 30: return spelleffecttimesummon::teleport(variant, b, c);
    case 31: return spelleffecttimesummon::summonDaemon(variant, b, c);
    // Takes no variant: any variant of effect 32 starts the whole storm.
    case 32: return spelleffecttimesummon::frostStorm(b, c);
    default: return nullptr;
    }
}

} // namespace spelleffects

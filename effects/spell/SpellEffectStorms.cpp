// Spell effects 33 (Earthquake), 34 (Lightning Storm), 35 (Inferno) and 36 (Acid Rain).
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

namespace spelleffectstorms {

// Builds the particle graphs of four storm spells, picked first by effect number in stormSpell and
// then by variant in the function for that spell. Larger effects are split into several graphs
// started side by side; only the emitter of the main one goes through keep() and back to the
// caller. Waiting is done with invisible carriers whose lifetime is the delay and whose follow-up
// node is the delayed part. Ramps live in the particle descriptors and need the matching force on
// the node, which is why one force reference can serve several particles.
const Quaternion jitter6(6.0f, 6.0f, 6.0f, 6.0f);

// The ticks and the shock are written after castingFlourish, so these values stand whatever that
// call leaves in the context.
void flourishOf(SpellEffectContext& c, SpellEffectContext::Element element, int ticks, int shock)
{
    castingFlourish(c, element, 8, true, true);
    c.flourishTicks = ticks;
    c.flourishShock = shock;
}

// The point raised by six tenths of the target's height when the target is a shown NPC.
Vector3 npcChest(const Vector3& at, const ItemHandle& target)
{
    // shown() is tested before the type is read through the handle.
    return shown(target) && target.get()->type() < 512 ? liftedBy(at, target, 0.6f) : at;
}

// The unit direction from one point to another scaled to the speed; none where the points meet.
Vector3 towards(const Vector3& from, const Vector3& to, float speed)
{
    // From (0, 0, 0) to (0, 300, 400) at speed 30 the length is 500 and the factor 0.06, which
    // gives (0, 18, 24). The length test keeps equal points out of the division.
    const Vector3 d = to - from;
    const float length = d.length();
    return length > 0.0f ? d * (speed / length) : Vector3();
}

// Fills the frame table from its start and sets the count to match. The list must fit into
// frameTypes, as the loop does not check; the longest list used here has nine entries.
void randomFrames(PoofParticleDesc& p, std::initializer_list<std::uint16_t> types)
{
    p.frameCount = static_cast<std::int32_t>(types.size());
    std::size_t i = 0;
    for (std::uint16_t t : types)
        p.frameTypes[i++] = t;
    p.randomFrame = 1;
}

PoofEmitter* earthquake(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 5) {
        // An invisible particle that lives for 1: this variant shows nothing but still returns an
        // emitter.
        PoofParticleDesc* one = particle();
        one->lifetime = 1;
        one->origin = b.sourcePoint;
        return keep(c, Poof::startEffect(node(one)));
    }
    if (variant != 2)
        return nullptr;
    // The quake is a chain: a shake of 15 with the camera shock, then a rumble of 150, then a
    // closing sound. It is written in reverse because node() needs the later links first.
    PoofForceRef* shock = use(force(CameraShock));
    PoofParticleDesc* closing = particle(b.source);
    closing->lifetime = 1;
    unattachedSound(*closing, "Spell 8E Earthquake", "Spell Fizzle 1");
    PoofParticleDesc* rumble = particle(b.source);
    rumble->lifetime = 150;
    unattachedSound(*rumble, "Spell 8E Earthquake", "Spell FX 1");
    rumble->soundKeyed = 1;
    PoofParticleDesc* shake = particle(b.source);
    shake->lifetime = 15;
    shake->origin = b.sourcePoint;
    shake->shockAmplitude1 = 5.0f;
    shake->shockAmplitude2 = 10.0f;
    shake->shockSteps = 80;
    unattachedSound(*shake, "Spell 8E Earthquake", "Spell Pitch 1");
    flourishOf(c, SpellEffectContext::Earth, 16, 0);
    return keep(c, Poof::startEffect(node(shake, nullptr, nullptr, node(rumble, nullptr, nullptr, node(closing)),
                                          Forces{shock})));
}

// The storm centre: 30 units back from the target toward the caster, lifted as far as the way up
// allows (to 300), or lowered by 30 where it is blocked at once.
Vector3 stormCentre(const SpellEffectParameters& b)
{
    // If caster and target point coincide, towards() gives a zero vector and the centre starts at
    // targetPoint itself.
    Vector3 centre = b.targetPoint - towards(b.sourcePoint, b.targetPoint, 30.0f);
    const float reached = PoofWorld::get().traceMovement(centre, centre + Vector3(0, 0, 300)).z;
    // The clearance is cut to whole units. A free way gives 300 and the centre goes all the way
    // up; 200 lifts it by 170, leaving 30 below the obstacle; 20 is too little, so it drops by 30.
    const int h = trunc(reached - centre.z);
    if (h == 300)
        centre.z = reached;
    else if (h > 30)
        centre.z = reached - 30.0f;
    else
        centre.z -= 30.0f;
    return centre;
}

PoofEmitter* lightningCloud(SpellEffectParameters& b, SpellEffectContext& c)
{
    // The lifetime of the whole cloud; the other times derive from it. With d = 300 the core and
    // layers live 300, the churn and glow 285 and the bolt sources 270. It must be greater than
    // 30, or the bolt sources have no life left and the fade keys at 15 and d - 15 are out of
    // order.
    const int d = b.p[0];
    const Vector3 centre = stormCentre(b);
    PoofForce* twist = force(Twister, 5.0f);
    // The twister turns around the storm centre, the same point at which the churn carrier
    // releases its puffs.
    twist->position = centre;
    twist->radius = 200;
    twist->innerRadius = 4;
    twist->vector = Vector3(1, 1, 10);
    twist->paramsA = Vector3(0, 0, 20);
    PoofForceRef* twister = use(twist);
    PoofForceRef* flicker = use(force(LightRangeFlicker, 100.0f));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* scaleJitter = use(force(RandomScale, 0.2f));

    PoofParticleDesc* puff = particle();
    puff->lifetime = 30;
    puff->lifetimeJitter = 10;
    puff->setScale(9);
    puff->scaleJitter = 0.2f;
    puff->startShape = 2;
    puff->radiusMin = 5;
    puff->radiusMax = 10;
    puff->speedJitter = 5;
    puff->setType(4383);
    PoofParticleDesc* churn = carrier(b.source, d - 15, centre);
    churn->trailOnTicks = 1;
    churn->trailOffTicks = 3;
    PoofEmitterDesc* churnNode = node(churn, nullptr, node(puff, nullptr, nullptr, nullptr, {}, Forces{twister}));
    // The churn waits for 5 and then lasts d - 15, so it stops releasing puffs at about d - 10,
    // before the cloud is gone.
    PoofEmitterDesc* churnDelay = node(carrier(ItemHandle(), 5), nullptr, nullptr, churnNode);

    PoofParticleDesc* bolt = particle();
    bolt->lifetime = 3;
    // The origin is the storm centre as a world position, so it must not be added to the position
    // of the bolt source, which has no origin of its own.
    bolt->relativeToParent = 0;
    bolt->origin = centre;
    bolt->rotates = 1;
    bolt->orientationJitter = jitter6;
    randomFrames(*bolt, {4642, 4643});
    setLight(*bolt, 181, 255, 255, 500);
    setSound(*bolt, "Spell 8A Lightning Storm", "Spell Strike 2");
    bolt->soundKeyed = 1;
    PoofEmitterDesc* boltNode = node(bolt);
    // Makes a source that releases the shared bolt node for one tick and then pauses for the given
    // number.
    auto boltSource = [&](int off) {
        PoofParticleDesc* source = particle(b.source);
        source->lifetime = d - 30;
        source->trailOnTicks = 1;
        source->trailOffTicks = off;
        return node(source, nullptr, boltNode);
    };
    // The two sources have cycles of 1 + 7 = 8 and 1 + 9 = 10 ticks, which coincide only every 40,
    // so the bolts do not fall in an even beat. A wait of 15 plus a life of d - 30 ends at d - 15,
    // just when the cloud starts to fade out.
    PoofEmitterDesc* firstWait = node(carrier(ItemHandle(), 15), nullptr, nullptr, boltSource(7));
    PoofEmitterDesc* boltTimer = node(carrier(ItemHandle(), 15), firstWait, nullptr, boltSource(9));

    PoofParticleDesc* thunder = particle();
    thunder->lifetime = 3;
    thunder->scale = Vector3(1.5f, 1, 1.5f);
    setLight(*thunder, 255, 255, 255, 600);
    thunder->lightFlag4 = 1;
    thunder->setType(5029);
    unattachedSound(*thunder, "Spell Thunder Near", thunderCategory());

    // Fades in over the first 15 and out over the last 15, with 255 as the invisible end. For d =
    // 300 the keys are 0, 15, 285 and 300. The particle must live for d and carry the fade force,
    // as the core and the layers do.
    auto fadeInOut = [d](PoofParticleDesc& p) {
        p.transparency = 255;
        p.itemTranslucencyRamp.add(0, 255);
        p.itemTranslucencyRamp.add(15, 1);
        p.itemTranslucencyRamp.add(d - 15, 1);
        p.itemTranslucencyRamp.add(d, 255);
    };
    struct Layer {
        float scale, angle;
        std::uint16_t type;
    };
    // From the outermost layer inward the scale falls from 1.6 to 1.0 while the spin angle rises
    // from 0.05 to 0.3, so the middle of the cloud turns fastest.
    const Layer layers[4] = {{1.6f, 0.05f, 4400}, {1.4f, 0.1f, 4400}, {1.2f, 0.2f, 4399}, {1.0f, 0.3f, 4398}};

    PoofParticleDesc* glow = particle(b.source);
    glow->lifetime = d - 15;
    glow->setScale(0.7f);
    glow->setType(5029);

    PoofParticleDesc* core = particle(b.source);
    core->essential = 1;
    core->lifetime = d;
    core->origin = centre;
    core->setType(4397);
    fadeInOut(*core);
    setLight(*core, 181, 255, 255, 500);
    setSound(*core, "Spell 8A Lightning Storm", "Spell Pitch 1");
    core->soundKeyed = 1;
    // The core is the graph that is kept, and the closing thunder is chained to it. The graphs
    // started after it are not handed to the caller.
    PoofEmitter* main = keep(c, Poof::startEffect(node(core, nullptr, nullptr, node(thunder), {},
                                                       Forces{flicker, fade}, {}, {},
                                                       Attached{node(glow, nullptr, nullptr, nullptr, {},
                                                                     Forces{scaleJitter})})));
    // Starts the smallest, fastest layer first and the largest last. The layers share the core's
    // fade reference, since their keys are in their own descriptors.
    for (int i = 3; i >= 0; --i) {
        PoofParticleDesc* layer = particle(b.source);
        layer->lifetime = d;
        layer->origin = centre;
        layer->rotates = 1;
        layer->spin = Quaternion::fromAxisAngle(Vector3(0, 0, 1), layers[i].angle);
        layer->setScale(layers[i].scale);
        layer->setType(layers[i].type);
        fadeInOut(*layer);
        Poof::startEffect(node(layer, nullptr, nullptr, nullptr, {}, Forces{fade}));
    }
    PoofParticleDesc* firstFlash = particle();
    firstFlash->lifetime = 1;
    firstFlash->setScale(2.5f);
    setLight(*firstFlash, 255, 255, 255, 600);
    firstFlash->lightFlag4 = 1;
    firstFlash->setType(5029);
    Poof::startEffect(node(firstFlash));
    Poof::startEffect(boltTimer);
    Poof::startEffect(churnDelay);
    flourishOf(c, SpellEffectContext::Air, 8, 20);
    return main;
}

// Draws a bolt from sourcePoint to the target and starts two graphs beside it: the light with the
// delayed thunder, and the hits at the target.
PoofEmitter* lightningStrike(SpellEffectParameters& b, SpellEffectContext& c)
{
    const Vector3 at = npcChest(b.targetPoint, b.target);
    PoofForce* stretch = force(StretchToForce);
    PoofForceRef* stretchRef = use(stretch);
    // The end point is set on the reference that root, fork and segment share, so the three parts
    // of the bolt stretch to the same place.
    stretchRef->position = at;
    PoofForceRef* flicker = use(force(LightRangeFlicker, 0.9f));
    PoofForceRef* shock = use(force(CameraShock));

    PoofParticleDesc* sparks = particle();
    sparks->frameAnimation = 1;
    sparks->orientationFollowsParent = 1;
    sparks->frameCount = 4;
    // Fills types 4587 to 4590. The bound of 4 must match frameCount above.
    for (int i = 0; i < 4; ++i)
        sparks->frameTypes[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(4587 + i);
    PoofParticleDesc* crackle = carrier(ItemHandle(), 1);
    crackle->boxExtent = Vector3(50, 50, 50);
    setLight(*crackle, 206, 203, 222, 400);
    crackle->lightFlag4 = 1;
    PoofParticleDesc* hit = carrier(ItemHandle(), 10, at);
    hit->relativeToParent = 0;
    hit->scale = Vector3(0.5f, 1, 1);
    hit->rotates = 1;
    hit->orientationJitter = jitter6;
    hit->spinJitter = jitter6;
    hit->trailOnTicks = 1;
    hit->trailOffTicks = 2;
    setSound(*hit, "Spell 8A Lightning Storm", "Spell Strike 2");
    hit->soundKeyed = 1;
    // On a live NPC the hit hangs on its torso. Otherwise it stays at the fixed point, which is a
    // world position because relativeToParent is 0.
    if (live(b.target) && b.target.get()->type() < 512)
        hangOn(*hit, b.target, 2944, "TORSO");
    PoofEmitterDesc* hitNode = node(hit, nullptr, node(crackle, nullptr, nullptr, nullptr, Forces{flicker}),
                                    nullptr, {}, Forces{flicker}, {}, {}, Attached{node(sparks)});
    // Holds the hits back for 3 after the bolt starts. The deathCount of 2 asks for two of the
    // follow-up when the timer ends.
    PoofParticleDesc* timer = carrier(b.source, 3);
    timer->deathCount = 2;

    PoofParticleDesc* segment = particle();
    segment->lifetime = 5;
    segment->scale = Vector3(0.5f, 1, 0.5f);
    segment->trailBurst = 2;
    segment->setType(4354);
    PoofParticleDesc* fork = particle();
    fork->lifetime = 5;
    fork->frameAnimation = 1;
    randomFrames(*fork, {4370, 4371, 4372, 4373, 4374, 4375, 4376, 4377, 4378});
    PoofParticleDesc* root = particle();
    root->lifetime = 5;
    root->origin = b.sourcePoint;
    root->frameAnimation = 1;
    randomFrames(*root, {4361, 4362, 4363, 4365, 4366, 4367, 4368});
    // Nested from root to fork to segment. Only the root has an origin, the start of the bolt in
    // the sky; the others take their place from the graph above them.
    PoofEmitterDesc* rootNode =
        node(root, node(fork, node(segment, nullptr, nullptr, nullptr, Forces{stretchRef}), nullptr, nullptr,
                        Forces{stretchRef}),
             nullptr, nullptr, Forces{stretchRef});

    PoofParticleDesc* thunder = carrier(ItemHandle(), 1, b.sourcePoint);
    unattachedSound(*thunder, "Spell Thunder Near", thunderCategory());
    // The light lasts 5 and this wait another 5, so the thunder is heard about 10 after the
    // strike.
    PoofEmitterDesc* thunderDelay = node(carrier(ItemHandle(), 5), nullptr, nullptr, node(thunder));
    // Lights the bolt from halfway: with the ends at heights 800 and 200 the light sits at 500.
    PoofParticleDesc* sky = carrier(ItemHandle(), 5, (b.sourcePoint + at) * 0.5f);
    setLight(*sky, 206, 203, 222, 1200);
    sky->lightFlag4 = 1;
    sky->shockAmplitude1 = 0.0f;
    sky->shockAmplitude2 = 1.0f;
    sky->shockSteps = 50;
    unattachedSound(*sky, "Spell 8A Lightning Storm", "Spell Strike 1");

    // The visible bolt is the kept emitter; the light and the hits run on their own.
    PoofEmitter* main = keep(c, Poof::startEffect(rootNode));
    Poof::startEffect(node(sky, nullptr, nullptr, thunderDelay, Forces{shock}, Forces{flicker}));
    Poof::startEffect(node(timer, nullptr, nullptr, hitNode));
    return main;
}

// Variant 3 is the lasting cloud and variant 5 a single strike.
PoofEmitter* lightningStorm(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 3)
        return lightningCloud(b, c);
    if (variant == 5)
        return lightningStrike(b, c);
    return nullptr;
}

// Serves both the end of the fireball, with damage, a life of 7 and scale 1, and the larger blast
// of variant 5, with a life of 15 and scale 2. A null damage reference gives an empty force list,
// whereas lightRamp is always put on the node.
PoofEmitterDesc* infernoBlast(const Vector3& at, int lifetime, float scale, PoofForceRef* damage,
                              PoofForceRef* lightRamp)
{
    PoofParticleDesc* blast = particle();
    blast->lifetime = lifetime;
    blast->origin = at;
    blast->setScale(scale);
    blast->setType(4253);
    setLight(*blast, 241, 166, 27, 800);
    blast->lightFlag4 = 1;
    blast->lightColorRamp.add(0, PoofRgb{241, 166, 27});
    blast->lightColorRamp.add(4, PoofRgb{255, 241, 100});
    // The last key fits the blast that lives for 15. The one that lives for 7 ends between the
    // keys at 4 and 15 and does not reach the dark colour.
    blast->lightColorRamp.add(15, PoofRgb{131, 60, 11});
    setSound(*blast, "Spell 8F Inferno", "Spell Strike 1");
    return node(blast, nullptr, nullptr, nullptr, damage ? Forces{damage} : Forces{}, Forces{lightRamp});
}

PoofEmitter* infernoFireball(SpellEffectParameters& b, SpellEffectContext& c)
{
    // -1 stands for no damage given and becomes 0.
    const float damage = b.p[0] == -1 ? 0.0f : static_cast<float>(b.p[0]);
    Vector3 from = b.sourcePoint;
    if (shown(b.source)) {
        // Picks a hand at random: cutting the number to an integer gives 0 below 1 and 1 from
        // there on. The ranges are 0.9 and 0.99 wide, so with an even spread the right hand comes
        // up slightly more often, about 52 times in 100. If the bone has no position, sourcePoint
        // stays.
        const char* hand = trunc(Poof::randomBetween(0.1f, 1.99f)) == 1 ? "RIGHT_HAND" : "LEFT_HAND";
        if (auto at = PoofWorld::get().nodePosition(b.source.get(), PoofSpellSounds::boneNamed(hand)))
            from = *at;
    }
    const Vector3 to = npcChest(b.targetPoint, b.target);
    const float length = (to - from).length();

    // The damage force goes to the blast and not to the ball, so the harm is done where the ball
    // ends, within 50 of it and in the name of the source.
    PoofForce* hurt = force(Damage, damage);
    hurt->radius = 50;
    hurt->item = b.source;
    hurt->damageBits = 64;
    PoofForceRef* damageRef = use(hurt);
    PoofForceRef* homing = use(attractAt(to, trunc(length), 0, 10.0f, 60));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));

    if (live(b.target) && b.target.get()->type() < 512) {
        // The anchor on the target's torso shares the homing reference with the ball and lives as
        // long, 25, so both hold the same force throughout the flight. For a target that is no
        // live NPC the force keeps the point it was made with.
        PoofParticleDesc* anchor = carrier(ItemHandle(), 25);
        hangOn(*anchor, b.target, 1206, "TORSO");
        Poof::startEffect(node(anchor, nullptr, nullptr, nullptr, {}, {}, {}, Forces{homing}));
    }
    PoofParticleDesc* spark = particle();
    spark->lifetime = 5;
    spark->setScale(0.25f);
    spark->speedJitter = 1.0f;
    spark->setType(5140);
    spark->itemTranslucencyRamp.add(0, 1);
    spark->itemTranslucencyRamp.add(5, 255);

    PoofParticleDesc* ball = particle(b.source);
    ball->essential = 1;
    ball->lifetime = 25;
    ball->origin = from;
    ball->velocity = towards(from, to, 60.0f);
    ball->setScale(0.5f);
    ball->slides = 1;
    ball->itemTag = 60001;
    ball->setType(4252);
    ball->trailBurst = 2;
    ball->trailInterpolate = 1;
    setLight(*ball, 241, 166, 27, 800);
    setSound(*ball, "Spell 8F Inferno", "Spell Pitch 1");
    ball->soundKeyed = 1;
    // The blast gets a zero offset instead of a world position, as its place is wherever the ball
    // ends.
    PoofEmitterDesc* blast = infernoBlast(Vector3(), 7, 1.0f, damageRef, lightRamp);
    return keep(c, Poof::startEffect(node(ball, nullptr, node(spark, nullptr, nullptr, nullptr, {}, Forces{fade}),
                                          blast, {}, Forces{homing})));
}

// A ring that starts at half the height of the source. The roar is a separate graph that lasts 30,
// so it outlives the wave by 10 and is then followed by the closing sound; only the wave's emitter
// is kept.
PoofEmitter* infernoWave(SpellEffectParameters& b, SpellEffectContext& c)
{
    const Vector3 at = liftedBy(b.sourcePoint, b.source, 0.5f);
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* range = use(force(LightRangeRamp));
    PoofParticleDesc* wave = particle();
    wave->lifetime = 20;
    wave->origin = at;
    wave->scale = Vector3(1, 1, 0.1f);
    wave->velocity = Vector3(0, 0, 1.5f);
    wave->transparency = 255;
    wave->setType(3762);
    // Until 3 the wave only gains height at a width of 0.5, while it fades in; from 3 to 20 it
    // spreads to a width of 10. The light range holds and grows at the same keys, from 600 to
    // 1800, so light and ring spread together.
    wave->itemScaleRamp.add(0, Vector3(0.5f, 0.5f, 0.1f));
    wave->itemScaleRamp.add(3, Vector3(0.5f, 0.5f, 1));
    wave->itemScaleRamp.add(20, Vector3(10, 10, 2));
    wave->itemTranslucencyRamp.add(0, 255);
    wave->itemTranslucencyRamp.add(3, 1);
    setLight(*wave, 241, 166, 27, 600);
    wave->lightRangeRamp.add(0, 600);
    wave->lightRangeRamp.add(3, 600);
    wave->lightRangeRamp.add(20, 1800);
    PoofParticleDesc* closing = carrier(ItemHandle(), 1, at);
    unattachedSound(*closing, "Spell 8F Inferno", "Spell Fizzle 2");
    PoofParticleDesc* roar = carrier(ItemHandle(), 30, at);
    unattachedSound(*roar, "Spell 8F Inferno", "Spell Pitch 2");
    Poof::startEffect(node(roar, nullptr, nullptr, node(closing)));
    return keep(c, Poof::startEffect(node(wave, nullptr, nullptr, nullptr, {}, Forces{grow, fade, range})));
}

PoofEmitter* inferno(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (variant) {
    // The carrier shows nothing; it gives the caller an emitter that lasts 18 while the flourish
    // plays.
    case 2:
        flourishOf(c, SpellEffectContext::Fire, 16, 20);
        return keep(c, Poof::startEffect(node(carrier(b.source, 18, b.sourcePoint))));
    case 3: return infernoFireball(b, c);
    case 4: return infernoWave(b, c);
    // The large blast at half the target's height. It passes no damage reference, so it is only a
    // visual.
    case 5:
        return keep(c, Poof::startEffect(infernoBlast(liftedBy(b.targetPoint, b.target, 0.5f), 15, 2.0f, nullptr,
                                                      use(force(LightColorRamp)))));
    default: return nullptr;
    }
}

PoofEmitter* acidGlow(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    auto glow = [&](const ItemHandle& item, int lifetime, std::uint8_t from, std::uint8_t to,
                    const char* category) {
        // The item passed in becomes the particle's item, but the glow hangs on the caster's torso
        // in either case.
        PoofParticleDesc* p = carrier(item, lifetime);
        p->scale = Vector3(0.5f, 1, 0.5f);
        p->transparency = from;
        p->itemTranslucencyRamp.add(0, from);
        p->itemTranslucencyRamp.add(15, to);
        hangOn(*p, b.source, 2532, "TORSO");
        unattachedSound(*p, "Spell 8W Acid Rain", category);
        return p;
    };
    // The two glows mirror each other: the lasting one goes from 255 to 200 in 15 and stays there,
    // and this one starts at 200 and returns to 255. The shared 200 avoids a visible jump. It is
    // chained to the lasting glow, which lives Forever, so it plays only once that one has been
    // ended.
    PoofParticleDesc* fadeOut = glow(ItemHandle(), 15, 200, 255, "Spell Fizzle 1");
    PoofParticleDesc* torso = glow(b.source, Forever, 255, 200, "Spell Windup 1");
    torso->origin = b.sourcePoint;
    flourishOf(c, SpellEffectContext::Water, 16, 20);
    return keep(c, Poof::startEffect(node(torso, nullptr, nullptr,
                                          node(fadeOut, nullptr, nullptr, nullptr, {}, Forces{fade}), {},
                                          Forces{fade})));
}

// One graph with three levels: the cloud at targetPoint is the root, the splash hangs below it and
// the flash on the target below the splash.
PoofEmitter* acidBurst(SpellEffectParameters& b, SpellEffectContext& c)
{
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));
    PoofForceRef* tint = use(force(ItemColorRamp));
    PoofForceRef* lightRamp = use(force(LightColorRamp));
    PoofForce* snap = force(SnapToTerrain);
    snap->paramsB = Vector3(0, 0, 15);
    PoofForceRef* toGround = use(snap);

    PoofParticleDesc* flash = stillDriver(b.target, 15, Vector3(0, 0, 50));
    // The tint begins and ends at (1, 1, 1), so the target is back to its own colour when the
    // flash is over. It peaks at 3 together with the green light, which starts and ends at black
    // and so comes and goes without a step.
    flash->itemColorRamp.add(0, Vector3(1, 1, 1));
    flash->itemColorRamp.add(3, Vector3(1.5f, 3, 1));
    flash->itemColorRamp.add(15, Vector3(1, 1, 1));
    setLight(*flash, 0, 0, 0, 800);
    flash->lightColorRamp.add(0, PoofRgb{0, 0, 0});
    flash->lightColorRamp.add(3, PoofRgb{128, 255, 0});
    flash->lightColorRamp.add(15, PoofRgb{0, 0, 0});
    // Common base of splash and cloud: fade in until 5, then fade out slowly until the end at 40.
    // The ramp needs the fade force, which both nodes carry.
    auto cloudOf = [&](std::uint16_t type, const Vector3& scale) {
        PoofParticleDesc* p = particle(b.source);
        p->lifetime = 40;
        p->scale = scale;
        p->transparency = 255;
        p->itemTranslucencyRamp.add(0, 255);
        p->itemTranslucencyRamp.add(5, 1);
        p->itemTranslucencyRamp.add(40, 255);
        p->setType(type);
        return p;
    };
    PoofParticleDesc* splash = cloudOf(4561, Vector3(1.5f, 1, 1.5f));
    PoofParticleDesc* cloud = cloudOf(3798, Vector3(0.7f, 1, 0.7f));
    cloud->origin = b.targetPoint;
    setSound(*cloud, "Spell 8W Acid Rain", "Spell Strike 1");
    PoofEmitterDesc* splashNode = node(splash, node(flash, nullptr, nullptr, nullptr, {}, Forces{tint, lightRamp}),
                                       nullptr, nullptr, {}, Forces{fade});
    return keep(c, Poof::startEffect(node(cloud, splashNode, nullptr, nullptr, Forces{toGround}, Forces{fade})));
}

// Variant 2 is the glow on the caster and variant 5 the burst at the target.
PoofEmitter* acidRain(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant == 2)
        return acidGlow(b, c);
    if (variant == 5)
        return acidBurst(b, c);
    return nullptr;
}

} // namespace spelleffectstorms

// The entry point for the four storm effects. Null comes back for an effect number outside 33 to
// 36 as well as for a variant that the chosen spell does not have.
PoofEmitter* stormSpell(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    switch (effect) {
    case 33: return spelleffectstorms::earthquake(variant, b, c);
    case 34: return spelleffectstorms::lightningStorm(variant, b, c);
    case 35: return spelleffectstorms::inferno(variant, b, c);
    case 36: return spelleffectstorms::acidRain(variant, b, c);
    default: return nullptr;
    }
}

} // namespace spelleffects

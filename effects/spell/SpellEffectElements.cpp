// Spell effects 2 (Gust), 3 (Ignite) and 4 (Douse), and the helpers the spell-effect cases share.
#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/spell/SpellEffectFactory.h"
#include "effects/spell/detail/SpellEffectCases.h"
#include "effects/world/WorldEffectBuild.h"

#include "world/Item.h"

#include <cmath>

using namespace effectbuild;
using poofitems::live;
using poofitems::shown;

namespace spelleffects {

namespace {

const Quaternion jitter6(6.0f, 6.0f, 6.0f, 6.0f);
constexpr int MarkerType = 1782;

// The source's right hand while it is shown with that bone; sourcePoint otherwise.
Vector3 handPoint(const SpellEffectParameters& b)
{
    if (shown(b.source))
        if (auto at = PoofWorld::get().nodePosition(b.source.get(), PoofSpellSounds::boneNamed("RIGHT_HAND")))
            return *at;
    return b.sourcePoint;
}

// The target's attachment point on mesh 50 (a spell target marker keeps the point).
Vector3 targetAttachment(const SpellEffectParameters& b)
{
    // The pointer is fetched first but dereferenced only once live() has passed, so the order
    // inside the condition matters. A mesh without the attachment point also falls through to
    // targetPoint.
    Item* target = b.target.get();
    if (live(b.target) && target->type() != MarkerType)
        if (auto at = PoofWorld::get().meshAttachPoint(target, 50, 0))
            return *at;
    return b.targetPoint;
}

// The target's model radius over 32 while it is shown; 1 otherwise.
float targetSize(const SpellEffectParameters& b)
{
    // A model radius of 64 gives 2, which ignite and douse double again into an item scale of 4. A
    // shown target without a radius counts as 1, like a hidden one.
    if (shown(b.target))
        if (auto r = PoofWorld::get().modelRadius(b.target.get()))
            return *r / 32.0f;
    return 1.0f;
}

// The sparks of Ignite's burst and the drops of Douse's splash.
PoofParticleDesc* spray(std::uint16_t type)
{
    // Each call makes a new descriptor, so ignite and douse can wrap theirs in separate nodes with
    // their own drag.
    PoofParticleDesc* p = particle();
    p->lifetime = 10;
    p->lifetimeJitter = 5;
    p->setScale(1.0f);
    p->scaleJitter = 0.5f;
    p->startShape = 2;
    p->radiusMax = 15;
    p->angleMin = 0;
    p->angleMax = 360;
    p->speed = 15;
    p->setType(type);
    return p;
}

} // namespace

// buildSpellEffect drops what the cases return, so an emitter reaches the caller of
// createSpellEffect only by being recorded in the context here.
PoofEmitter* keep(SpellEffectContext& c, PoofEmitter* main)
{
    c.mainEmitter = main;
    return main;
}

void setLight(PoofParticleDesc& p, std::uint8_t r, std::uint8_t g, std::uint8_t b, int radius)
{
    p.hasLight = 1;
    p.lightColour = {r, g, b};
    p.lightRadius = radius;
}

// Both names are looked up while the effect is being built. soundUnattached and soundKeyed are
// left alone, so a caller that needs either one sets it itself.
void setSound(PoofParticleDesc& p, const char* templateName, const char* category)
{
    p.sound = PoofSpellSounds::templateNamed(templateName);
    p.soundCategory = PoofSpellSounds::categoryNamed(category);
}

// The height becomes the z of the vector, while both radii are fixed. No position is set:
// addCastingFlourish fills it in for its Air spray, gust does not. The result has to go through
// use() before a node can take it.
PoofForce* swirlForce(float strength, float height)
{
    PoofForce* twister = force(Twister, strength);
    twister->radius = 220;
    twister->innerRadius = 4;
    twister->vector = Vector3(1, 1, height);
    twister->paramsA = Vector3(0, 0, 20.0f);
    return twister;
}

// A narrower twister than swirlForce, with an outer radius of 120 against 220. The two share no
// values, so tuning one leaves the other as it is.
PoofForce* healTwister()
{
    PoofForce* twister = force(Twister, 10.0f);
    twister->radius = 120;
    twister->innerRadius = 8;
    twister->vector = Vector3(1, 1, 20);
    twister->paramsA = Vector3(0, 0, 40.0f);
    return twister;
}

// The live test must stay first because it guards the type() call. Types from 512 up give no yaw,
// and fizzlePoint relies on that to tell an NPC from any other source.
std::optional<float> sourceNpcYaw(const SpellEffectParameters& b)
{
    Item* source = b.source.get();
    if (!live(b.source) || source->type() >= 512)
        return std::nullopt;
    return PoofWorld::get().npcYaw(source);
}

// This only writes a request into the context; createSpellEffect builds the flourish after the
// case has returned. Ticks, trail and shock are reset to 10, 1 and 0, so a case that wants other
// values must assign them after this call.
void castingFlourish(SpellEffectContext& c, SpellEffectContext::Element element, int size, bool left, bool right)
{
    c.flourishElement = element;
    c.flourishSize = size;
    c.flourishTicks = 10;
    c.flourishTrail = 1;
    c.flourishLeftHand = left;
    c.flourishRightHand = right;
    c.flourishShock = 0;
}

// The ticks and trail are assigned last because castingFlourish would put them back to 10 and 1.
// The right hand always glows, and the flag decides about the left one.
void flourishWith(SpellEffectContext& c, SpellEffectContext::Element element, int size, int ticks, int trail,
                  bool left)
{
    castingFlourish(c, element, size, left, true);
    c.flourishTicks = ticks;
    c.flourishTrail = trail;
}

PoofParticleDesc* carrier(const ItemHandle& item, int lifetime, const Vector3& at)
{
    PoofParticleDesc* p = particle(item);
    p->lifetime = lifetime;
    p->origin = at;
    p->setType(Carrier);
    return p;
}

void unattachedSound(PoofParticleDesc& p, const char* templateName, const char* category)
{
    setSound(p, templateName, category);
    p.soundUnattached = 1;
}

// The hand glow in addCastingFlourish fills the same three fields itself, so a change to how
// models hang on bones concerns both places.
void hangOn(PoofParticleDesc& p, const ItemHandle& item, std::uint16_t mesh, const char* bone)
{
    p.attachItem = item;
    p.attachMesh = mesh;
    p.attachBone = PoofSpellSounds::boneNamed(bone);
}

const char* thunderCategory()
{
    static const char* const categories[] = {"Spell FX 1", "Spell FX 2", "Spell FX 3"};
    // A truncated value of 0 gives k = 1 and "Spell FX 1", and 2 gives "Spell FX 3". Any k outside
    // 1 to 3, zero and negatives included, takes "Spell FX 4", which keeps the index inside the
    // table.
    const int k = trunc(Poof::randomSignedInt(4)) + 1;
    return k >= 1 && k <= 3 ? categories[k - 1] : "Spell FX 4";
}

// Only keepItem depends on the last argument. lightHeal sets its tint up by hand with the same
// flags except essential.
PoofParticleDesc* stillDriver(const ItemHandle& item, int lifetime, const Vector3& at, bool kept)
{
    PoofParticleDesc* p = particle(item);
    p->needsSourceItem = 1;
    p->moving = 0;
    p->keepItem = kept ? 1 : 0;
    p->essential = 1;
    p->lifetime = lifetime;
    p->origin = at;
    p->setType(Carrier);
    return p;
}

// The point is a copy, so the caller's stays as it was. A part of 0.5 and a height of 180 raise z
// by 90; a hidden item, or one without a height, gives the point back unchanged.
Vector3 liftedBy(Vector3 at, const ItemHandle& item, float part)
{
    if (shown(item))
        if (auto h = PoofWorld::get().modelHeight(item.get()))
            at.z += part * *h;
    return at;
}

// The radius and height passed in are the fallbacks, and each is replaced on its own: a shown item
// with a radius but no height keeps the height it was called with.
std::pair<float, float> shownSize(const ItemHandle& item, float radius, float height)
{
    if (shown(item)) {
        PoofWorld& world = PoofWorld::get();
        radius = world.modelRadius(item.get()).value_or(radius);
        height = world.modelHeight(item.get()).value_or(height);
    }
    return {radius, height};
}

// Variant 2 puts a short carrier at the hand and requests an Air flourish. Variant 3 builds the
// flying blast and requests none. Other variants return null and leave the context untouched.
PoofEmitter* gust(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    const Vector3 hand = handPoint(b);
    if (variant == 2) {
        PoofParticleDesc* carrier = particle(b.source);
        carrier->lifetime = 10;
        carrier->origin = hand;
        carrier->setType(Carrier);
        castingFlourish(c, SpellEffectContext::Air, 0, false, true);
        return keep(c, Poof::startEffect(node(carrier)));
    }
    if (variant != 3)
        return nullptr;
    // One reference serves both the leaves and the blast's node, so a change to this twister
    // affects both.
    PoofForceRef* swirling = use(swirlForce(5.0f, 40.0f));

    PoofParticleDesc* strike = particle();
    strike->lifetime = 30;
    strike->setType(Carrier);
    setSound(*strike, "Spell 0A Gust", "Spell Strike 1");
    PoofEmitterDesc* strikeNode = node(strike);

    // The flash goes into the blast's node as its death child and starts the strike itself, so
    // light and strike sound come when the blast ends. The sound has its own carrier of 30 ticks
    // because the flash lasts only 2.
    PoofParticleDesc* flash = particle();
    flash->lifetime = 2;
    setLight(*flash, 255, 255, 255, 600);
    flash->setType(4568);
    PoofEmitterDesc* flashNode = node(flash, strikeNode);

    PoofParticleDesc* leaves = particle();
    leaves->lifetime = 12;
    leaves->lifetimeJitter = 3;
    leaves->startShape = 3;
    // With the minimum equal to the maximum, the leaves start at a radius of exactly 200.
    leaves->radiusMin = 200;
    leaves->radiusMax = 200;
    leaves->boxExtent.z = 80;
    leaves->speedJitter = 5;
    leaves->setScale(0.5f);
    leaves->rotates = 1;
    leaves->orientationJitter = jitter6;
    leaves->spinJitter = jitter6;
    leaves->frameCount = 2;
    leaves->frameTypes[0] = 3749;
    leaves->frameTypes[1] = 3750;
    PoofEmitterDesc* leavesNode = node(leaves, nullptr, nullptr, nullptr, {}, Forces{swirling});

    PoofParticleDesc* swirl = particle();
    swirl->lifetime = 20;
    swirl->scale = Vector3(0.9f, 0.9f, 0.4f);
    swirl->rotates = 1;
    swirl->spin = Quaternion::fromAxisAngle(Vector3(0, 0, 1), 0.4f);
    swirl->setType(4398);
    PoofEmitterDesc* swirlNode = node(swirl);

    PoofParticleDesc* blast = particle(b.source);
    blast->essential = 1;
    blast->lifetime = 20;
    blast->origin = hand;
    // Aimed at the hand itself the gust has no direction and stays where it is.
    Vector3 direction = b.targetPoint - hand;
    direction.normalize();
    // The direction has unit length, so the reach does not depend on how far away the target is:
    // 30 units a tick for 20 ticks is 600 units.
    blast->velocity = direction * 30.0f;
    blast->setScale(0.7f);
    blast->setType(4397);
    blast->trailBurst = 1;
    blast->slides = 0;
    blast->itemTag = 60004;
    setLight(*blast, 181, 255, 255, 300);
    setSound(*blast, "Spell 0A Gust", "Spell Pitch 1");
    blast->soundKeyed = 1;
    return keep(c, Poof::startEffect(node(blast, nullptr, leavesNode, flashNode, {}, {}, {}, Forces{swirling},
                                          Attached{swirlNode})));
}

PoofEmitter* ignite(int variant, SpellEffectParameters& b, SpellEffectContext& c)
{
    if (variant != 2 && variant != 3)
        return nullptr;
    const Vector3 at = targetAttachment(b);
    if (variant == 2) {
        // The same pull is handed to the flames' node and to the glow's, so both refer to one
        // force.
        PoofForceRef* pull = use(attractAt(Vector3(), 80, 10, 5.0f, 20));
        PoofForceRef* colour = use(force(LightColorRamp));

        PoofParticleDesc* flames = particle();
        flames->lifetime = 15;
        flames->lifetimeJitter = 3;
        flames->setScale(1.0f);
        flames->scaleJitter = 0.5f;
        flames->boxExtent = Vector3(15, 15, 15);
        flames->speedJitter = 5;
        flames->setType(4257);
        PoofEmitterDesc* flamesNode = node(flames, nullptr, nullptr, nullptr, {}, Forces{pull});

        PoofParticleDesc* glow = particle(b.source);
        glow->lifetime = 10;
        glow->origin = at;
        glow->setType(Carrier);
        glow->trailBurst = 2;
        // This colour repeats the ramp's key at 0, so the light does not jump when the ramp takes
        // over. The last key sits at 10, the glow's lifetime, and the two have to change together.
        setLight(*glow, 131, 60, 11, 200);
        glow->lightColorRamp.add(0, PoofRgb{131, 60, 11});
        glow->lightColorRamp.add(10, PoofRgb{241, 166, 27});
        PoofEmitter* main =
            Poof::startEffect(node(glow, nullptr, flamesNode, nullptr, {}, Forces{colour}, {}, Forces{pull}));

        // The sound runs as an effect of its own for 17 ticks, longer than the glow's 10. Its
        // emitter is not kept, so the caller can reach only the glow.
        PoofParticleDesc* sound = particle(b.source);
        sound->lifetime = 17;
        sound->origin = at;
        sound->setType(Carrier);
        setSound(*sound, "Spell 0F Ignite", "Spell Strike 1");
        sound->soundUnattached = 1;
        Poof::startEffect(node(sound));
        castingFlourish(c, SpellEffectContext::Fire, 0, false, true);
        return keep(c, main);
    }
    const float size = targetSize(b);
    PoofForceRef* drag = use(force(Friction, 0.3f));
    PoofForceRef* grow = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofEmitterDesc* sparksNode = node(spray(4257), nullptr, nullptr, nullptr, {}, Forces{drag});

    // The burst swells over its 7 ticks and sets off 15 sparks at birth. For a target radius of 48
    // the size is 1.5, so the scale runs from 0.1 to 3.
    PoofParticleDesc* burst = particle();
    burst->essential = 1;
    burst->lifetime = 7;
    burst->origin = at;
    burst->setScale(0.1f);
    burst->itemScaleRamp.add(0, Vector3(0.1f, 0.1f, 0.1f));
    burst->itemScaleRamp.add(7, Vector3(2 * size, 2 * size, 2 * size));
    burst->itemTranslucencyRamp.add(0, 1);
    burst->itemTranslucencyRamp.add(7, 255);
    burst->birthCount = 15;
    burst->setType(5385);
    return keep(c, Poof::startEffect(node(burst, sparksNode, nullptr, nullptr, {}, Forces{grow, fade})));
}

// The reverse of ignite's burst: the splash starts at full size and shrinks, and its 15 drops come
// at its death instead of its birth.
PoofEmitter* douse(SpellEffectParameters& b, SpellEffectContext& c)
{
    const Vector3 at = targetAttachment(b);
    const float size = targetSize(b);
    PoofForceRef* drag = use(force(Friction, 0.3f));
    PoofForceRef* shrink = use(force(ItemScaleRamp));
    PoofForceRef* fade = use(force(ItemTranslucencyRamp));

    PoofEmitterDesc* dropsNode = node(spray(4269), nullptr, nullptr, nullptr, {}, Forces{drag});

    PoofParticleDesc* splash = particle();
    splash->essential = 1;
    splash->lifetime = 7;
    splash->origin = at;
    // This has to match the first key of the scale ramp, or the splash would start at a different
    // size from the one the ramp gives it.
    splash->setScale(2 * size);
    splash->itemScaleRamp.add(0, Vector3(2 * size, 2 * size, 2 * size));
    splash->itemScaleRamp.add(7, Vector3(0.1f, 0.1f, 0.1f));
    splash->itemTranslucencyRamp.add(0, 255);
    splash->itemTranslucencyRamp.add(3, 128);
    splash->deathCount = 15;
    setLight(*splash, 181, 235, 181, 200);
    splash->itemTag = 60006;
    splash->setType(5386);
    PoofEmitter* main = Poof::startEffect(node(splash, nullptr, nullptr, dropsNode, {}, Forces{shrink, fade}));

    PoofParticleDesc* sound = particle(b.source);
    sound->lifetime = 20;
    sound->origin = at;
    sound->setType(Carrier);
    setSound(*sound, "Spell 0W Douse", "Spell Pitch 1");
    sound->soundUnattached = 1;
    Poof::startEffect(node(sound));

    // This must come before the category is worked out, because it sets the ticks to 10 and so
    // leads to "Spell FX 1". It leaves flourishSoundByTicks alone, which is why that flag is
    // cleared separately.
    castingFlourish(c, SpellEffectContext::Water, 0, false, true);
    // The water flash takes the category its ticks would choose, set here once instead of by the
    // ending.
    c.flourishSoundByTicks = false;
    c.flourishSoundCategory = flourishCategoryForTicks(c.flourishTicks);
    return keep(c, main);
}

} // namespace spelleffects

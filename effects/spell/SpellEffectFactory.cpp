/*
 * Turns an effect number and variant into running emitters, then adds the caster's flourish.
 * createSpellEffect maps the number, and a switch hands the block to one case function. The cases
 * report back through a shared SpellEffectContext: the main emitter to return, and the element,
 * ticks, trail and hands of the flourish they want. The flourish is therefore built after the case
 * has run, from a table of looks indexed by element. The block's handles are released last, since
 * both stages read them.
 */
#include "effects/spell/SpellEffectFactory.h"

#include "effects/spell/detail/SpellEffectCases.h"

#include "effects/Poof.h"
#include "effects/PoofSpellSounds.h"
#include "effects/PoofWorld.h"
#include "effects/detail/PoofItems.h"
#include "effects/world/WorldEffectBuild.h"

using namespace effectbuild;
using poofitems::shown;

namespace {

// The emitters the cases return are ignored here; what counts is what they leave in the context.
// Numbers that share a function pass the effect number along so that it can tell them apart. An
// unlisted number leaves the context as it was.
void buildSpellEffect(int effect, int variant, SpellEffectParameters& block, SpellEffectContext& context)
{
    using namespace spelleffects;
    switch (effect) {
    case 1: stone(variant, block, context); break;
    case 2: gust(variant, block, context); break;
    case 3: ignite(variant, block, context); break;
    case 4: douse(block, context); break;
    case 5: createReagents(block, context); break;
    case 6: telekinesis(block, context); break;
    case 7: light(variant, block, context); break;
    case 8: lightHeal(block, context); break;
    case 9: crystalBarrier(variant, block, context); break;
    case 10: lightningBolt(variant, block, context); break;
    case 11: infernalArmor(variant, block, context); break;
    case 12: cure(block, context); break;
    case 13: meteorite(variant, block, context); break;
    case 14: wizardEye(block, context); break;
    case 15: fireball(variant, block, context); break;
    case 16: fog(variant, block, context); break;
    case 17: charm(block, context); break;
    case 18: etherealSight(variant, block, context); break;
    case 19: day(variant, block, context); break;
    case 20: freeze(block, context); break;
    case 21: summonUndead(variant, block, context); break;
    case 22: levitate(block, context); break;
    case 23: flameThrower(variant, block, context); break;
    case 24: fullHeal(block, context); break;
    case 25: death(variant, block, context); break;
    case 26: invisibility(variant, block, context); break;
    case 27: ringOfFire(variant, block, context); break;
    case 28: manaBreath(variant, block, context); break;
    case 39: manaRecovery(block, context); break;
    case 29:
    case 30:
    case 31:
    case 32: greatSpell(effect, variant, block, context); break;
    case 33:
    case 34:
    case 35:
    case 36: stormSpell(effect, variant, block, context); break;
    case 45: armageddon(block, context); break;
    case 37:
    case 38:
    case 40: ritualI(effect, variant, block, context); break;
    case 41:
    case 42:
    case 43:
    case 44: ritualII(effect, variant, block, context); break;
    case 46: fizzle(block, context); break;
    case 47: bigStone(variant, block, context); break;
    default: break;
    }
}

// Each count says how many leading entries of its array are in use; the copying loops stop there,
// so an unused zero never becomes a frame type.
struct ElementLook {
    std::uint16_t sparkleTypes[3];
    int sparkleCount;
    int handModel;
    float handScale;
    int handTransparency;
    std::uint16_t sprayTypes[6];
    int sprayCount;
    float spraySpeed;
    std::uint16_t flashType;
    Vector3 flashScale;
    const char* sound;
};

// The element value is the index, so the empty first entry must stay and the rows must keep the
// order of the enumeration. A new element needs a row here and a wider range check in
// addCastingFlourish.
const ElementLook looks[6] = {
    {},
    {{4319}, 1, 2606, 0.3f, 128, {4319}, 1, -5, 4945, {3, 3, 1}, "Spell Summon Earth"},
    {{4383}, 1, 1141, 0.5f, 128, {4383}, 1, -15, 4239, {1, 1, 1}, "Spell Summon Air"},
    {{4257}, 1, 281, 0.5f, 0, {4257}, 1, 0, 4239, {1, 1, 1}, "Spell Summon Fire"},
    {{4269}, 1, 2901, 0.5f, 0, {4269}, 1, -10, 4239, {1, 1, 1}, "Spell Summon Water"},
    {{4526, 4527, 4528}, 3, 2861, 0.5f, 0, {4526, 4527, 4528, 4529, 4530, 4531}, 6, -5, 4567, {3, 3, 1},
     "Spell Summon Ether"},
};

} // namespace

// The limits are exclusive: 14 ticks give "Spell FX 1", 15 to 20 give "Spell FX 2", and 21 or more
// give "Spell FX 3".
std::uint8_t flourishCategoryForTicks(int ticks)
{
    return PoofSpellSounds::categoryNamed(ticks < 15 ? "Spell FX 1" : (ticks < 21 ? "Spell FX 2" : "Spell FX 3"));
}

// The centre and height come first because the pull forces and the flash are placed by them. The
// emitters started here are not stored in the context, so mainEmitter stays the one the case
// chose.
void addCastingFlourish(SpellEffectContext& c, const SpellEffectParameters& block)
{
    // These are the fallbacks for a source that is hidden or has no model height: the plain source
    // point, not raised, and a height of 60.
    c.flourishCentre = block.sourcePoint;
    c.sourceHeight = 60.0f;
    PoofWorld& world = PoofWorld::get();
    if (shown(block.source))
        if (auto h = world.modelHeight(block.source.get())) {
            // The bounds centre: the model's position raised by half its height.
            Item* source = block.source.get();
            // A height of 180 puts the centre 90 above the model's position, or above the item's
            // position when the model has none.
            c.sourceHeight = *h;
            c.flourishCentre = world.modelPosition(source).value_or(Vector3::fromPosition(world.itemPosition(source))) +
                               Vector3(0, 0, *h * 0.5f);
        }
    // A category set by the case survives only if the case has cleared this flag, as douse does.
    if (c.flourishSoundByTicks)
        c.flourishSoundCategory = flourishCategoryForTicks(c.flourishTicks);
    // This check keeps the index inside the table of looks, so it must come before the lookup
    // below.
    if (c.flourishElement < SpellEffectContext::Earth || c.flourishElement > SpellEffectContext::Ether)
        return;
    const int element = c.flourishElement;
    const ElementLook& look = looks[element];
    const bool earthOrEther = element == SpellEffectContext::Earth || element == SpellEffectContext::Ether;
    const float size = c.flourishScale();

    // Forces for the spray alone. The twister and the attractions work around the flourish centre,
    // which is why that had to be settled first.
    Forces pullForces{};
    switch (element) {
    case SpellEffectContext::Air: {
        PoofForce* twister = spelleffects::swirlForce(3.0f, 10.0f);
        // swirlForce sets no position, so without this line the twister would not be placed at the
        // caster.
        twister->position = c.flourishCentre;
        pullForces = {use(twister), use(force(PointInDirection))};
        break;
    }
    case SpellEffectContext::Fire:
        pullForces = {use(attractAt(c.flourishCentre, 200, 10, 10.0f, 20))};
        break;
    case SpellEffectContext::Water:
        pullForces = {use(attractAt(c.flourishCentre, 210, 30, 6.0f, 40))};
        break;
    // Only Earth and Ether get here, since the range check has already turned away everything
    // else.
    default:
        pullForces = {use(attractAt(c.flourishCentre, 210, 30, 3.0f, 80))};
        break;
    }
    // Stays null for Air, Fire and Water, whose flash gets an empty force list further down. The
    // camera shock is created for every element and is held at zero steps when none was requested.
    PoofForceRef* translucency = earthOrEther ? use(force(ItemTranslucencyRamp)) : nullptr;
    PoofForceRef* shock = use(force(CameraShock));

    PoofParticleDesc* sparkle = particle();
    sparkle->lifetime = 11;
    sparkle->lifetimeJitter = 3;
    sparkle->setScale(size);
    sparkle->scaleJitter = 0.2f;
    sparkle->boxExtent = Vector3(5, 5, 5);
    sparkle->speedJitter = 2.0f;
    sparkle->frameCount = look.sparkleCount;
    for (int i = 0; i < look.sparkleCount; ++i)
        sparkle->frameTypes[static_cast<std::size_t>(i)] = look.sparkleTypes[i];
    // Only Ether has more than one sparkle type, so only its sparkles pick a frame at random.
    sparkle->randomFrame = look.sparkleCount > 1 ? 1 : 0;
    PoofEmitterDesc* sparkleNode = node(sparkle);

    // Each call builds a new hand node, but both hands share the one sparkle node as their trail.
    // The glow lasts as long as the flash, because both take flourishTicks.
    auto handGlow = [&](const char* bone) {
        PoofParticleDesc* hand = particle(block.source);
        hand->lifetime = c.flourishTicks;
        hand->setScale(look.handScale);
        hand->setType(Carrier);
        hand->attachItem = block.source;
        hand->attachMesh = static_cast<std::uint16_t>(look.handModel);
        hand->attachBone = PoofSpellSounds::boneNamed(bone);
        hand->trailBurst = c.flourishTrail;
        hand->trailInterpolate = 1;
        hand->transparency = look.handTransparency;
        return node(hand, nullptr, sparkleNode);
    };

    PoofParticleDesc* spray = particle(block.source);
    spray->lifetime = 10;
    spray->setScale(size);
    spray->scaleJitter = 0.2f;
    // The speed is negative or, for Fire, zero. Fire's spray gets its motion from the speed jitter
    // set below and from its pull.
    spray->speed = look.spraySpeed;
    spray->frameCount = look.sprayCount;
    for (int i = 0; i < look.sprayCount; ++i)
        spray->frameTypes[static_cast<std::size_t>(i)] = look.sprayTypes[i];
    spray->randomFrame = look.sprayCount > 1 ? 1 : 0;
    switch (element) {
    case SpellEffectContext::Earth:
    case SpellEffectContext::Ether:
        spray->startShape = 3;
        spray->radiusMin = 80;
        spray->radiusMax = 100;
        spray->boxExtent.z = 20;
        spray->origin = Vector3(0, 0, -20);
        break;
    case SpellEffectContext::Air:
        spray->startShape = 2;
        spray->radiusMin = 80;
        spray->radiusMax = 100;
        spray->angleMin = 0;
        spray->angleMax = 360;
        spray->boxExtent.z = 100;
        break;
    case SpellEffectContext::Fire:
        spray->startShape = 1;
        spray->boxExtent = Vector3(50, 50, 0);
        spray->speedJitter = 20.0f;
        break;
    // Unlike the default of the force switch above, this one is reached only by Water, because
    // Earth and Ether have their own labels here.
    default:
        spray->startShape = 3;
        spray->radiusMin = 80;
        spray->radiusMax = 100;
        spray->boxExtent.z = 100;
        break;
    }
    PoofEmitterDesc* sprayNode = node(spray, nullptr, nullptr, nullptr, {}, pullForces);

    PoofParticleDesc* flash = particle(block.source);
    flash->lifetime = c.flourishTicks;
    flash->origin = c.flourishCentre;
    // The flash sits a quarter of the height below the centre, cut to whole units: a height of 70
    // gives 17.5, so it drops by 17.
    if (earthOrEther)
        flash->origin.z -= static_cast<float>(static_cast<int>(c.sourceHeight * 0.25f));
    flash->setType(look.flashType);
    flash->scale = look.flashScale;
    const bool doubled = element == SpellEffectContext::Air || element == SpellEffectContext::Fire ||
                         element == SpellEffectContext::Water;
    // A requested trail of 2 becomes 4 for Air, Fire and Water, and stays 2 for Earth and Ether.
    flash->trailBurst = doubled ? 2 * c.flourishTrail : c.flourishTrail;
    // With 12 ticks this gives 8 for Water and 2 for the others. The 10 ticks that castingFlourish
    // sets give 6 and 0.
    flash->trailOnTicks = c.flourishTicks - (element == SpellEffectContext::Water ? 4 : 10);
    flash->trailOffTicks = 0;
    flash->sound = PoofSpellSounds::templateNamed(look.sound);
    flash->soundCategory = c.flourishSoundCategory;
    flash->soundUnattached = 1;
    if (c.flourishShock > 0) {
        flash->shockAmplitude1 = 1.0f;
        flash->shockAmplitude2 = 3.0f;
        flash->shockSteps = c.flourishShock;
    } else {
        flash->shockAmplitude1 = 0.0f;
        flash->shockAmplitude2 = 1.0f;
        flash->shockSteps = 0;
    }
    // The ramp keys follow the flash's lifetime: 12 ticks put them at 0, 6 and 12. Earth dips from
    // 255 to 180 halfway and returns, while Ether holds 128 for the first half and then climbs to
    // 255.
    if (element == SpellEffectContext::Earth) {
        flash->transparency = 255;
        flash->itemTranslucencyRamp.add(0, 255);
        flash->itemTranslucencyRamp.add(c.flourishTicks / 2, 180);
        flash->itemTranslucencyRamp.add(c.flourishTicks, 255);
    } else if (element == SpellEffectContext::Ether) {
        flash->itemTranslucencyRamp.add(0, 128);
        flash->itemTranslucencyRamp.add(c.flourishTicks / 2, 128);
        flash->itemTranslucencyRamp.add(c.flourishTicks, 255);
    }
    PoofEmitterDesc* flashNode =
        node(flash, nullptr, sprayNode, nullptr, Forces{shock}, translucency ? Forces{translucency} : Forces{});

    Poof::startEffect(flashNode);
    if (c.flourishLeftHand)
        Poof::startEffect(handGlow("LEFT_HAND"));
    if (c.flourishRightHand)
        Poof::startEffect(handGlow("RIGHT_HAND"));
}

PoofEmitter* createSpellEffect(int effect, int variant, SpellEffectParameters block)
{
    SpellEffectContext context;
    // 137 to 145 are other numbers for 37 to 45, so 140 builds effect 40. A number outside both
    // ranges builds nothing.
    if ((effect >= 1 && effect <= 47) || (effect >= 137 && effect <= 145))
        buildSpellEffect(effect > 100 ? effect - 100 : effect, variant, block, context);
    if (context.flourishElement != SpellEffectContext::None)
        addCastingFlourish(context, block);
    // The handles are released only now because addCastingFlourish still reads the source. The
    // block was passed by value, so these are this function's own copies.
    block.source.release();
    block.target.release();
    return context.mainEmitter;
}

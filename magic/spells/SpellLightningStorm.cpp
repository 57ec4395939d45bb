/*
 * Keeps a cloud effect alive and lets it throw bolts at random intervals. After the cast, run()
 * holds the cloud in createdItem and counts boltTimer down; throwBolt() then picks one of up to
 * three nearest targets, or boltAtGround() strikes a random spot when none is in reach. A bolt at
 * a target moves the spell to stage 3 until its effect is gone, then the damage lands and stage 2
 * resumes. A ground bolt leaves the stage alone and is tracked by its own marker and effect
 * handles. The spell ends when the cloud does.
 */
#include "magic/spells/SpellLightningStorm.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveFields.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellMaker.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemDistance.h"

namespace spelllightningstorm {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t recordVersion = 1;
constexpr int MaxTargets = 32;
constexpr std::uint32_t MarkerFlags = 1024;
constexpr std::uint32_t DamageBits = 0x410;
constexpr std::uint32_t NpcsAndItems = 3;
constexpr int BlastRadius = 50;

} // namespace spelllightningstorm

SpellLightningStorm::SpellLightningStorm(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                         int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellLightningStorm");
}

SpellLightningStorm::SpellLightningStorm()
{
    procType = ProcType;
    setName("SpellLightningStorm");
}

void SpellLightningStorm::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellLightningStorm>,
                      []() -> Spell* { return new SpellLightningStorm; });
}

// Fills out with the closest live candidates, nearest first, and returns how many there are;
// unused places stay empty.
int SpellLightningStorm::findBoltTargets(ItemHandle out[3])
{
    float best[3] = {1000000.0f, 1000000.0f, 1000000.0f};
    for (int i = 0; i < 3; ++i)
        out[i].release();
    Item* candidates[spelllightningstorm::MaxTargets] = {};
    int count = 0;
    if (Item* casterItem = caster.get(); Item::isLive(casterItem)) {
        count = GreatSpellServices::targetsOf(casterItem, candidates, spelllightningstorm::MaxTargets);
        // An instant cast adds the avatar to the candidates, provided the array still has room for
        // one more.
        if ((castFlags & InstantCast) && count < spelllightningstorm::MaxTargets)
            if (UsecodeWorld* world = usecodeWorld())
                if (Item* avatar = world->avatar(); Item::isLive(avatar))
                    candidates[count++] = avatar;
    }
    for (int i = 0; i < count && candidates[i]; ++i) {
        // Distances are measured from the cloud, not from the caster; without a live cloud there
        // is no target to report.
        Item* cloud = createdItem.get();
        if (!Item::isLive(cloud))
            return 0;
        if (!Item::isLive(candidates[i]))
            continue;
        const float d = distanceFromPosition(WorldPoint(GreatSpellServices::positionOf(cloud)),
                                             GreatSpellServices::positionOf(candidates[i]));
        // On equal distance the earlier candidate keeps its place.
        if (d >= Reach || d >= best[2])
            continue;
        int at = 2;
        // Insertion into a sorted list of three: with distances 100, 300, 500 and a new 200, the
        // 300 moves to the last place, 500 drops out and the result is 100, 200, 300.
        while (at > 0 && d < best[at - 1]) {
            best[at] = best[at - 1];
            out[at] = out[at - 1];
            --at;
        }
        best[at] = d;
        out[at] = candidates[i];
    }
    // Counting from the front lets throwBolt() use the result as the bound of a random index into
    // out.
    if (Item::isLive(out[0].get()) && Item::isLive(out[1].get()) && Item::isLive(out[2].get()))
        return 3;
    if (Item::isLive(out[0].get()) && Item::isLive(out[1].get()))
        return 2;
    return Item::isLive(out[0].get()) ? 1 : 0;
}

// Clears both ground handles, also when the marker is already gone, so it can be called at any
// time.
void SpellLightningStorm::removeGroundMarker()
{
    if (Item* marker = groundMarker.get(); Item::isLive(marker))
        destroyItem(marker);
    groundMarker.release();
    groundBolt.release();
}

void SpellLightningStorm::boltAtGround(Item* cloud)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    // There is one marker handle, so the old marker must be destroyed before a new one overwrites
    // it and leaves it behind in the world.
    removeGroundMarker();
    const Vector3 from = GreatSpellServices::positionOf(cloud);
    // Each axis shifts by -384 to 383 units while the height stays that of the cloud.
    const Vector3 above(from.x + static_cast<float>(randomBelow(768) - 384),
                        from.y + static_cast<float>(randomBelow(768) - 384), from.z);
    // The first sweep drops up to 5000 units to find the spot, the second runs from the cloud
    // towards it, so that something in between takes the bolt instead.
    const Vector3 ground = world->sweep(above, above - Vector3(0, 0, 5000), 1.0f, 0);
    const Vector3 stop = world->sweep(from, ground, 1.0f, 0);
    Item* marker = world->createItem(MarkerType, WorldPoint(stop), Quaternion(), spelllightningstorm::MarkerFlags);
    if (!Item::isLive(marker))
        return;
    // Stored before the effect starts: if that fails, the next run() sees a marker without a live
    // bolt and removes it.
    groundMarker = marker;
    logMessage("magic: bolt at ground");
    groundBolt = SpellEffectStarter::itemToItem(SpellNumber, 5, cloud, marker, spelllightningstorm::noWords);
}

void SpellLightningStorm::throwBolt(Item* cloud)
{
    boltTarget.release();
    ItemHandle found[3];
    const int count = findBoltTargets(found);
    if (count > 0) {
        boltTarget = found[randomBelow(count)];
        Item* victim = boltTarget.get();
        logMessage("magic: bolt at NPC %d", victim->type());
        Item* bolt = SpellEffectStarter::itemToItem(SpellNumber, 5, cloud, victim, spelllightningstorm::noWords);
        // A bolt at a target that cannot start ends the whole storm, whereas a failed ground bolt
        // merely costs this turn.
        if (!Item::isLive(bolt)) {
            fail();
            return;
        }
        boltItem = bolt;
        stage = 3;
    } else {
        boltAtGround(cloud);
    }
    // The next bolt is due in 1000 to 4999 ms, whichever kind was thrown.
    boltTimer = randomBelow(4000) + 1000;
}

void SpellLightningStorm::run()
{
    if (result == 0) {
        if (stage == 2) {
            // The result is not looked at: the cloud appears on the next run whether or not a clip
            // plays.
            playCastAnimation();
            stage = 3;
        } else if (stage == 3) {
            const int words[4] = {StormTicks, -1, -1, -1};
            Item* cloud = SpellEffectStarter::itemToItem(SpellNumber, 3, caster.get(), target.get(), words);
            if (!Item::isLive(cloud)) {
                fail();
                return;
            }
            createdItem = cloud;
            // The first bolt comes sooner than later ones, after 1000 to 1999 ms.
            boltTimer = randomBelow(1000) + 1000;
            fireEndCallback();
            result = 1;
            stage = 2;
        }
        return;
    }
    Item* cloud = createdItem.get();
    if (!Item::isLive(cloud)) {
        fail();
        return;
    }
    // The marker has to last as long as the effect aimed at it, so it is cleared once that bolt is
    // over.
    if (groundMarker.get() && !Item::isLive(groundBolt.get()))
        removeGroundMarker();
    // Counts down in stage 3 too, so if a bolt stays in the air past the interval, the next one is
    // thrown as soon as stage 2 runs again.
    boltTimer -= static_cast<std::int32_t>(GreatSpellServices::gameStepMs());
    if (stage == 2) {
        if (boltTimer < 0)
            throwBolt(cloud);
    } else if (stage == 3) {
        if (Item::isLive(boltItem.get()))
            return;
        // The blast is centred where the target stands now, not where it was when the bolt was
        // thrown. If the target is gone there is no damage, but the storm goes on.
        if (Item* struck = boltTarget.get(); Item::isLive(struck))
            applyAreaDamage(spelllightningstorm::BlastRadius, rollDamage(), GreatSpellServices::positionOf(struck), spelllightningstorm::DamageBits, caster,
                            spelllightningstorm::NpcsAndItems);
        stage = 2;
    }
}

void SpellLightningStorm::terminate()
{
    // The marker is an item of the world and would outlast the spell; the guard keeps a repeated
    // call from clearing it again.
    if (!ended && !hasFlag(FlagTerminated))
        removeGroundMarker();
    Spell::terminate();
}

int SpellLightningStorm::save(std::FILE* file)
{
    using namespace savefields;
    // The order of the fields must match load(), and the first failed write stops the chain and
    // returns 0.
    return Spell::save(file) == 1 && writeWord(file, spelllightningstorm::recordVersion) && writeWord(file, boltItem.save())
                   && writeWord(file, boltTarget.save()) && writeInt(file, boltTimer) && writeZeros(file, 4)
               ? 1
               : 0;
}

int SpellLightningStorm::load(std::FILE* file)
{
    using namespace savefields;
    std::uint32_t version = 0, bolt = 0, struck = 0;
    if (Spell::load(file) != 1 || !readWord(file, version) || version != spelllightningstorm::recordVersion || !readWord(file, bolt)
        || !readWord(file, struck) || !readInt(file, boltTimer) || !skipWords(file, 4))
        return 0;
    // The handles are resolved only after the whole record has been read; a short record or
    // another version leaves both untouched.
    boltItem.load(bolt);
    boltTarget.load(struck);
    return 1;
}

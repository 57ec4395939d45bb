/*
 * Raises a crystal barrier step by step, each run acting on the pair of result and stage. (0, 2)
 * starts a conjuring effect, (0, 3) waits for it to vanish and then raises the barrier, (1, 2)
 * watches the barrier and (1, 3) ends the spell. The cast animation's events write the same stage
 * field, so what they cause depends on the phase they arrive in. createdItem holds first the
 * conjuring effect, then the barrier.
 */
#include "magic/spells/SpellCrystalBarrier.h"

#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "scene/Element.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <vector>

namespace spellcrystalbarrier {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr float SearchRadius = 80.0f;
constexpr float CrystalSpacing = 160.0f;
constexpr float HeadRoom = 80.0f;
constexpr std::size_t MostItems = 4096;

} // namespace spellcrystalbarrier

SpellCrystalBarrier::SpellCrystalBarrier(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                         int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellCrystalBarrier");
    // With no conjuring effect to wait for, the first run finds no live createdItem and raises the
    // barrier at once.
    if (castFlags & InstantCast)
        stage = 3;
}

SpellCrystalBarrier::SpellCrystalBarrier()
{
    procType = ProcType;
    setName("SpellCrystalBarrier");
}

bool SpellCrystalBarrier::canCastOn(Item*, Item* target)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || !Item::isLive(target) || target->type() != MarkerType)
        return false;
    const Vector3 p = Vector3::fromPosition(world->position(target));
    std::vector<Item*> near;
    world->collectInSphere(p, spellcrystalbarrier::SearchRadius, near, spellcrystalbarrier::MostItems);
    for (Item* item : near) {
        // The search is centred on the marker itself, which must not count as an obstacle.
        if (!Item::isLive(item) || item == target)
            continue;
        const Vector3 at = Vector3::fromPosition(world->position(item));
        if (item->type() == CrystalType)
            return (at - p).length() >= spellcrystalbarrier::CrystalSpacing;
        if (item->type() >= 512)
            continue;
        const Element* model = world->element(item);
        const float reach = (model ? model->radius : 0.0f) + spellcrystalbarrier::SearchRadius;
        if ((at - p).lengthXY() >= reach)
            return false;
        const float dz = at.z - p.z;
        return dz <= 0.0f || dz >= spellcrystalbarrier::HeadRoom;
    }
    return true;
}

void SpellCrystalBarrier::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellCrystalBarrier>, nullptr, canCastOn);
}

void SpellCrystalBarrier::run()
{
    if (result == 0 && stage == 2) {
        playCastAnimation();
        createdItem = SpellEffectStarter::itemToItem(SpellNumber, 2, caster.get(), target.get(), spellcrystalbarrier::noWords);
        if (!Item::isLive(createdItem.get())) {
            fail();
            return;
        }
        stage = 3;
    } else if (result == 0 && stage == 3) {
        if (Item::isLive(createdItem.get()))
            return;
        holdCastPose();
        // castFlags 1 gives the endless barrier; castFlags 9 (bits 0 and 3) or a normal cast gives
        // 450 ticks.
        const bool forever = (castFlags & InstantCast) && !(castFlags & ItemConsumed);
        const int words[4] = {forever ? ForeverTicks : BarrierTicks, -1, -1, -1};
        createdItem = SpellEffectStarter::itemToItem(SpellNumber, 3, caster.get(), target.get(), words);
        // Fired before the check below, so the callback comes whether or not the barrier could be
        // made.
        fireEndCallback();
        if (!Item::isLive(createdItem.get())) {
            fail();
            return;
        }
        // Both fields change together: with stage left at 3 the next run would end the spell.
        result = 1;
        stage = 2;
    } else if (result == 1 && stage == 2) {
        if (!Item::isLive(createdItem.get()))
            stage = 3;
    } else if (result == 1 && stage == 3) {
        fail();
    }
}

void SpellCrystalBarrier::onCastContact(int animationId, int)
{
    // The phase is not checked: with result 1 this makes the next run end the spell, while with
    // result 0 and stage 3 it changes nothing.
    if (animationId == castAnimation)
        stage = 3;
}

void SpellCrystalBarrier::onCastAnimationEnd(int animationId)
{
    if (stage == 2 && animationId == castAnimation)
        stage = 3;
}

int SpellCrystalBarrier::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellCrystalBarrier::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}

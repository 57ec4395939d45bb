/*
 * Keeps one sun over a caster even when casts overlap. A new spell that finds another of its kind
 * copies that one's phase and sun handle, so it can skip its own casting; once running, it only
 * checks whether its time is spent. On ending, a spell passes result, stage and, where needed, the
 * sun to its follower before the base class finishes it.
 */
#include "magic/spells/SpellDay.h"

#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "world/Item.h"

namespace spellday {

constexpr int CastVariant = 3;
constexpr int SunVariant = 4;

} // namespace spellday

SpellDay::SpellDay(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    join();
}

SpellDay::SpellDay()
{
    join();
}

void SpellDay::join()
{
    procType = ProcType;
    setName("SpellDay");
    Spell* other = magicManager ? magicManager->getNextOfKind(this) : nullptr;
    if (!other)
        return;
    result = other->getResult();
    createdItem = other->getCreatedItem();
}

void SpellDay::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellDay>, []() -> Spell* { return new SpellDay; });
}

void SpellDay::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    // A spell that joined a running one already has result 1 and skips this step.
    if (result == 0) {
        playCastAnimation();
        if (!startEffectAtCaster(spellday::CastVariant))
            return;
        fireEndCallback();
        result = 1;
        return;
    }
    if (result != 1)
        return;
    if (lastingTimeSpent(itemCastDurationMs))
        fail();
}

void SpellDay::terminate()
{
    if (!ended && !hasFlag(FlagTerminated) && magicManager)
        if (Spell* follower = magicManager->getNextOfKind(this)) {
            Item* sun = follower->getCreatedItem().get();
            if (Item::isLive(sun)) {
                // Both hold the same sun: letting go of this handle first keeps the base terminate
                // from taking it away from the follower.
                if (sun == createdItem.get())
                    createdItem.release();
            } else if (Item::isLive(createdItem.get())) {
                // The follower has no live sun, so this one moves over: set there, released here.
                follower->setCreatedItem(createdItem);
                createdItem.release();
            }
            follower->setResult(result);
            follower->setStage(stage);
        }
    Spell::terminate();
}

int SpellDay::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellDay::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}

void SpellDay::restoreState(SpellSnapshotNode& node)
{
    Spell::restoreState(node);
    // Goes straight to the sun, without the cast animation or the end callback.
    if (startEffectAtCaster(spellday::SunVariant))
        result = 1;
}

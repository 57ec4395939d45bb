/*
 * Drives the process by its stage: construction sets 2, a run that gets a flourish moves to 3, and
 * the run after that reports and ends.
 */
#include "magic/SpellFailure.h"

#include "magic/SpellEffectStarter.h"
#include "world/Item.h"

namespace {

constexpr int EffectVariant = 2;
constexpr int ShowingStage = 3;

} // namespace

SpellFailure::SpellFailure(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                           int callback, int kind)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback), failureKind(failureKindOf(kind))
{
    procType = 0;
    setName("SpellFailure");
    stage = 2;
    if (!Item::isLive(casterItem) || casterItem->type() >= 512)
        fail();
}

int SpellFailure::failureKindOf(int kind)
{
    const int element = kind % 4;
    // Kind 45 leaves 1 and gives 1; kind 44 leaves 0 and gives 4. C++ remainders keep the sign, so
    // -3 gives -3.
    return element == 0 ? 4 : element;
}

void SpellFailure::run()
{
    if (stage == 2) {
        playCastAnimation();
        const int parameters[4] = {failureKind, -1, -1, -1};
        Item* flourish = SpellEffectStarter::atItem(spellId, EffectVariant, caster.get(), parameters);
        if (!flourish) {
            fail();
            return;
        }
        createdItem = flourish;
        stage = ShowingStage;
    } else if (stage == ShowingStage) {
        fireEndCallback();
        fail();
    }
}

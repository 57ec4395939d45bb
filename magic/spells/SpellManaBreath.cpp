/*
 * run() is a small state machine: the first call starts the cast effect and fires the end
 * callback, later calls wait for that effect to disappear, and from then on each call asks the
 * swim test whether the bubble belongs on the caster. The swim test is one function pointer shared
 * by every instance. restoreState() skips the casting and puts the process straight into the
 * active phase.
 */
#include "magic/spells/SpellManaBreath.h"

#include "magic/SpellClasses.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "motion/movement/QOMovementCon.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace spellmanabreath {

constexpr int CastVariant = 2;
constexpr int BubbleVariant = 3;

// Any missing link, whether the world, a live avatar or its movement controller, counts as not
// swimming.
bool avatarSwims()
{
    UsecodeWorld* world = usecodeWorld();
    Item* avatar = world ? world->avatar() : nullptr;
    if (!Item::isLive(avatar))
        return false;
    const QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(avatar));
    return controller && controller->getTravelType() == QOMovementCon::SWIM;
}

SpellManaBreath::SwimTest swimTest = avatarSwims;

} // namespace spellmanabreath

void SpellManaBreath::setSwimTest(SwimTest test)
{
    spellmanabreath::swimTest = test ? test : spellmanabreath::avatarSwims;
}

SpellManaBreath::SpellManaBreath(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellManaBreath");
}

SpellManaBreath::SpellManaBreath()
{
    procType = ProcType;
    setName("SpellManaBreath");
}

void SpellManaBreath::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellManaBreath>, []() -> Spell* { return new SpellManaBreath; });
}

void SpellManaBreath::run()
{
    if (!casterOrEnd())
        return;
    if (result == 0) {
        upkeepMs = 0;
        if (!startEffectAtCaster(spellmanabreath::CastVariant))
            return;
        fireEndCallback();
        result = 1;
        stage = 2;
        return;
    }
    if (result != 1)
        return;
    if (stage == 2) {
        if (!Item::isLive(createdItem.get()))
            stage = 3;
        return;
    }
    if (stage != 3)
        return;
    // The return skips lastingTimeSpent() below, which is what keeps time out of the water from
    // being counted.
    if (!spellmanabreath::swimTest()) {
        destroyItem(createdItem.get());
        createdItem.release();
        return;
    }
    // Makes the bubble on the first swim and again after each return to the water; if it can't be
    // started, this run counts no time.
    if (!Item::isLive(createdItem.get()) && !startEffectAtCaster(spellmanabreath::BubbleVariant))
        return;
    if (lastingTimeSpent(ItemCastDurationMs))
        fail();
}

int SpellManaBreath::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellManaBreath::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}

void SpellManaBreath::restoreState(SpellSnapshotNode& node)
{
    Spell::restoreState(node);
    procType = ProcType;
    setName("SpellManaBreath");
    // Set after the base restore so that these values win, and the cast effect and end callback
    // are not repeated.
    result = 1;
    stage = 3;
}

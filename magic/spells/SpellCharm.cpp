/*
 * Charms an NPC through the combat system and keeps watch until time, upkeep or the target runs
 * out. The first run makes the charm, and later runs step through stages 2, 3 and 5, with the
 * animation callbacks moving 2 to 3. Spells of the same kind share one charm: join copies a
 * running spell's progress into a new one, and terminate passes it back to the next. Allegiance is
 * restored both when the time is spent and in the destructor, so the other ways of ending are
 * covered too.
 */
#include "magic/spells/SpellCharm.h"

#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace spellcharm {

constexpr int noWords[4] = {-1, -1, -1, -1};

bool shownItem(const Item* item)
{
    return Item::isLive(item) && (item->flags() & Item::flagShown) != 0;
}

bool deadNpc(const Item* item)
{
    // The item must not be null; one without an NPC record counts as not dead.
    const NPCRecord* record = item->type() < 512 ? getNpcRecord(item->type()) : nullptr;
    return record && (record->flags & NPCRecord::flagDead) != 0;
}

} // namespace spellcharm

SpellCharm::SpellCharm(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    join();
}

SpellCharm::SpellCharm()
{
    procType = ProcType;
    join();
}

SpellCharm::~SpellCharm()
{
    if (Item* charmed = target.get(); Item::isLive(charmed) && combatSystem)
        combatSystem->restoreAllegiance(charmed);
}

bool SpellCharm::canCastOn(Item* casterItem, Item* targetItem)
{
    return Item::isLive(casterItem) && Item::isLive(targetItem) && targetItem->type() < 512
        && !(casterItem->type() == 0 && targetItem->type() == UncharmableType);
}

void SpellCharm::registerClass()
{
    SpellClasses::set(
        SpellNumber, makeSpell<SpellCharm>, []() -> Spell* { return new SpellCharm; }, canCastOn);
}

void SpellCharm::join()
{
    setName(castFlags & InstantCast ? "ItemCharm" : "SpellCharm");
    Spell* running = magicManager ? magicManager->getNextOfKind(this) : nullptr;
    if (!running)
        return;
    // A running spell at result 1 and stage 5 puts this one straight into the lasting stage, with
    // no second cast animation, effect or call to charm.
    result = running->getResult();
    stage = running->getStage();
    if (Item::isLive(running->getCreatedItem().get()))
        createdItem = running->getCreatedItem();
}

void SpellCharm::run()
{
    Item* charmed = target.get();
    // The target is checked before the caster, so a vanished or hidden one ends the spell before
    // casterOrEnd is reached.
    if (!spellcharm::shownItem(charmed)) {
        fail();
        return;
    }
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0) {
        if (playCastAnimation()) {
            stage = 2;
        } else {
            // With no animation there will be no animation callback to wait for, so the end
            // callback fires now.
            stage = 3;
            fireEndCallback();
        }
        result = 1;
        // Only a caster of type 0 gets the linking effect, and only then does a missing effect end
        // the spell, before any allegiance has changed.
        if (casterItem->type() == 0) {
            createdItem = SpellEffectStarter::itemToItem(SpellNumber, 2, casterItem, charmed, spellcharm::noWords);
            if (!Item::isLive(createdItem.get())) {
                fail();
                return;
            }
        }
        if (combatSystem)
            combatSystem->charm(casterItem, charmed);
        upkeepMs = 0;
        return;
    }
    if (result == 1)
        runCharm(charmed);
}

void SpellCharm::runCharm(Item* charmed)
{
    switch (stage) {
    case 2:
        // An instant cast does not wait for the animation; any other stays here until
        // onCastAnimationEnd moves it on.
        if (castFlags & InstantCast)
            stage = 5;
        break;
    case 3:
        holdCastPose();
        stage = 5;
        break;
    case 5:
        if (lastingTimeSpent(InstantCharmMs)) {
            if (combatSystem)
                combatSystem->restoreAllegiance(charmed);
            fail();
        } else if (spellcharm::deadNpc(charmed) || !spellcharm::shownItem(charmed)) {
            fail();
        }
        break;
    default: break;
    }
}

void SpellCharm::terminate()
{
    if (!ended && !hasFlag(FlagTerminated) && magicManager)
        if (Spell* follower = magicManager->getNextOfKind(this)) {
            follower->setResult(result);
            follower->setStage(stage);
            // A live effect the follower already has is kept; otherwise it takes this one.
            if (!Item::isLive(follower->getCreatedItem().get()))
                follower->setCreatedItem(createdItem);
            // Dropped before Spell::terminate runs, so the base finds no effect item here that the
            // follower still needs.
            createdItem.release();
        }
    Spell::terminate();
}

int SpellCharm::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellCharm::load(std::FILE* file)
{
    const int loaded = plainspellrecord::load(*this, file);
    // The constructor chose the name before the saved castFlags were known, so it is chosen again.
    setName(castFlags & InstantCast ? "ItemCharm" : "SpellCharm");
    return loaded;
}

void SpellCharm::onCastContact(int animationId, int)
{
    // Contact counts as the end of the animation; if the real end follows, stage is already 3 and
    // it is ignored.
    onCastAnimationEnd(animationId);
}

void SpellCharm::onCastAnimationEnd(int animationId)
{
    // Other animations and late calls are ignored, so the end callback fires once per wait.
    if (animationId == castAnimation && result == 1 && stage == 2) {
        stage = 3;
        fireEndCallback();
    }
}

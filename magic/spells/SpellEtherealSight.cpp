/*
 * Casts once, then searches the caster's surroundings on every run and starts a reveal effect on
 * each item that qualifies. scan() drops finished reveals, collects the items nearby and records
 * each new reveal with its effect item, which is how revealRunsOn() keeps an item from getting two
 * at once. terminate() stops the reveals through their shared id. saveState() removes the glow,
 * and restoreState() starts a new one and forgets the old reveals.
 */
#include "magic/spells/SpellEtherealSight.h"

#include "effects/Poof.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>

namespace spelletherealsight {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr int CastVariant = 2;
constexpr int GlowVariant = 3;
constexpr int RevealVariant = 5;
constexpr int TransparencyProperty = 32;

} // namespace spelletherealsight

SpellEtherealSight::SpellEtherealSight(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                       int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellEtherealSight");
}

SpellEtherealSight::SpellEtherealSight()
{
    procType = ProcType;
    setName("SpellEtherealSight");
}

void SpellEtherealSight::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellEtherealSight>, []() -> Spell* { return new SpellEtherealSight; });
}

void SpellEtherealSight::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem)
        return;
    if (result == 0) {
        playCastAnimation();
        SpellEffectStarter::atItem(SpellNumber, spelletherealsight::CastVariant, casterItem, spelletherealsight::noWords);
        // If the glow cannot start, result stays 0 and the end callback is not fired from here.
        if (!startEffectAtCaster(spelletherealsight::GlowVariant))
            return;
        result = 1;
        fireEndCallback();
        return;
    }
    if (result != 1)
        return;
    if (lastingTimeSpent(itemCastDurationMs)) {
        fail();
        return;
    }
    scan(casterItem);
}

bool SpellEtherealSight::revealRunsOn(const Item* item) const
{
    return std::any_of(reveals.begin(), reveals.end(), [item](const Reveal& r) { return r.item.get() == item; });
}

void SpellEtherealSight::scan(Item* casterItem)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    // Must come before the loop, which trusts this list. A reveal counts as over when its item or
    // its effect item is gone; an item that is still hidden then qualifies again.
    std::erase_if(reveals, [](const Reveal& r) { return !Item::isLive(r.item.get()) || !Item::isLive(r.watch.get()); });
    found.clear();
    // The limit is the largest size_t, so the number of items collected is not capped.
    world->collectInSquare(Vector3::fromPosition(world->position(casterItem)), static_cast<float>(ScanHalfSize),
                           found, static_cast<std::size_t>(-1));
    for (Item* item : found) {
        // All four conditions must hold. A hidden, untagged item with transparency 254, for
        // example, is passed over.
        if (!(item->flags() & Item::flagHidden) || item->tag() != 0
            || world->getProperty(item, spelletherealsight::TransparencyProperty) != HiddenTransparency || revealRunsOn(item))
            continue;
        // The id is taken only at the first reveal, so -1 tells terminate() that there is nothing
        // to stop.
        if (revealEffectId == -1)
            revealEffectId = Poof::newEffectId();
        const int words[4] = {revealEffectId, ScanHalfSize, -1, -1};
        Item* watch = SpellEffectStarter::itemToItem(SpellNumber, spelletherealsight::RevealVariant, casterItem, item, words);
        // An item whose effect did not start is not recorded, so the next scan tries it again.
        if (Item::isLive(watch))
            reveals.push_back({ItemHandle(item), ItemHandle(watch)});
    }
}

void SpellEtherealSight::terminate()
{
    // Only the first termination gets through, and only if no other sight still needs the reveals;
    // without a manager the spell counts as alone.
    if (!ended && !hasFlag(FlagTerminated) && revealEffectId != -1
        && (!magicManager || magicManager->isAloneOfKind(this)))
        Poof::stopEffect(revealEffectId, stopRevealAtOnce);
    Spell::terminate();
}

int SpellEtherealSight::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellEtherealSight::load(std::FILE* file)
{
    stopRevealAtOnce = false;
    return plainspellrecord::load(*this, file);
}

void SpellEtherealSight::saveState(SpellSnapshotNode& node)
{
    // terminate() hands this on to stopEffect(); load() sets it back to false.
    stopRevealAtOnce = true;
    destroyItem(createdItem.get());
    createdItem.release();
    Spell::saveState(node);
}

void SpellEtherealSight::restoreState(SpellSnapshotNode& node)
{
    Spell::restoreState(node);
    // The id and the reveals from before the carry-over are dropped, so the next scan takes a new
    // id. Setting result to 1 goes straight to scanning, with no second cast animation or end
    // callback.
    revealEffectId = -1;
    reveals.clear();
    if (startEffectAtCaster(spelletherealsight::GlowVariant))
        result = 1;
}

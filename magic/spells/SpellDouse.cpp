/*
 * Puts water on one item or on a whole place. canCastOn accepts a fitting item directly, or a
 * target marker with at least one coolable item near it. contact makes a similar split: a marker
 * gets area damage around it, another live target a single Damage event. Both ways carry WaterBit,
 * and the search and the area damage share PlaceRadius, so a change to it moves both.
 */
#include "magic/spells/SpellDouse.h"

#include "magic/SpellClasses.h"
#include "magic/spells/SpellMaker.h"
#include "magic/spells/SpellTargets.h"
#include "usecode/AreaDamage.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/UsecodeArgs.h"

#include <vector>

namespace spelldouse {

constexpr int FireItemBase = 576;
constexpr int CoolableType = 3757;
constexpr std::uint32_t WaterBit = 128;
constexpr std::uint32_t ItemsAndNpcs = 3;

Vector3 positionOf(Item* item)
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? Vector3::fromPosition(world->position(item)) : Vector3();
}

bool isMarker(Item* item)
{
    return Item::isLive(item) && item->type() == Spell::MarkerType;
}

} // namespace spelldouse

SpellDouse::SpellDouse(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : ContactSpell(SpellNumber, ProcType, "SpellDouse", casterItem, targetItem, flags, animation, callback)
{
}

SpellDouse::SpellDouse() : ContactSpell(ProcType, "SpellDouse") {}

bool SpellDouse::canCastOn(Item*, Item* target)
{
    if (!Item::isLive(target))
        return false;
    if (target->type() == spelldouse::CoolableType || spelltargets::baseTypeOf(target) == spelldouse::FireItemBase)
        return true;
    if (!spelldouse::isMarker(target))
        return false;
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return false;
    std::vector<Item*> near;
    world->collectInSquare(spelldouse::positionOf(target), static_cast<float>(PlaceRadius), near, areaCandidateLimit);
    // One match is enough. The marker lies inside its own search area and is skipped.
    for (Item* item : near)
        if (item != target && Item::isLive(item) && spelltargets::baseTypeOf(item) == spelldouse::CoolableType)
            return true;
    return false;
}

bool SpellDouse::contact()
{
    Item* t = target.get();
    // The marker is tested first because it is a live item too and would otherwise get the single
    // event.
    if (spelldouse::isMarker(t))
        applyAreaDamage(
            PlaceRadius, 0, spelldouse::positionOf(t), spelldouse::WaterBit, caster, spelldouse::ItemsAndNpcs);
    else if (Item::isLive(t))
        sendUsecodeEvent(t, usecodeEvent::Damage, caster.get(), 0, static_cast<std::int32_t>(spelldouse::WaterBit));
    // Also returned when the target is gone and nothing was done.
    return true;
}

void SpellDouse::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellDouse>, nullptr, canCastOn);
}

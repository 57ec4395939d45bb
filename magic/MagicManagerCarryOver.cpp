// MagicManager: the avatar's lasting spells across a map change, and the free-spot probe.

#include "magic/MagicManager.h"

#include "core/Vector3.h"
#include "magic/Spell.h"
#include "magic/SpellClasses.h"
#include "magic/WaitProcess.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

namespace {

constexpr int probeType = 4516;

bool isCarried(int spell)
{
    return spell == 7 || spell == 11 || spell == 18 || spell == 19 || spell == 26 || spell == 28;
}

} // namespace

void MagicManager::snapshotLastingSpells()
{
    for (auto it = active_.begin(); it != active_.end();) {
        Spell* spell = it->getSpell();
        ++it;
        if (!spell || !isCarried(spell->getSpellId()))
            continue;
        Item* caster = spell->getCaster().get();
        if (!Item::isLive(caster) || caster->type() != 0)
            continue;
        carried_.emplace_back();
        spell->saveState(carried_.back());
        // Its end drops its entry; the walk already stands on the next one, unless the end took
        // that too, in which case the walk starts over.
        const std::size_t before = active_.size();
        spell->fail();
        if (active_.size() + 1 < before)
            it = active_.begin();
    }
}

void MagicManager::restoreCarriedSpells(bool deferred)
{
    if (deferred) {
        new WaitProcess(1);
        return;
    }
    UsecodeWorld* world = usecodeWorld();
    Item* avatar = world ? world->avatar() : nullptr;
    while (!carried_.empty()) {
        SpellSnapshotNode& node = carried_.front();
        if (node.snapshot) {
            // Only the avatar's spells are carried, and the map change gave the avatar a new item:
            // the spell goes on with that one.
            if (!Item::isLive(node.snapshot->caster.get()) && Item::isLive(avatar))
                node.snapshot->caster = avatar;
            if (Spell* spell = createBlankSpell(node.snapshot->spellId))
                spell->restoreState(node);
        }
        carried_.pop_front();
    }
}

Spell* MagicManager::createBlankSpell(int spell)
{
    return isCarried(spell) ? SpellClasses::makeBlank(spell) : nullptr;
}

bool MagicManager::isSpotFree(float x, float y, float z, float radius, float height)
{
    UsecodeWorld* world = usecodeWorld();
    const WorldPoint point(Vector3(x, y, z));
    ItemHandle probe = createItemOfType(probeType, point, Item::flagSolid);
    Item* item = probe.get();
    if (!world || !Item::isLive(item))
        return false;
    item->setFlags(item->flags() | Item::flagSolid);
    const float side = (radius + 5.0f) * 0.03125f;
    world->setScale(item, Vector3(side, side, (height + 2.0f) * 0.015625f), false);
    const bool fits = world->place(item, point, world->orientation(item), true);
    world->destroyItem(item);
    return fits;
}

/*
 * Burns what a ring-shaped effect reaches, judging by the ring item's current scale. Candidates
 * are gathered once around the ring, as characters to damage and objects to send a damage event;
 * each run then packs the two lists and tests their entries against a height band and the current
 * radius. A burnt entry loses its handle, so it is not hit again from the same list. The lists are
 * not saved: a loaded watcher gathers them again on its first run.
 */
#include "magic/spells/FireRingWatcher.h"

#include "core/CrashBox.h"
#include "core/SaveFields.h"
#include "magic/MagicManager.h"
#include "magic/SpellEffectStarter.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"
#include "world/UsecodeArgs.h"

#include <vector>

using namespace savefields;

namespace fireringwatcher {

constexpr std::uint32_t recordVersion = 1;
constexpr int HitVariant = 5;
constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr float SearchHalfSize = 512.0f;

int combatTargets(Item* casterItem, Item** out, int capacity)
{
    // Without a combat system or a live caster there are no targets, though burnables are still
    // gathered.
    return combatSystem && Item::isLive(casterItem) ? combatSystem->collectTargets(casterItem->type(), out, capacity)
                                                     : 0;
}

FireRingWatcher::TargetCollector targetCollector = combatTargets;

Vector3 positionOf(UsecodeWorld& world, const Item* item)
{
    return Vector3::fromPosition(world.position(item));
}

// A target's height is its model height; a burnable's, its bounding box's.
float bodyHeightOf(UsecodeWorld& world, const Item* item)
{
    // An item without a model counts as height 0, so only its base is tested against the band.
    const Element* element = world.element(item);
    return element ? element->cylinderHeight : 0.0f;
}

float heightOf(UsecodeWorld& world, const Item* item)
{
    const Element* element = world.element(item);
    return element ? element->maximum.z - element->minimum.z : 0.0f;
}

} // namespace fireringwatcher

void FireRingWatcher::setTargetCollector(TargetCollector collector)
{
    // Null restores the combat collector, so collect can call the pointer unchecked.
    fireringwatcher::targetCollector = collector ? collector : fireringwatcher::combatTargets;
}

FireRingWatcher::FireRingWatcher(Item* ringItem, Item* casterItem, int spell)
    : ring(ringItem), caster(casterItem), spellId(spell)
{
    procType = ProcType;
    // The ring must already be live here: otherwise both lists stay empty, and the first run ends
    // the process.
    collect();
}

FireRingWatcher::FireRingWatcher()
{
    procType = ProcType;
    setName("FireRingWatcher");
    setRunMask(63);
    recollect = true;
}

void FireRingWatcher::collect()
{
    recollect = false;
    setName("FireRingWatcher");
    setRunMask(63);
    // Old handles must go, not just the counts: compact walks the whole arrays and would bring
    // leftovers back into the lists.
    for (ItemHandle& h : targets)
        h.release();
    for (ItemHandle& h : burnables)
        h.release();
    targetCount = burnableCount = 0;
    UsecodeWorld* world = usecodeWorld();
    Item* ringItem = ring.get();
    if (!world || !Item::isLive(ringItem))
        return;
    // The centre and band are fixed here and not read again, so a ring that moves later still
    // burns around this point.
    centre = fireringwatcher::positionOf(*world, ringItem);
    topZ = centre.z + Above;
    bottomZ = centre.z - Below;

    Item* found[MaxTargets] = {};
    // A replacement collector may report more than it was given room for; the clamp keeps the loop
    // inside the array.
    targetCount = std::min(fireringwatcher::targetCollector(caster.get(), found, MaxTargets), static_cast<int>(MaxTargets));
    for (int i = 0; i < targetCount; ++i)
        targets[static_cast<std::size_t>(i)] = found[i];

    std::vector<Item*> near;
    // The search itself has no limit, because the burnable cap must count only items that pass the
    // filter below.
    world->collectInSquare(centre, fireringwatcher::SearchHalfSize, near, static_cast<std::size_t>(-1));
    for (Item* item : near) {
        if (burnableCount == MaxBurnables)
            break;
        const Type* type = Type::get(item->type());
        if ((item->flags() & Item::flagCompact) || !type || type->baseType != BurnableBaseType)
            continue;
        burnables[static_cast<std::size_t>(burnableCount++)] = item;
    }
}

void FireRingWatcher::compact()
{
    // The whole list: a burnt slot lowered the count while the live ones after it still stand.
    auto squeeze = [](auto& list, int& count) {
        // Live entries slide forward in order: A, empty, C becomes A, C with a count of 2.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (Item::isLive(list[i].get())) {
                if (kept != i)
                    list[kept] = list[i];
                ++kept;
            }
        // Clears the slots whose handles were moved forward; otherwise C would stand in two slots
        // and could be burnt twice.
        for (std::size_t i = kept; i < list.size(); ++i)
            list[i].release();
        count = static_cast<int>(kept);
    };
    squeeze(targets, targetCount);
    squeeze(burnables, burnableCount);
}

bool FireRingWatcher::inBand(float baseZ, float height) const
{
    const float top = baseZ + height;
    // One end of the body inside the band is enough, limits included.
    return (baseZ >= bottomZ && baseZ <= topZ) || (top >= bottomZ && top <= topZ);
}

bool FireRingWatcher::withinRadius(const Vector3& at, float radius) const
{
    const float dx = at.x - centre.x, dy = at.y - centre.y;
    // Height plays no part. An offset of (3, 4) gives 25, which is inside radius 6 (36) but not
    // radius 5 (25).
    return dx * dx + dy * dy < radius * radius;
}

void FireRingWatcher::run()
{
    if (recollect)
        collect();
    // Must come before the burning loops, which stop at the first dead slot and trust the counts.
    compact();
    UsecodeWorld* world = usecodeWorld();
    Item* ringItem = ring.get();
    if (!world || !Item::isLive(ringItem)) {
        fail();
        return;
    }
    // Read on every run, so the reach follows the ring's scale: at scale 2 it is twice BaseRadius.
    const float radius = BaseRadius * world->scale(ringItem).x;
    burnTargets(radius);
    burnBurnables(radius);
}

void FireRingWatcher::burnTargets(float radius)
{
    UsecodeWorld& world = *usecodeWorld();
    Item* casterItem = caster.get();
    for (int i = 0; i < targetCount; ++i) {
        Item* t = targets[static_cast<std::size_t>(i)].get();
        if (!Item::isLive(t))
            break;
        const Vector3 at = fireringwatcher::positionOf(world, t);
        const float height = fireringwatcher::bodyHeightOf(world, t);
        // A miss keeps the target listed, since it may yet move into the band or the ring may
        // widen.
        if (!inBand(at.z, height) || !withinRadius(at, radius))
            continue;
        // The effect sits at 60% of the body's height: 60 above the base of a target 100 high.
        SpellEffectStarter::itemToPoint(spellId, fireringwatcher::HitVariant, casterItem, at + Vector3(0, 0, 0.6f * height), fireringwatcher::noWords);
        // Types of 512 and up get the effect but no damage. With no live caster the damage is
        // credited to -1.
        if (NPCRecord* record = t->type() < 512 ? getNpcRecord(t->type()) : nullptr)
            record->receiveDamage(magicManager ? magicManager->rollDamage(spellId, casterItem) : 0, at, 0, FireBits,
                                  Item::isLive(casterItem) ? casterItem->type() : -1);
        targets[static_cast<std::size_t>(i)].release();
        // The loop now ends one slot sooner: with three targets and the first hit, the third waits
        // for the next run, when compact sets the count right.
        --targetCount;
    }
}

void FireRingWatcher::burnBurnables(float radius)
{
    UsecodeWorld& world = *usecodeWorld();
    for (int i = 0; i < burnableCount; ++i) {
        ItemHandle& slot = burnables[static_cast<std::size_t>(i)];
        Item* item = slot.get();
        if (!Item::isLive(item))
            break;
        // Hidden items are dropped without lowering the count, so the loop still reaches the slots
        // behind them.
        if (!(item->flags() & Item::flagShown)) {
            slot.release();
            continue;
        }
        const Vector3 at = fireringwatcher::positionOf(world, item);
        // Dropped for good, unlike an item merely outside the radius, which stays listed because
        // the ring may still grow to it.
        if (!inBand(at.z, fireringwatcher::heightOf(world, item))) {
            slot.release();
            continue;
        }
        if (!withinRadius(at, radius))
            continue;
        logMessage("ring of fire: item %d burnt at %d %d %d", item->type(), static_cast<int>(at.x),
                   static_cast<int>(at.y), static_cast<int>(at.z));
        sendUsecodeEvent(item, usecodeEvent::Damage, nullptr, 0, FireBits);
        slot.release();
        --burnableCount;
    }
}

int FireRingWatcher::save(std::FILE* file)
{
    // The order must match load, which rejects any other version.
    return ItemProcess::save(file) == 1 && writeWord(file, fireringwatcher::recordVersion) && writeWord(file, caster.save())
                   && writeWord(file, ring.save()) && writeInt(file, spellId) && writeZeros(file, 4)
               ? 1
               : 0;
}

int FireRingWatcher::load(std::FILE* file)
{
    std::uint32_t version = 0, casterRow = 0, ringRow = 0;
    std::int32_t spell = 0;
    if (ItemProcess::load(file) != 1 || !readWord(file, version) || version != fireringwatcher::recordVersion
        || !readWord(file, casterRow) || !readWord(file, ringRow) || !readInt(file, spell) || !skipWords(file, 4))
        return 0;
    caster.load(casterRow);
    ring.load(ringRow);
    spellId = spell;
    // Gathering waits for the next run, which works from the restored ring and caster handles.
    recollect = true;
    return 1;
}

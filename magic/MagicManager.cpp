/*
 * Decides whether a spell may be cast, takes its price and starts it. castSpell passes a request
 * through a fixed row of checks and takes payment only near the end, so a cast stopped by an
 * earlier check costs nothing. The mana helpers share one discount rule, which keeps the check and
 * the payment in agreement. payForSpell offers the same payment to humanoid combatants through a
 * callback set up by the constructor, without going through castSpell's checks.
 */
#include "magic/MagicManager.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "magic/Spell.h"
#include "magic/SpellClasses.h"
#include "magic/SpellFailure.h"
#include "npc/ArmourTable.h"
#include "npc/CombatSystem.h"
#include "npc/HumanoidCombatant.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

// Set by the constructor and cleared by the destructor, so users must allow for null.
MagicManager* magicManager = nullptr;

namespace {

// An item type below this is an NPC, and the type is then also the number of its NPC record; type
// 0 is the avatar.
constexpr int npcTypeCount = 512;
constexpr int armouredPiece = 3;
constexpr int manaArmourSet = 7;
constexpr int firstNegationFlag = 365;   // earth, air, fire, water, then all

// Reads the item without a test, so callers check that it is live first.
bool isNpc(const Item* item)
{
    return item->type() < npcTypeCount;
}

bool isAvatar(const Item* item)
{
    return Item::isLive(item) && item->type() == 0;
}

// A quarter (at least 1 of a cost above 0) for the avatar in the mana-saving armour.
int armourCost(const Item* caster, int cost)
{
    if (!isAvatar(caster) || wornArmourSets[armouredPiece] != manaArmourSet)
        return cost;
    // A cost of 10 becomes 2 and a cost of 3 becomes 1, while a free spell stays free.
    const int quarter = cost / 4;
    return cost > 0 && quarter < 1 ? 1 : quarter;
}

bool isMarker(Item* item)
{
    return Item::isLive(item) && item->type() == Spell::MarkerType;
}

// Whether the target suits the row's target bits.
bool validTarget(const SpellInfo& row, Item* target)
{
    if (row.flags & SpellInfo::NoTarget)
        return true;
    // From here on the target must exist. The bits below are alternatives: one that fits is
    // enough.
    if (!Item::isLive(target))
        return false;
    if ((row.flags & SpellInfo::NpcTarget) && isNpc(target))
        return true;
    if ((row.flags & SpellInfo::MarkerTarget) && target->type() == Spell::MarkerType)
        return true;
    return (row.flags & SpellInfo::AnyItem) != 0;
}

} // namespace

MagicManager::MagicManager()
{
    magicManager = this;
    // The callback captures nothing and asks the global pointer at each call, so it does not hold
    // on to a particular manager and refuses payment when there is none.
    HumanoidCombatant::setSpellPayment([](Item* caster, int spell) {
        return magicManager && magicManager->payForSpell(caster, spell);
    });
}

MagicManager::~MagicManager()
{
    active_.clear();
    carried_.clear();
    readiedSpellItem_.release();
    // Only the manager that is still current clears the pointer and the callback; otherwise
    // destroying an older one would disable its successor.
    if (magicManager == this) {
        magicManager = nullptr;
        HumanoidCombatant::setSpellPayment(nullptr);
    }
}

// The mana check has to come first, because spendMana does not refuse a cost that is too high but
// stops at 0.
bool MagicManager::payForSpell(Item* caster, int spell) const
{
    const SpellInfo* row = table_.get(spell);
    if (!row || !hasEnoughMana(caster, spell))
        return false;
    spendMana(row->manaCost, caster);
    return true;
}

// Starts a SpellFailure process with the details of the cast and still returns null, so a caller
// cannot tell this outcome from a silent refusal. The caster is read for the log and must be
// valid.
Spell* MagicManager::fail(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                          int endCallbackIndex, const char* reason)
{
    logMessage("cast spell %d by %d: refused %s", spell, caster->type(), reason);
    new SpellFailure(caster, target, castFlags, castAnimation, endCallbackIndex, spell);
    return nullptr;
}

// The order of the checks matters: running spells are ended or dispelled before payment, so
// dispelling one's own spell costs no mana. Null means that no spell was started, for whatever
// reason.
Spell* MagicManager::castSpell(Item* caster, int spell, Item* target, std::uint32_t castFlags, int castAnimation,
                               int endCallbackIndex)
{
    const SpellInfo* row = table_.get(spell);
    if (!row || !Item::isLive(caster))
        return nullptr;
    const int casterNpc = caster->type();
    // There are two ways to say no: refuse only writes to the log, while failWith also starts the
    // failure process.
    auto refuse = [&](const char* reason) -> Spell* {
        logMessage("cast spell %d by %d: refused %s", spell, casterNpc, reason);
        return nullptr;
    };
    auto failWith = [&](const char* reason) {
        return fail(caster, spell, target, castFlags, castAnimation, endCallbackIndex, reason);
    };

    // Only the avatar is bound by time stop and the negation flags and gets a target chosen for
    // it; other casters skip this block.
    if (casterNpc == 0) {
        if (spell != TimeStop && findActiveSpellByCaster(TimeStop, caster))
            return refuse("time stop");
        const int element = SpellTable::element(spell);
        // The flags run from element 1, while element 0 takes the fourth place: element 1 gives
        // 365, element 3 gives 367 and element 0 gives 368. Flag 369 negates all of them.
        const int elementFlag = firstNegationFlag + (element == 0 ? 3 : element - 1);
        if (GlobalFlags::get(firstNegationFlag + 4) || GlobalFlags::get(elementFlag))
            return failWith("negated");
        // The flags are compared as a whole, so the combat target fills in only for spells that
        // accept nothing but an NPC. If there is none, the target check below fails.
        if (row->targetMode == 0 && row->flags == SpellInfo::NpcTarget && !Item::isLive(target))
            target = combatSystem ? combatSystem->getTargetItem() : nullptr;
    }

    // Weather spells end each other; a second Frost Storm is refused.
    if (spell == 16 || spell == 32 || spell == 36) {
        // Casting 16 while 32 runs ends 32. Casting 16 while 16 runs leaves it alone here, and the
        // check for lasting spells further down deals with it. An entry without a live spell is
        // passed over.
        for (int weather : {16, 36, 32}) {
            ActiveSpellEntry* entry = findActiveSpellById(weather);
            Spell* running = entry ? entry->getSpell() : nullptr;
            if (!running)
                continue;
            if (weather == 32 && spell == 32)
                return failWith("weather");
            if (weather != spell)
                running->fail();
        }
    }

    // The search goes by spell number alone, so one running spell of these kinds blocks a second
    // one from any caster.
    if ((spell == 22 || spell == 33 || spell == 34 || spell == 35) && findActiveSpellById(spell))
        return failWith("one at a time");

    if (!validTarget(*row, target))
        return failWith("target");

    // Casting a lasting spell again dispels the caster's first one cast without bit 0.
    if (row->hasDuration && !(castFlags & Spell::InstantCast)) {
        // Spell 17 is matched by its target as well, so the same caster can keep it on several
        // targets and dispel them one by one.
        ActiveSpellEntry* found = spell == 17 ? findActiveSpellOn(spell, caster, target)
                                              : findActiveSpellByCaster(spell, caster);
        if (found) {
            // Walks on from the entry found while the entries still belong to this spell, and ends
            // the first one that was not an instant cast. If there are only instant ones, nothing
            // is dispelled and the new cast goes on.
            for (auto it = entryOf(found->getSpell()); it != active_.end(); ++it) {
                Spell* queued = it->getSpell();
                if (!queued || queued->getSpellId() != spell)
                    break;
                if (!(queued->getCastFlags() & Spell::InstantCast)) {
                    queued->fail();
                    return refuse("dispelled");
                }
            }
        }
    }

    if (!canCastOn(spell, caster, target))
        return failWith("check");

    // An instant cast spends no mana. The readied item is used up only when it is a spell item for
    // this very spell; another readied item stays.
    if (castFlags & Spell::InstantCast) {
        Item* readied = readiedSpellItem_.get();
        const Type* type = Item::isLive(readied) ? Type::get(readied->type()) : nullptr;
        if (type && type->baseType == SpellTable::SpellItemBaseType
            && SpellTable::spellIdFromItemType(readied->type()) == spell) {
            consumeReadiedSpellItem();
            // The flag is added before the spell is made, so that it is among the flags handed to
            // the new spell.
            if (spell == 9)
                castFlags |= Spell::ItemConsumed;
        }
    } else {
        if (!hasEnoughMana(caster, spell)) {
            // A marker serves only as the target of this cast, so it is removed when the mana is
            // short.
            if (isMarker(target))
                Spell::destroyItem(target);
            return failWith("mana");
        }
        spendMana(row->manaCost, caster);
    }

    // The rituals and the failure entry have no process of their own.
    if ((spell >= 37 && spell <= 44) || spell == SpellFailureId) {
        logMessage("cast spell %d by %d: refused no spell process", spell, casterNpc);
        return nullptr;
    }
    Spell* made = SpellClasses::make(spell, caster, target, castFlags, castAnimation, endCallbackIndex);
    if (made)
        logMessage("cast spell %d by %d: started", spell, casterNpc);
    else
        logMessage("cast spell %d by %d: refused no spell class", spell, casterNpc);
    return made;
}

// An intelligence of 1, 2 or 3 adds 2, 4 or 8: a roll of 12 becomes 20 at 3. Other values add
// nothing, and neither does a caster that is not a live NPC. An unknown spell does 0 damage.
int MagicManager::rollDamage(int spell, Item* caster) const
{
    const SpellInfo* row = table_.get(spell);
    if (!row)
        return 0;
    int damage = randomInRange(row->minDamage, row->maxDamage);
    if (Item::isLive(caster) && isNpc(caster)) {
        const NPCRecord* record = getNpcRecord(caster->type());
        const int level = record ? record->intelligence : 0;
        if (level >= 1 && level <= 3)
            damage += 1 << level;
    }
    return damage;
}

// A caster that is not a live NPC counts as having enough, while an NPC without a record does not.
// The cost is discounted as in spendMana, so a spell that passes here can be paid in full.
bool MagicManager::hasEnoughMana(Item* caster, int spell) const
{
    if (!Item::isLive(caster) || !isNpc(caster))
        return true;
    const SpellInfo* row = table_.get(spell);
    const NPCRecord* record = getNpcRecord(caster->type());
    if (!row || !record)
        return false;
    return record->mana >= armourCost(caster, row->manaCost);
}

// Takes the undiscounted cost and applies the armour itself, so callers must not discount it
// first. Mana stops at 0: 5 minus a cost of 8 leaves 0 and does not wrap round. The result is what
// remains, and also 0 when there is no record.
std::uint16_t MagicManager::spendMana(std::uint8_t amount, Item* caster) const
{
    NPCRecord* record = manaRecord(caster);
    if (!record)
        return 0;
    const int cost = armourCost(caster, amount);
    record->mana = record->mana > cost ? static_cast<std::uint16_t>(record->mana - cost) : 0;
    return record->mana;
}

NPCRecord* MagicManager::manaRecord(Item* caster)
{
    if (!Item::isLive(caster))
        return nullptr;
    // An NPC's record is found by its type number; other items are asked for their own.
    if (isNpc(caster))
        return getNpcRecord(caster->type());
    return reinterpret_cast<NPCRecord*>(caster->getNpcRecord());
}

bool MagicManager::canCastOn(int spell, Item* caster, Item* target) const
{
    return SpellClasses::canCastOn(spell, caster, target);
}

void MagicManager::consumeReadiedSpellItem()
{
    Item* item = readiedSpellItem_.get();
    if (Item::isLive(item)) {
        // Has to be read before the item is destroyed. Open container gumps are refreshed only if
        // the item lay in a container, and the handle is released in either case.
        const bool contained = item->isContained();
        Spell::destroyItem(item);
        if (contained)
            if (UsecodeWorld* world = usecodeWorld())
                world->refreshContainerGumps();
    }
    readiedSpellItem_.release();
}

/*
 * Swaps a drunk potion for an empty bottle and gives the drinker its effect. The first run only
 * advances the step; the second changes the bottle, plays the sound, calls applyEffect and ends
 * the process. applyEffect is static and uses no process state, so an effect can be given without
 * a bottle. It casts a spell for the kinds that have one and otherwise changes the drinker's
 * records or starts a longer process.
 */
#include "usecode/DrinkPotionProcess.h"

#include "effects/WorldEffects.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "usecode/InvulnerabilityProcess.h"
#include "usecode/SerpVenomEffect.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <algorithm>

namespace {

// Spell numbers cast by the kinds that cast, -1 for the others.
constexpr int spellOfKind[DrinkPotionProcess::KindCount] = {26, 28, -1, -1, -1, 12, 8, 11, -1, -1};
constexpr std::uint32_t instantCast = 1;

// Null without a combat system, so a combatant found here also proves that combatSystem may be
// used in applyEffect.
Combatant* combatantOf(const Item* drinker)
{
    return combatSystem ? combatSystem->getCombatant(drinker->type()) : nullptr;
}

} // namespace

DrinkPotionProcess::DrinkPotionProcess(Item* potion, Item* drinker, std::uint32_t kind)
    : drinker_(drinker), potion_(potion), kind_(kind)
{
    setName("DrinkPotionProcess");
    setRunMask(AllRunMask);
    procType = 0;
}

DrinkPotionProcess::~DrinkPotionProcess()
{
    potion_.release();
    drinker_.release();
}

void DrinkPotionProcess::run()
{
    if (step_ == 0) {
        step_ = 2;
        return;
    }
    Item* potion = potion_.get();
    UsecodeWorld* world = usecodeWorld();
    if (Item::isLive(potion) && world) {
        // The type changes before the refresh so that an open container shows the empty bottle. If
        // the bottle is gone, this block is skipped and the drinker still gets the effect.
        world->setItemType(potion, potion->type() == serpentVenomType ? venomBottleType : emptyBottleType);
        if (potion->flags() & Item::flagContained)
            world->refreshContainerGumps();
        potion->playSound("Reserved 2", "Avatar", 0);
    }
    applyEffect(kind_, drinker_.get());
    fail();
}

void DrinkPotionProcess::applyEffect(std::uint32_t kind, Item* drinker)
{
    // The range test must come before the table is read, as the kind is its index.
    if (!Item::isLive(drinker) || kind >= KindCount)
        return;
    // Kind 6 reads spell 8 and is done here; kind 2 reads -1 and goes on to the switch.
    if (spellOfKind[kind] >= 0) {
        if (UsecodeWorld* world = usecodeWorld())
            world->castSpell(drinker, spellOfKind[kind], nullptr, instantCast, -1, 0);
        return;
    }
    NPCRecord* record = getNpcRecord(drinker->type());
    Combatant* combatant = combatantOf(drinker);
    switch (kind) {
    case Poison:
        if (combatant)
            combatSystem->poison(*combatant, 10);
        break;
    case ManaRefill:
        // Sets the mana to the lower of the two limits: with maxMana 40 and baseMaxMana 30 it
        // becomes 30, while Restoration below would give 40.
        if (record)
            record->mana = std::min(record->maxMana, record->baseMaxMana);
        break;
    case Invulnerability:
        new InvulnerabilityProcess(drinker);
        break;
    case Restoration: {
        const int none[4] = {};
        createSpellEffectAtItem(12, 2, drinker, none);
        // The record and the combatant are tested separately, so a drinker with only one of them
        // still gets that part of the restoration.
        if (record) {
            record->heal(record->maxHitPoints - record->hitPoints);
            record->mana = record->maxMana;
        }
        if (combatant) {
            combatSystem->curePoison(*combatant);
            combatSystem->restoreAllegiance(drinker);
        }
        break;
    }
    case SerpentVenom:
        // A second dose prolongs the running effect instead of starting another beside it.
        if (auto* running = dynamic_cast<SerpVenomEffect*>(findItemProcess(drinker, SerpVenomEffect::type)))
            running->extend();
        else
            new SerpVenomEffect(drinker);
        break;
    default:
        break;
    }
}

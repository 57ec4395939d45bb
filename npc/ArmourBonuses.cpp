/*
 * Turns the set recorded for each armour piece into effects on the avatar: values on its
 * combatant, a regeneration process and calls through the installed hooks. applyArmourSet stores
 * the sets in wornArmourSets, and applyArmourBonuses then reads them from there and not from an
 * argument, so the store has to come first.
 */
#include "npc/ArmourTable.h"

#include "npc/AvatarCombatant.h"
#include "npc/BreastplateOfRegeneration.h"

namespace armourbonuses {

constexpr int BonusSet = 7;
constexpr int TravelBootsSet = 11;
constexpr int Helmet = 0;
constexpr int Gauntlets = 1;
constexpr int Greaves = 2;
constexpr int Chest = 4;
constexpr int Boots = 5;
constexpr int ArmourBarElement = 3;
constexpr std::int16_t GauntletsBonus = 5;
// Jump distance and height.
constexpr float BonusJumpLimits[2] = {675.0f, 250.0f};
constexpr float PlainJumpLimits[2] = {450.0f, 200.0f};

} // namespace armourbonuses

// Sets the bonuses off as well as on, so it can run again after a change of armour without undoing
// the earlier state first.
void applyArmourBonuses(AvatarCombatant& combatant)
{
    const std::array<int, ArmourPieces>& sets = wornArmourSets;
    ArmourBonusHooks& hooks = armourBonusHooks;
    if (hooks.setPoisonProof)
        hooks.setPoisonProof(sets[armourbonuses::Boots] == armourbonuses::BonusSet);
    if (sets[armourbonuses::Chest] == armourbonuses::BonusSet) {
        // A process that already exists is kept, so repeated calls with the chest still worn do
        // not start a second one.
        if (!breastplateOfRegeneration) {
            // A process the table did not take would never run or be reaped.
            auto* made = new BreastplateOfRegeneration(combatant.npcIndex);
            if (made->getPid() == -1)
                delete made;
        }
    } else if (breastplateOfRegeneration) {
        // The pointer is cleared as well, so that the next chest of the set starts a new process.
        breastplateOfRegeneration->terminate();
        breastplateOfRegeneration = nullptr;
    }
    combatant.setAttackBonusBase(sets[armourbonuses::Gauntlets] == armourbonuses::BonusSet ? armourbonuses::GauntletsBonus : 0);
    if (hooks.setHelmetLight)
        hooks.setHelmetLight(sets[armourbonuses::Helmet] == armourbonuses::BonusSet);
    if (hooks.setJumpLimits) {
        const float* limits = sets[armourbonuses::Greaves] == armourbonuses::BonusSet ? armourbonuses::BonusJumpLimits : armourbonuses::PlainJumpLimits;
        hooks.setJumpLimits(limits[0], limits[1]);
    }
    if (hooks.setSpecialTravel) {
        // Without a currentMap hook the map counts as -1, which is neither 40 nor 58, so special
        // travel stays off.
        const int map = hooks.currentMap ? hooks.currentMap() : -1;
        hooks.setSpecialTravel(sets[armourbonuses::Boots] == armourbonuses::TravelBootsSet && (map == 40 || map == 58));
    }
}

void applyArmourSet(const std::array<int, ArmourPieces>& sets)
{
    for (int set : sets)
        if (set != 0) {
            if (armourBonusHooks.setBarAvailable)
                armourBonusHooks.setBarAvailable(armourbonuses::ArmourBarElement);
            break;
        }
    // The sets are kept even without the avatar's combatant (the item they came from is gone);
    // its bonuses come when the combatant is made.
    wornArmourSets = sets;
    if (AvatarCombatant* combatant = avatarCombatant())
        applyArmourBonuses(*combatant);
}

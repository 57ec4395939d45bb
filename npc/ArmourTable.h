#pragma once
// The armour table: the item type of each piece (0 helmet, 1 gauntlets, 2 greaves, 3 vambraces,
// 4 chest, 5 boots) in each of the twelve sets (set 0 is nothing), and the sets the avatar wears.
// One type may cover several pieces. Wearing a piece takes the item out of the world and gives
// back what it replaced; taking one off at a body node makes its item again out of sight.

#include <array>
#include <vector>

#include "core/Quaternion.h"
#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

class AvatarCombatant;
class Element;

constexpr int ArmourPieces = 6;
constexpr int ArmourSets = 12;
constexpr int NoArmourType = 9999;

// The avatar's worn set per piece (0 nothing).
extern std::array<int, ArmourPieces> wornArmourSets;

// The type of (piece, set), 9999 when there is none.
int getArmourType(int piece, int set);
// True when a row of another set than 0 has the type.
bool isArmourType(int type);
// The piece whose body nodes hold the node (a registry number), -1 when none.
int armourPieceOfNode(int node);

// Wears the armour item: it leaves the world, and each piece it covers that showed another set
// makes that set's item again at the item's place, height 20000 and 1000 more for each further
// one; those items come back in removed. The avatar's model shows the change: pieces taken off
// turn bare, the covered pieces take the set's look.
void wearArmourPiece(ItemHandle& item, std::vector<ItemHandle>& removed);
// Takes off the worn piece shown at the node: every piece of its type turns bare on the avatar's
// model and its item is made at position with height 30000. False when no piece is worn there.
bool takeOffArmourAt(int node, const WorldPoint& position, ItemHandle& out);

// Dresses the avatar in a whole set: each piece's body nodes take the set model's meshes, and the
// piece's worn set becomes the set where it has such a piece, else 0. Set 0 is the bare body.
void applyArmourSetLook(int set);
// Shows the worn sets on the avatar's model again (after a load built it bare).
void reapplyAvatarArmourLooks();
// Where the looks come from: the model of an armour set's appearance (a new one the caller
// deletes, or null) and the avatar's shown model (or null). Null restores the game's own: the
// appearance archive, and the Element of NPC 0's item.
using ArmourModelSource = Element* (*)(int appearance);
using AvatarModelSource = Element* (*)();
void setArmourModelSources(ArmourModelSource sets, AvatarModelSource avatar);

// What the set bonuses change beyond the combatant: the heads-up bar element, the movement
// controller's poison-ground immunity, jump limits and special travel, the helmet light.
// Installed by the game; each unset one is left out.
struct ArmourBonusHooks {
    void (*setBarAvailable)(int element) = nullptr;
    void (*setPoisonProof)(bool on) = nullptr;
    void (*setJumpLimits)(float distance, float height) = nullptr;
    void (*setSpecialTravel)(bool on) = nullptr;
    void (*setHelmetLight)(bool on) = nullptr;
    int (*currentMap)() = nullptr;
};
inline ArmourBonusHooks armourBonusHooks{};

// Stores the six worn sets and applies their bonuses through the avatar's combatant (when it has
// none yet, they come with it): set 7 boots resist poison ground, its chest regenerates, its
// gauntlets add 5 to the attack bonus, its helmet lights, its greaves let it jump
// farther and higher (675 and 250 units against 450 and 200); set 11 boots allow special travel
// on maps 40 and 58. Any worn piece makes the bar's armour element available.
void applyArmourSet(const std::array<int, ArmourPieces>& sets);
// The bonuses of the worn sets on the combatant.
void applyArmourBonuses(AvatarCombatant& combatant);

// The worn-set block of the processes file: version 1, then the six set numbers (i32). The load
// refuses another version or a set outside 0 to 11 and then leaves the worn sets as they were.
void saveWornArmour();
bool loadWornArmour();

// The avatar's armour: over the six pieces the worn set's defence, a draw from its minimum to
// its maximum when randomised (a maximum of 0 gives 0), else the maximum.
int getArmourDefence(int randomised);
// The largest armour any combination of sets could give.
int getBestArmourTotal();
// A tenth (toward zero) of the shield in slot 6's damageMax, or of a draw between its damageMin
// and damageMax when randomised; 0 without a shield or without the avatar's combatant.
int getShieldDefence(int randomised);
// The armour rows' defence ranges in the INI file's section "DefenseData": one key "piece_set"
// per row with "minimum,maximum" in decimal. Reading takes "0,0" for a missing key and clamps each
// number to a byte. Nothing in the game calls them.
bool saveDefenseData(const char* path);
void loadDefenseData(const char* path);

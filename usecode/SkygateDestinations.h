#pragma once
// The eight places the skygates lead to. A gate stores the chosen entry's index + 1 in its
// property 61 (0 none); the destination prompt and the gate's contact read the same table.

#include "core/Vector3.h"

#include <array>
#include <string>

struct SkygateDestination {
    // Story flag that must be set before the destination can be chosen.
    int requiredFlag = 0;
    // Written to global flag 349 on arrival.
    int arrivalValue = 0;
    // The word the player types, compared without regard to case.
    std::string word;
    int map = 0;
    // Arrival point, world units.
    Vector3 position;
};

using SkygateDestinations = std::array<SkygateDestination, 8>;

namespace skygate {
constexpr int gateType = 4870;
constexpr int armedProperty = 61;
constexpr int effectProperty = 65;
constexpr int arrivalFlag = 349;
// The spell effect that opens a gate and carries the traveller.
constexpr int effectNumber = 40;
} // namespace skygate

class Item;
class ItemHandle;
// Spell effect 40 in the variant from one item to another (to null: at from); its item and id.
// False when it could not be made.
bool startSkygateEffect(Item* from, Item* to, int variant, ItemHandle& effectItem, int& effectId);

void buildSkygateDestinations(SkygateDestinations& table);
void freeSkygateDestinations(SkygateDestinations& table);
// The entry whose word equals text without regard to case, or -1.
int findSkygateDestination(const SkygateDestinations& table, const char* text);

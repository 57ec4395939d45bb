/*
 * Turns potion and mixing table events into their effects. Drinking passes the used item and its
 * other item to a new process, while mixing is done at once: it surveys the table, picks a bottle
 * and the reagents by type, destroys those reagents and retypes the bottle.
 */
#include "usecode/PotionUsecode.h"

#include "usecode/DrinkPotionProcess.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <array>
#include <vector>

namespace {

using Kind = DrinkPotionProcess::Kind;

constexpr std::array<PotionRow, 10> potions{{
    {833, Kind::Invisibility},
    {834, Kind::ManaBreath},
    {835, Kind::Poison},
    {836, Kind::ManaRefill},
    {837, Kind::Invulnerability},
    {838, Kind::Cure},
    {840, Kind::LightHeal},
    {839, Kind::InfernalArmor},
    {3130, Kind::Restoration},
    {5700, Kind::SerpentVenom},
}};

// Also the type in the Poison row above, so a failed mix still makes a potion with a kind.
constexpr int failedPotion = 835;
// These bounds size the slot array in mixPotion. They span eight types but mixes has seven rows:
// 2197 has none, so alone it gives failedPotion.
constexpr int firstReagent = 2192;
constexpr int lastReagent = 2199;
constexpr std::array<std::array<int, 2>, 7> mixes{{
    {2192, 833}, {2193, 834}, {2198, 836}, {2196, 837}, {2194, 838}, {2199, 839}, {2195, 840},
}};

bool isEmptyBottle(int type)
{
    return type == 798 || type == 5627;
}

} // namespace

void startDrinking(UsecodeArgs* args, std::uint32_t kind)
{
    Item* potion = args->item.get();
    if (Item::isLive(potion))
        new DrinkPotionProcess(potion, args->other.get(), kind);
}

std::span<const PotionRow> potionRows()
{
    return potions;
}

int mixedPotion(int reagent)
{
    for (const auto& mix : mixes)
        if (mix[0] == reagent)
            return mix[1];
    return failedPotion;
}

void mixPotion(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* table = args->item.get();
    if (!world || !Item::isLive(table))
        return;
    std::vector<Item*> near;
    world->collectInSquare(Vector3::fromPosition(world->position(table)), 64.0f, near, 255);
    // With several empty bottles on the table the last one found is filled.
    Item* bottle = nullptr;
    // The last find of each reagent type.
    std::array<Item*, lastReagent - firstReagent + 1> reagents{};
    for (Item* found : near) {
        if (found == table || found->isCompact() || !world->standsOn(found, table))
            continue;
        const int type = found->type();
        if (isEmptyBottle(type))
            bottle = found;
        else if (type >= firstReagent && type <= lastReagent)
            reagents[static_cast<std::size_t>(type - firstReagent)] = found;
    }
    bool success = false;
    // Without a bottle the reagents are left alone and the failure sound plays.
    if (Item::isLive(bottle)) {
        int kinds = 0;
        int only = 0;
        // Counts types, not items: two items of 2192 share slot 0 and make one kind.
        for (std::size_t i = 0; i < reagents.size(); ++i)
            if (reagents[i]) {
                ++kinds;
                only = firstReagent + static_cast<int>(i);
            }
        // 2192 alone gives 833; 2192 with 2193, or no reagent, gives 835.
        const int potion = kinds == 1 ? mixedPotion(only) : failedPotion;
        success = kinds == 1 && potion != failedPotion;
        for (Item* reagent : reagents)
            if (reagent)
                world->destroyItem(reagent);
        world->setItemType(bottle, potion);
    }
    table->playSound(success ? "Reserved 0" : "Reserved 1", nullptr, 0);
}

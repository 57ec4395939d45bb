#pragma once
// A potion being drunk: on its second run the bottle turns into its empty bottle, the drinking
// sound plays at it and the potion's effect (kind 0..9) reaches the drinker. Never saved; runs
// while time is stopped too. Without a drinker only the bottle is emptied.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>

class DrinkPotionProcess : public ItemProcess {
public:
    // Effect kinds.
    enum Kind : std::uint32_t {
        Invisibility = 0,
        ManaBreath,
        Poison,
        ManaRefill,
        Invulnerability,
        Cure,
        LightHeal,
        InfernalArmor,
        Restoration,
        SerpentVenom,
        KindCount
    };
    static constexpr int serpentVenomType = 5700;
    static constexpr int venomBottleType = 5701;
    static constexpr int emptyBottleType = 798;

    DrinkPotionProcess(Item* potion, Item* drinker, std::uint32_t kind);
    ~DrinkPotionProcess() override;

    void run() override;

    // The effect of the kind on the drinker (nothing without a live one).
    static void applyEffect(std::uint32_t kind, Item* drinker);

private:
    std::uint32_t step_ = 0;
    ItemHandle drinker_;
    ItemHandle potion_;
    std::uint32_t kind_ = 0;
};

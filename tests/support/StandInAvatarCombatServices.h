#pragma once
// The avatar combatant tests' stand-in for the game's services: an attack hold of 2000 ms, the
// cast lock noted, and the pending actions of indexes 35 and 36 resolved to a recorder of the weapon
// swaps they carry out (its value and the types of its three items); every other index resolves to
// nothing. It has no magic system, camera or item creation: those services stay unset.

#include <cstdint>
#include <vector>

#include "npc/AvatarCombatant.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace testsupport {

struct StandInAvatarCombatServices {
    struct SwapCall {
        std::int32_t value;
        int wielded, second, third;
    };
    static constexpr std::int32_t FirstSwapIndex = 35;
    static constexpr std::int32_t SecondSwapIndex = 36;
    static inline std::vector<SwapCall> swapCalls;
    static inline bool castLock = false;

    static void recordSwap(std::int32_t value, ItemHandle& wielded, ItemHandle& second, ItemHandle& third)
    {
        auto typeOf = [](const ItemHandle& h) { return h.get() ? static_cast<int>(h.get()->type()) : -1; };
        swapCalls.push_back({value, typeOf(wielded), typeOf(second), typeOf(third)});
    }

    // Makes the stand-in the avatar's services, with nothing noted.
    static void install()
    {
        swapCalls.clear();
        castLock = false;
        AvatarCombatantServices& services = AvatarCombatant::services;
        services = {};
        services.attackHoldDuration = [] { return std::int32_t{2000}; };
        services.resolveCallback = [](std::int32_t index) -> AvatarPendingCallback {
            return index == FirstSwapIndex || index == SecondSwapIndex ? recordSwap : nullptr;
        };
        services.setCastLock = [](bool on) { castLock = on; };
    }
};

} // namespace testsupport

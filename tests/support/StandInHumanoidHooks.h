#pragma once
// The two-footed controller tests' stand-in for the game's humanoid hooks: footprints, looped
// category sounds and damage are noted as asked for (every argument kept, the walker by its item's
// type), the sex is the test's, and the one sound category it knows is the slide's. Its bodies have
// no NPC records, models or map: the other hooks stay unset.

#include <cstdint>
#include <cstring>
#include <vector>

#include "creatures/HumanoidHooks.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace testsupport {

struct StandInHumanoidHooks {
    struct Damage {
        int walkerType; // -1 for a walker without an item
        int amount;
        std::uint32_t damageBits;
    };
    static constexpr int SlideCategory = 42;
    static inline std::vector<FootprintRequest> prints;
    static inline std::vector<int> loopedCategories;
    static inline std::vector<Damage> damages;
    static inline int gender = 0;

    // Makes the stand-in the humanoid hooks, with nothing noted and sex 0.
    static void install()
    {
        prints.clear();
        loopedCategories.clear();
        damages.clear();
        gender = 0;
        HumanoidHooks& hooks = HumanoidHooks::get();
        hooks = HumanoidHooks{};
        hooks.placeFootprint = [](const FootprintRequest& request) { prints.push_back(request); };
        hooks.loopCategorySound = [](const ItemHandle&, int category) { loopedCategories.push_back(category); };
        hooks.findSoundCategory = [](const char* name) {
            return std::strcmp(name, "Footfall - Slide") == 0 ? SlideCategory : -1;
        };
        hooks.damageNpc = [](const ItemHandle& walker, int amount, std::uint32_t damageBits) {
            const Item* item = walker.get();
            damages.push_back({item ? static_cast<int>(item->type()) : -1, amount, damageBits});
        };
        hooks.npcGender = [](const ItemHandle&) { return gender; };
    }
};

} // namespace testsupport

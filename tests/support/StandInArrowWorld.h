#pragma once
// The arrow tests' stand-in for the game's side of a flying arrow: 20 ms frames, a sweep that meets
// what the test set (nothing unless it says so), bursts that note their kind and destroy the arrow,
// fades, sticks and damage noted as asked for, and damage that destroys the hit item when the test
// wants it gone. It has no models and no usecode.

#include <vector>

#include "npc/ArrowWorld.h"
#include "world/ItemHandle.h"

namespace testsupport {

struct StandInArrowWorld {
    static inline ArrowSweep nextSweep;
    static inline bool sweepHits = false;
    static inline std::vector<int> bursts;
    static inline std::vector<int> fades;
    static inline int sticks = 0;
    static inline bool damageDestroys = false;
    static inline std::vector<int> damages;

    // Makes the stand-in the arrows' world, with nothing set or noted.
    static void install()
    {
        nextSweep = ArrowSweep{};
        sweepHits = false;
        bursts.clear();
        fades.clear();
        sticks = 0;
        damageDestroys = false;
        damages.clear();
        ArrowWorld& world = ArrowWorld::get();
        world = ArrowWorld{};
        world.frameMs = [] { return 20u; };
        world.sweep = [](const ItemHandle&, const Vector3&, const Vector3& to) {
            ArrowSweep result = nextSweep;
            result.hit = sweepHits;
            result.reached = sweepHits ? nextSweep.reached : to;
            return result;
        };
        world.burst = [](const ItemHandle& arrow, const Vector3&, int kind) {
            bursts.push_back(kind);
            ItemHandle(arrow).destroy();
        };
        world.fadeOut = [](const ItemHandle& arrow) { fades.push_back(arrow.get() ? 1 : 0); };
        world.stick = [](const ItemHandle&, Element*, void*, const Vector3&) { ++sticks; };
        world.damageItem = [](Item* hit, const ItemHandle&, int amount) {
            damages.push_back(amount);
            if (damageDestroys)
                ItemHandle(hit).destroy();
        };
    }
};

} // namespace testsupport

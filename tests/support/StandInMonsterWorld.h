#pragma once
// The monster tests' stand-in for the game's side of the monsters: a sweep meets what the test
// queued, in order, and nothing once the queue is empty; a model node lies 100 units above the
// body's item, whatever its name. It has no models, camera or fast area: the other hooks stay
// unset, so nothing is attached, nothing shakes and every point counts as in the fast area.

#include <vector>

#include "creatures/monsters/MonsterCombatant.h"
#include "world/Item.h"

namespace testsupport {

struct StandInMonsterWorld {
    static inline std::vector<MonsterSweep> sweeps;

    // Makes the stand-in the monsters' world, its queue empty.
    static void install()
    {
        MonsterWorld& world = MonsterWorld::get();
        world = MonsterWorld{};
        sweeps.clear();
        world.sweep = [](const ItemHandle&, const Vector3&, const Vector3& to) {
            if (sweeps.empty())
                return MonsterSweep{false, to, nullptr, 0};
            MonsterSweep met = sweeps.front();
            sweeps.erase(sweeps.begin());
            return met;
        };
        world.nodePosition = [](Item* body, int, Vector3& at) {
            at = MonsterCombatant::itemPosition(*body) + Vector3(0.0f, 0.0f, 100.0f);
            return true;
        };
    }
};

} // namespace testsupport

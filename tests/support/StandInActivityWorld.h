#pragma once
// The activity tests' world: a frame step and a clock the test sets, the given map current and
// loaded beside map 0 (the store of what NPCs carry), and the talk events, walks, turns, combat
// holds and trigger runs the activities ask for, noted.

#include <cstdint>
#include <utility>
#include <vector>

#include "npc/ActivityWorld.h"
#include "npc/PathRequest.h"
#include "world/Item.h"

struct ActivityCalls {
    std::uint32_t stepMs = 0;
    std::uint32_t timeOfDay = 0;
    int currentMap = -1;
    std::vector<std::pair<int, int>> talks;       // (NPC, entry state)
    std::vector<PathRequest> walks;
    std::vector<std::pair<int, float>> turns;     // (NPC, heading)
    std::vector<std::pair<int, int>> engaged;     // (NPC, argument)
    std::vector<int> triggers;
};

inline ActivityCalls activityCalls;

namespace testsupport {

struct StandInActivityWorld {
    // Replaces the activity world's hooks with the stand-in's, the map current, and clears the notes.
    static void install(int currentMap)
    {
        activityCalls = ActivityCalls{};
        activityCalls.currentMap = currentMap;
        ActivityWorld& world = ActivityWorld::get();
        world = ActivityWorld{};
        world.frameMs = [] { return activityCalls.stepMs; };
        world.timeOfDay = [] { return activityCalls.timeOfDay; };
        world.currentMap = [] { return activityCalls.currentMap; };
        world.isMapLoaded = [](int number) { return number == 0 || number == activityCalls.currentMap; };
        world.talkEvent = [](Item* body, int state) { activityCalls.talks.emplace_back(body->type(), state); };
        world.startPathfind = [](const PathRequest& request) {
            activityCalls.walks.push_back(request);
            return true;
        };
        world.startTurnToAngle = [](int npc, float heading) { activityCalls.turns.emplace_back(npc, heading); };
        world.engageCombatant = [](int npc, int arg) { activityCalls.engaged.emplace_back(npc, arg); };
        world.triggerItem = [](Item*, int trigger) { activityCalls.triggers.push_back(trigger); };
    }
};

} // namespace testsupport

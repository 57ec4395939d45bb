#pragma once
// The description of one walk handed to the pathfinder (by activities, combat, the highway
// manager and the avatar), passed by value. The countdown and watch words live in NPC records:
// saved records keep them as NPC field offsets.

#include <cstdint>

namespace PathFlag {
// A blocked walk fails instead of steering again.
constexpr std::uint32_t GiveUpWhenBlocked = 0x1;
// The goal lies around the target NPC at approachAngle; every collision counts as blocking.
constexpr std::uint32_t ApproachAtAngle = 0x2;
// Kept and passed on; no effect on the walk.
constexpr std::uint32_t Alternate = 0x4;
// The goal keeps the request's height instead of taking the walker's.
constexpr std::uint32_t KeepGoalHeight = 0x8;
// The walk starts by completing its search.
constexpr std::uint32_t StartWithSearch = 0x10;
// A failed search walks to the searched cell nearest the goal instead of failing.
constexpr std::uint32_t UsePartialPath = 0x20;
} // namespace PathFlag

struct PathRequest {
    // The walker (0: the avatar).
    std::int32_t npc = 0;
    float goalX = 0.0f;
    float goalY = 0.0f;
    float goalZ = 0.0f;
    // The run word handed to every steering moveTo.
    std::int32_t moveMode = 0;
    // The walk ends, unsuccessful, when the pointed word is 0; null for none.
    std::int32_t* countdownWord = nullptr;
    // The walk ends, unsuccessful, as soon as the pointed word differs from watchValue; null for none.
    std::int32_t* watchWord = nullptr;
    std::int32_t watchValue = 0;
    // PathFlag bits.
    std::uint32_t flags = 0;
    // Kept and saved; the walk does not consult it.
    float arrivalDistance = 0.0f;
    // The NPC to walk to instead of the goal point, or -1.
    std::int32_t targetNpc = -1;
    // Radians; with PathFlag::ApproachAtAngle the goal is placed around the target at this angle.
    float approachAngle = 0.0f;
    // Persistent callback indices, 0 for none: asked every frame (false ends the walk as a
    // success), and told the walker's item when the walk ends.
    std::int32_t stepCallback = 0;
    std::int32_t doneCallback = 0;
    // Search steps per frame while a partial path is completed.
    std::int32_t searchBatch = 3;
    // Kept and saved; the search never arms it.
    std::int32_t searchBudget = 20;
};

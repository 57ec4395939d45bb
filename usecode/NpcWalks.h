#pragma once
// What activities, behaviours and conversations use to move an NPC (by its index, 0 to 511)
// through its movement controller: straight walks and found paths, a step-by-step forward walk,
// and the controller's heading and position. The walk signal (NPCRecord::flagTravelEnded) tells the
// NPC's activity that a move ended before its goal; collision callbacks 7 and 8 raise it.

#include "core/Vector3.h"
#include "core/WorldPoint.h"

#include <cstdint>

class BeeLinePathFind;
class Item;
class NewPathfinder;
class NPCRecord;
class QOMovementCon;
struct PathRequest;

namespace npcwalk {

// Walk flags.
constexpr std::uint32_t stopOnCollision = 0x1;
constexpr std::uint32_t turnFirst = 0x4;
// Headings closer than this (radians) count as the same.
constexpr float headingTolerance = 0.09f;
// Entries of the frame callback table.
constexpr int beeLineCollisionCallback = 7;
constexpr int forwardCollisionCallback = 8;

// The NPC's record, null outside the table.
NPCRecord* record(int npc);
// The NPC's world item, or null.
Item* item(int npc);
// The item when it is shown in the fast area, else null.
Item* shownItem(int npc);
// The movement controller of the NPC's item, or null.
QOMovementCon* controller(int npc);

// How a saved record keeps a pointer into an NPC record: its NPC field offset, -1 for none and
// for a field that has no saved form.
std::int32_t savedFieldOffset(const std::int32_t* field);

// Installs the collision functions of entries 7, 8 and 9 (the pathfinder's) with the movement
// controllers.
void registerCallbacks();

} // namespace npcwalk

// A straight walk to (goalX, goalY); see BeeLinePathFind.
BeeLinePathFind* startBeeLine(int npc, std::int32_t goalX, std::int32_t goalY, std::int32_t forward,
                              std::int32_t* countdown, std::int32_t* watched, std::int32_t watchedValue,
                              std::uint32_t flags, float arrivalRadiusSquared);
// A walk along a found path: the request walked by the NPC with forward as its move mode.
NewPathfinder* startPathfind(int npc, std::int32_t forward, const PathRequest& request);
// startPathfind to the goal with nothing watched, no target and the standard search batch (3) and
// budget (20).
NewPathfinder* startPathfindToPoint(int npc, const Vector3& goal, std::uint32_t flags, float arrivalDistance);

// The controller's heading; 0 without item, fast-area entry or controller.
float getNpcYaw(int npc);
// The controller's collision position truncated; (0, 0, 0) without a controller.
WorldPoint getNpcPosition(int npc);
// Caches the controller in at the position with the heading and answers where it got to; the
// given position without a controller.
WorldPoint placeNpcAt(int npc, const WorldPoint& position, float heading);

// One step of turning the NPC to the heading and then walking forward until something stops it:
// 2 when its item is missing or not shown, 1 when the walk signal was found (it is cleared and
// the controller's commands emptied), else 0.
int walkForwardStep(int npc, float heading);

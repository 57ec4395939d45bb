#pragma once
// The portcullises' handlers: the lifting portcullis (type 1033) animated by an
// AnimatePortcullisProcess, the sliding one (type 3284) carried by an item mover, both put at
// their open or closed place by a DelayedItemTeleport when they enter the fast area.

#include "world/UsecodeArgs.h"

#include "core/Vector3.h"

class Item;
class Process;

namespace portcullis {
constexpr int liftingType = 1033;
constexpr int slidingType = 3284;
// Sliding portcullis: open, moving, and the direction bits.
constexpr std::uint32_t flagOpen = 0x4000;
constexpr std::uint32_t flagSliding = 0x20000;
constexpr std::uint32_t directionBits = 0x18000;
// Properties of the closed position (float bit patterns): x, y, z.
constexpr int closedX = 61;
constexpr int closedY = 65;
constexpr int closedZ = 64;
constexpr float slideSpeed = 0.05f;
constexpr std::uint32_t slideMode = 10;
// The callback table's entry of finishPortcullisMove.
constexpr int finishCallback = 1;

// The travel of a sliding portcullis in world space: its flags' direction and distance, turned by
// its orientation.
Vector3 slideOffset(const Item* item);
} // namespace portcullis

void triggerPortcullis(UsecodeArgs* args);
void placePortcullis(UsecodeArgs* args);
void triggerSlidingPortcullis(UsecodeArgs* args);
void placeSlidingPortcullis(UsecodeArgs* args);
void openSlidingPortcullis(Item* item);
void closeSlidingPortcullis(Item* item);
// The sliding portcullis's mover ended.
void finishPortcullisMove(Process* mover, int status, int a, int b);

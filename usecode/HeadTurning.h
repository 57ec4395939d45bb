#pragma once
// Characters look at things by turning the node "HEAD" of their model toward a point through a
// joint limiter on their animation controller: up to a quarter turn either way and 30 degrees up
// or down, at 30 degrees a second. A HeadTurnProcess keeps aiming it at a moving item for a time.

#include "core/Vector3.h"

class Item;
class JointLimit;

namespace headturn {

// The registry number of "HEAD" (0 while the registry names none).
int headNode();
// The shown item's head limiter, or null.
JointLimit* limiter(Item* item);
// The point an item is looked at: its world position, raised by three quarters of its model's
// height when it is shown.
Vector3 aimPointOf(Item* target);

} // namespace headturn

// Aims the shown item's head at the point, building its limiter when it has none; a head that
// already had one is taken from its HeadTurnProcess (which ends) and turns at the standard rate.
// False when the item is not shown or its model cannot take a head limiter.
bool headLookAt(Item* item, const Vector3& point);
// Aims the existing limiter at the point, or builds one as headLookAt does; a running
// HeadTurnProcess is left alone.
void headAimAt(Item* item, const Vector3& point);
// Both turn rates of the item's head limiter, when it has one (radians per second).
void setHeadTurnRate(Item* item, float rate);
bool hasHeadLimiter(Item* item);
// Ends the shown item's HeadTurnProcess, if it has one.
void stopHeadTurn(Item* item);
// A look's duration that has no end of its own: the look lasts until stopHeadTurn.
constexpr int LookUntilStopped = -1;
// The looker keeps looking at the target for duration ms of game time (or LookUntilStopped).
void lookAtItem(Item* looker, Item* target, int durationMs);
// The looker looks at the point for duration ms.
void lookAtPoint(Item* looker, int durationMs, const Vector3& point);

#pragma once
// Doors and gates: items whose type leads to base type 1096, 1097 or 1098. They turn on a hinge by
// a quarter turn to open and back to close; a locked one opens for a user carrying its key (base
// type 573 with the door's tag), which is used up; the two wings of a double door move together;
// an open door closes by itself after a delay. The use handler (event 3) and the signal handler
// (event 2, arg the code: 0 open, 1 close, 2 the other state, bit 15 the partner wing too) are
// registered for the three base types.

#include "core/Vector3.h"
#include "world/UsecodeArgs.h"

#include <cstdint>

class Item;

namespace door {

// Item flags.
constexpr std::uint32_t flagFixed = 0x1;
constexpr std::uint32_t flagMirrored = 0x4000;
constexpr std::uint32_t flagLocked = 0x8000;
constexpr std::uint32_t flagOpen = 0x20000;
// The closed angle + 10, as float bits; 0 while not yet recorded.
constexpr int closedAngleProperty = 61;
constexpr int keyBaseType = 573;
// Signal codes.
constexpr int codeOpen = 0;
constexpr int codeClose = 1;
constexpr int codeToggle = 2;
constexpr int withPartner = 0x8000;

// Hinge axis codes: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z.
enum Axis { PlusX = 0, MinusX, PlusY, MinusY, PlusZ, MinusZ };

struct Hinge {
    int axis = MinusZ;
    float speed = 0.0f;   // radians per ms
};

// The door's row of the hinge table (the exact types first, then the base type); null speed for
// an item that is no door.
Hinge hingeOf(const Item* door);
// The axis the door turns about next: the table's, reversed when exactly one of the mirrored and
// open flags is set.
int turningAxis(const Item* door);
Vector3 axisVector(int axis);
bool isGate(int type);
// The other member of the door's double-door pair, -1 for none.
int partnerType(int type);
// The door's current angle about the axis (an Euler angle of its orientation), in [0, 2 pi).
float currentAngle(const Item* door, int axis);
// The recorded closed angle (property 61 - 10).
float closedAngle(const Item* door);
// The model's bounding width (x extent) times its scale; 0 while it has no model.
float width(const Item* door);
// The partner wing near where it belongs, or null.
Item* findPartner(Item* door);
// An OpenDoorUsecode or CloseDoorUsecode runs on the door.
bool isMoving(const Item* door);
// The translated message n, else the English text.
void say(Item* door, int number, const char* english, int seconds);

} // namespace door

void doorUseHandler(UsecodeArgs* args);
void doorSignalHandler(UsecodeArgs* args);

/*
 * Stateless helpers: one is pure vector maths, the others look up the current world, fast area or
 * movement controller on each call. A missing one yields false or 0, so a caller cannot tell a
 * height of 0 from having no world.
 */
#include "usecode/ItemMotion.h"

#include "motion/movement/QOMovementCon.h"
#include "usecode/UsecodeWorld.h"
#include "world/GameMap.h"
#include "world/ItemHandle.h"
#include "world/fastarea/FastArea.h"

#include <cmath>

Quaternion quaternionFromDirection(const Vector3& direction)
{
    // Direction (0, -1, 0) comes out as no turn (modulo a full one), so the model's own forward is
    // -y.
    const float heading = std::atan2(-direction.x, direction.y) + 3.14159265f;
    // Dividing by the horizontal length would break for a vertical direction; atan2 gives a
    // quarter turn there.
    const float elevation = std::atan2(direction.z, std::sqrt(direction.x * direction.x + direction.y * direction.y));
    return Quaternion::product(Quaternion::fromAxisAngle(Vector3::unitZ, heading),
                               Quaternion::fromAxisAngle(-Vector3::unitX, elevation));
}

bool isFastAreaCell(int x, int y)
{
    if (!fastArea || !fastArea->map())
        return false;
    // Folding comes before the shift because cells are numbered within the map.
    const Vector3 folded = fastArea->map()->wrapPosition(Vector3(static_cast<float>(x), static_cast<float>(y), 0.0f));
    const int column = static_cast<int>(std::floor(folded.x)) >> FastArea::cellShift;
    const int row = static_cast<int>(std::floor(folded.y)) >> FastArea::cellShift;
    return fastArea->cellFlags(column, row) & FastAreaCell::flagLoaded;
}

bool teleportCreature(Item* item, const Vector3& point, bool takeHeading, float heading)
{
    if (!item)
        return false;
    QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(item));
    if (!controller)
        return false;
    return controller->teleport(point, takeHeading ? controller->getYaw() : heading, 0.0f, false);
}

int terrainHeightAt(int x, int y)
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? world->terrainHeight(x, y) : 0;
}

float waterHeightAt(float x, float y)
{
    const UsecodeWorld* world = usecodeWorld();
    return world ? world->waterHeight(x, y) : 0.0f;
}

bool isCurrentMapMode1()
{
    const UsecodeWorld* world = usecodeWorld();
    return world && (world->mapFlags() & 3) == 1;
}

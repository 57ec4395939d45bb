#include "usecode/ItemMotion.h"

#include "usecode/UsecodeWorld.h"

#include <cmath>

Quaternion quaternionFromDirection(const Vector3& direction)
{
    const float heading = std::atan2(-direction.x, direction.y) + 3.14159265f;
    const float elevation = std::atan2(direction.z, std::sqrt(direction.x * direction.x + direction.y * direction.y));
    return Quaternion::product(Quaternion::fromAxisAngle(Vector3::unitZ, heading),
                               Quaternion::fromAxisAngle(-Vector3::unitX, elevation));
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

#include "core/WorldPoint.h"

#include "core/ScalarMath.h"
#include "core/Vector3.h"

WorldPoint::WorldPoint(const Vector3& v)
    : x(truncateToInt32(v.x)),
      y(truncateToInt32(v.y)),
      z(static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(truncateToInt32(v.z)))))
{
}

/*
 * distanceFromItem only fetches the position and leaves the arithmetic to distanceFromPosition, so
 * both truncate and wrap alike.
 */
#include "world/ItemDistance.h"

#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "world/Item.h"

#include <cstdint>

float distanceFromItem(const Item* item, const Vector3& point)
{
    return distanceFromPosition(item->getWorldPosition(), point);
}

float distanceFromPosition(const WorldPoint& a, const Vector3& point)
{
    const WorldPoint b(point);
    // Unsigned subtraction wraps where signed overflow would be undefined. The z difference folds
    // to 16 bits: 32767 minus -1 gives -32768.
    const auto dx = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.x) - static_cast<std::uint32_t>(b.x));
    const auto dy = static_cast<std::int32_t>(static_cast<std::uint32_t>(a.y) - static_cast<std::uint32_t>(b.y));
    const auto dz = static_cast<std::int16_t>(static_cast<std::uint16_t>(a.z) - static_cast<std::uint16_t>(b.z));
    return Vector3(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(dz)).length();
}

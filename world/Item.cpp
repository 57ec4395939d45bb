/*
 * Stores an item's orientation as four signed 16-bit fractions and reads it back, and finds its
 * appearance. storedOrientation() packs and unpacks without touching an item, giving the rounding
 * that setOrientation() would cause.
 */
#include "world/Item.h"

#include "world/Type.h"

namespace {

std::int16_t packComponent(float value)
{
    if (!(value > -1.0f))
        value = -1.0f; // also NaN
    if (value > 1.0f)
        value = 1.0f;
    // 1.0 x 32768 wraps to -32768 in 16 bits, which the identity check reads back as 1.
    const auto scaled = static_cast<std::int32_t>(value * 32768.0f);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(scaled));
}

Quaternion unpackOrientation(std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t w)
{
    // Without this case the identity would come back with w = -1, the same rotation but with the
    // opposite sign.
    if (x == 0 && y == 0 && z == 0 && w == -32768)
        return Quaternion::identity;
    // The constructor takes w first, while the record keeps it last.
    return Quaternion(w / 32768.0f, x / 32768.0f, y / 32768.0f, z / 32768.0f);
}

} // namespace

Quaternion Item::getOrientation() const
{
    return unpackOrientation(orientationComponent(0), orientationComponent(1), orientationComponent(2),
                             orientationComponent(3));
}

Quaternion Item::storedOrientation(const Quaternion& q)
{
    return unpackOrientation(packComponent(q.x), packComponent(q.y), packComponent(q.z), packComponent(q.w));
}

void Item::setOrientation(const Quaternion& q)
{
    setU16(12, static_cast<std::uint16_t>(packComponent(q.x)));
    setU16(14, static_cast<std::uint16_t>(packComponent(q.y)));
    setU16(16, static_cast<std::uint16_t>(packComponent(q.z)));
    setU16(18, static_cast<std::uint16_t>(packComponent(q.w)));
}

void Item::setOrientationAfterContainer()
{
    // Clears x and y in one write; with w at 0x8000 this is the identity pattern.
    setU32(12, 0);
    setU16(16, 0);
    setU16(18, 0x8000);
}

std::uint16_t Item::appearance() const
{
    // A compact record takes its type's default instead of reading offset 24.
    if (!isCompact())
        return u16(24);
    const Type* t = Type::get(type());
    return t ? t->defaultAppearance : 0;
}

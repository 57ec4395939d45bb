#pragma once
// Small item tests shared by the particle code.

#include "world/Item.h"
#include "world/ItemHandle.h"

#include <cmath>

namespace poofitems {

inline bool live(const ItemHandle& h)
{
    return Item::isLive(h.get());
}

// Live and in the fast area with its scene element.
inline bool shown(const ItemHandle& h)
{
    const Item* item = h.get();
    return Item::isLive(item) && (item->flags() & Item::flagShown) != 0;
}

inline bool finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline std::uint32_t rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

} // namespace poofitems

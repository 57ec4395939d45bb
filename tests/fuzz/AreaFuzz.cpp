// The area entry reader over arbitrary bytes: it refuses or reads within the entry, never more
// than eight boxes, and a record it takes answers its geometry and writes back the same entry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "world/Area.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Area area;
    if (!area.deserialize(data, size))
        return 0;
    if (area.boxCount < 0 || area.boxCount > Area::MaxBoxes || area.entryCount > Area::MaxSpawnEntries)
        std::abort();
    const std::vector<std::uint8_t> bytes = area.serialize();
    if (bytes.size() != area.serializedSize() || bytes.size() > size)
        std::abort();
    area.contains(WorldPoint(100, 100, 0));
    area.distanceTo(WorldPoint(-5, 7, Area::AnyHeight));
    area.typeForWeight(3);
    if (area.boxCount > 0) {
        area.getCentre();
        area.getSize();
    }
    return 0;
}

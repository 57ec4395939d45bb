/*
 * Creates items in the current item store and places them in the world, answering with a default
 * handle when any step fails. The creating functions differ in how they choose appearance and
 * position, but all end in one helper that makes the record and then places it. Solid items must
 * first pass an installable shape test, which other items skip. A separate shared pointer names
 * the item that creation happens beside, held for the lifetime of a scope object.
 */
#include "world/ItemCreation.h"

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

namespace {

ShapeFitTest shapeFitTest = nullptr;
Item* besideItem = nullptr;

bool shapeFits(int type, int appearance, const WorldPoint& position, const Quaternion& orientation)
{
    // Without an installed test every shape fits.
    if (!shapeFitTest)
        return true;
    Vector3 at;
    at = position;
    return shapeFitTest(type, appearance, at, orientation);
}

ItemHandle makeAndPlace(int type, int appearance, const WorldPoint& position, const Quaternion& orientation,
                        std::uint32_t flags)
{
    if (!currentItemStore)
        return ItemHandle();
    // Both numbers are cut to 16 bits here, so an appearance's high half reaches the shape test
    // but not the record.
    Item* made = currentItemStore->createItem(static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(appearance),
                                              position.x, position.y, position.z, flags);
    if (!made)
        return ItemHandle();
    // Placing is not told which record to take: it works on the head of the unplaced list, so no
    // other item may be created between these two calls.
    Item* placed = currentItemStore->placeItem(position.x, position.y, position.z, &orientation);
    if (!placed) {
        // The record is still the head of the unplaced list, where placing left it.
        currentItemStore->destroyItem(made, true);
        return ItemHandle();
    }
    return ItemHandle(placed);
}

} // namespace

void setShapeFitTest(ShapeFitTest test)
{
    shapeFitTest = test;
}

bool hasShapeFitTest() { return shapeFitTest != nullptr; }

// Keeps the previous item so that scopes can nest; each must end before the one around it.
CreationBeside::CreationBeside(Item* item) : previous_(besideItem)
{
    besideItem = item;
}

CreationBeside::~CreationBeside()
{
    besideItem = previous_;
}

Item* creationBeside()
{
    return besideItem;
}

void copyOrientation(Quaternion& destination, const Quaternion& source)
{
    destination.w = source.w;
    destination.x = source.x;
    destination.y = source.y;
    destination.z = source.z;
}

ItemHandle createItem(int type, int appearance, const WorldPoint& position, const Quaternion& orientation,
                      std::uint32_t flags)
{
    if ((flags & Item::flagSolid) && !shapeFits(type, appearance, position, orientation))
        return ItemHandle();
    return makeAndPlace(type, appearance, position, orientation, flags);
}

ItemHandle createItemToward(int type, int appearance, const WorldPoint& position, const Quaternion& orientation,
                            const WorldPoint& target, int maxSteps, std::uint32_t flags)
{
    if (!(flags & Item::flagSolid) || shapeFits(type, appearance, position, orientation))
        return makeAndPlace(type, appearance, position, orientation, flags);
    Vector3 from;
    from = position;
    Vector3 to;
    to = target;
    Vector3 step = to - from;
    const float length = step.length();
    // Steps are 8 units long: a target 30 and 40 away gives length 50 and a step of (4.8, 6.4). A
    // target equal to the start gives a zero step, so each try tests the same point.
    step = length > 0.0f ? step * (8.0f / length) : Vector3();
    Vector3 at = from;
    // Only maxSteps ends the search, so a large count walks on past the target.
    for (int i = 0; i < maxSteps; ++i) {
        at += step;
        const WorldPoint tried(at);
        if (shapeFits(type, appearance, tried, orientation))
            return makeAndPlace(type, appearance, tried, orientation, flags);
    }
    return ItemHandle();
}

ItemHandle createItemOfType(int type, const WorldPoint& position, std::uint32_t flags)
{
    return createItemAt(type, position, Quaternion::identity, flags);
}

ItemHandle createItemAt(int type, const WorldPoint& position, const Quaternion& orientation, std::uint32_t flags)
{
    const Type* record = Type::get(type);
    if (!record)
        return ItemHandle();
    // The type's bits above the twelfth travel in the appearance word's high half.
    const int appearance = static_cast<int>((static_cast<std::uint32_t>(type) >> 12) << 16 | record->defaultAppearance);
    // Type 4100 with default appearance 7 arrives here as 0x10007.
    return createItem(type, appearance, position, orientation, flags);
}

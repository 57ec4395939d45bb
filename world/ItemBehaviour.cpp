// Item: use, contact reactions, display state, scale and tint of the shown element, properties in
// another map, areas, and rigid-body motion of shown items.
#include "world/Item.h"
#include "world/ItemServices.h"

#include <cmath>

#include "core/Random.h"
#include "scene/Element.h"
#include "world/AreaTable.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/MapItemStore.h"
#include "world/PhysicsBodySink.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

namespace {

constexpr int UsecodeEventNull = 0;
constexpr int UseEventNumber = 3;
constexpr int UsecodeEventContact = 4;
constexpr int AvatarTypeNumber = 0;
constexpr int NoApproachBaseA = 551;
constexpr int NoApproachBaseB = 546;
constexpr int PropertyScaleX = 73;
constexpr float SpinScale = 0.05f;

// A missing store and an unset mode pointer both count as mode 0, so a caller that tests for 0
// passes in those cases.
int modeOf(const MapItemStore* store)
{
    const int* mode = store ? store->getMap().context().gameMode : nullptr;
    return mode ? *mode : 0;
}

// The entry of a shown item of the current store, or null.
FastAreaEntry* shownEntry(const Item* item)
{
    MapItemStore* store = currentItemStore;
    // The shown flag belongs to the record and says nothing about which store holds it, so
    // ownership is checked before this store is asked for its entry.
    if (!store || !(item->flags() & Item::flagShown) || !store->ownsRecord(item))
        return nullptr;
    return store->getFastAreaEntry(item);
}

// Goes through the entry's getElement, which makes a missing element. Methods that must not make
// one read entry->element from shownEntry instead.
Element* shownElement(Item* item)
{
    FastAreaEntry* entry = shownEntry(item);
    return entry ? entry->getElement(*currentItemStore, item) : nullptr;
}

// The store of a loaded map that holds the item, or null.
MapItemStore* storeInMap(const Item* item, int map)
{
    GameMap* owner = gameMapTable ? gameMapTable->findMap(map) : nullptr;
    MapItemStore* store = owner ? owner->itemStore() : nullptr;
    // A loaded map is not enough: the record must lie in that map's own store, or the result is
    // null.
    return store && store->ownsRecord(item) ? store : nullptr;
}

// The fast-area entry of a shown item in a given map's store, or null.
FastAreaEntry* shownEntryInMap(const Item* item, int map)
{
    MapItemStore* store = storeInMap(item, map);
    return store && (item->flags() & Item::flagShown) ? store->getFastAreaEntry(item) : nullptr;
}

// Looks at the type and one step up to its direct base, no further. Event numbers serve as bit
// positions, so event 4 tests mask 0x10.
bool hasHandler(int type, int event)
{
    const Type* record = Type::get(type);
    if (!record)
        return false;
    if (record->usecodeEvents & (1u << event))
        return true;
    const Type* base = Type::get(record->baseType);
    return base && (base->usecodeEvents & (1u << event));
}

} // namespace

ItemServices& ItemServices::get()
{
    // Built on the first call and shared by all callers. The hooks in it may be unset, so each is
    // tested before it is called.
    static ItemServices services;
    return services;
}

int Item::use(Item* user)
{
    ItemServices& services = ItemServices::get();
    const Type* record = Type::get(type());
    // A type outside the database gives -1, which equals neither excluded base type and so does
    // not rule out the approach.
    const int base = record ? record->baseType : -1;
    if (user && (flags() & flagShown) && user->type() == AvatarTypeNumber && base != NoApproachBaseA && base != NoApproachBaseB &&
        isUsable() && services.approachAndUse) {
        // A result of 0 or more ends the use here. A negative one falls through to the sound and
        // the immediate event below, as if no approach had been possible.
        const int result = services.approachAndUse(this, user);
        if (result >= 0)
            return result;
    }
    if (services.playAutoUseSound)
        services.playAutoUseSound(this);
    // The event comes last and the item is not touched after it, since a usecode handler may leave
    // the record freed.
    return services.dispatchEvent ? services.dispatchEvent(this, UseEventNumber, user, 0) : 0;
}

bool Item::reactsToContact() const
{
    MapItemStore* store = currentItemStore;
    if (!(flags() & flagShown) || !store || !store->ownsRecord(this))
        return false;
    // In mode 0 being shown is enough. In other modes the solid flag is tried before the type
    // lookup, which runs only for items that are not solid.
    return modeOf(store) == 0 || (flags() & flagSolid) || hasHandler(type(), UsecodeEventContact);
}

bool Item::isShown()
{
    // This answer comes before any look at the item, so it also holds for one that is not shown or
    // lies in another store.
    if (ItemServices::get().cameraScripted && ItemServices::get().cameraScripted())
        return true;
    FastAreaEntry* entry = shownEntry(this);
    // An entry whose element has not been made yet counts as not shown; asking does not make one.
    return entry && entry->element && !(entry->element->flags & Element::FlagOffScreen);
}

std::int32_t Item::getPropertyInMap(int id, int map) const
{
    MapItemStore* store = storeInMap(this, map);
    // A result of 0 can mean a stored 0, a wrong map or another game mode; callers cannot tell
    // these apart.
    return store && modeOf(store) == 0 ? store->getProperty(this, id) : 0;
}

void Item::setPropertyInMap(int id, std::int32_t value, int map)
{
    if (MapItemStore* store = storeInMap(this, map); store && modeOf(store) == 0)
        store->setProperty(this, id, value);
}

Element* Item::getElement()
{
    return shownElement(this);
}

Element* Item::getElementInMap(int map)
{
    FastAreaEntry* entry = shownEntryInMap(this, map);
    // The second storeInMap call cannot give null here, because an entry was found through the
    // same lookup just before.
    return entry ? entry->getElement(*storeInMap(this, map), this) : nullptr;
}

Element* Item::findElementInMap(int map)
{
    FastAreaEntry* entry = shownEntryInMap(this, map);
    // The element must also name this item as its own; otherwise the result is null.
    return entry && entry->element && entry->element->item == this ? entry->element : nullptr;
}

void Item::applyHiddenFlag()
{
    FastAreaEntry* entry = shownEntry(this);
    if (!entry || !entry->element || !currentItemStore->playing())
        return;
    // A hidden item is drawn translucent, as its property 32 says (256: not at all).
    if (flags() & flagHidden) {
        entry->element->flags |= Element::FlagGhost;
    } else {
        entry->element->flags &= ~Element::FlagGhost;
        // Clearing the bit does not touch the alpha, so full opacity has to be put back
        // separately.
        entry->element->setAlpha(255);
    }
}

void Item::setElementFlags(std::uint32_t bits)
{
    FastAreaEntry* entry = shownEntry(this);
    // Without an element the bits are dropped; they are not kept for one made later.
    if (entry && entry->element)
        entry->element->flags |= bits;
}

// The mask names the bits to keep, so a caller clears a bit by passing its complement.
void Item::maskElementFlags(std::uint32_t mask)
{
    FastAreaEntry* entry = shownEntry(this);
    if (entry && entry->element)
        entry->element->flags &= mask;
}

void Item::setAppearanceInMap(std::uint16_t appearance, int map)
{
    MapItemStore* store = storeInMap(this, map);
    if (store && (flags() & flagShown))
        store->setItemAppearance(this, appearance, false);
    else if (store)
        setAppearance(appearance);
}

void* Item::getFastAreaExtra()
{
    FastAreaEntry* entry = shownEntry(this);
    // The controller hangs on the entry itself, so no element is needed or made.
    return entry ? entry->controller : nullptr;
}

QOAnimCon* Item::getAnimController()
{
    Element* element = shownElement(this);
    return element ? element->animController : nullptr;
}

Vector3 Item::getBoundsCentre()
{
    Element* element = shownElement(this);
    // An element at height 100 with a cylinderHeight of 60 gives 130. The zero vector for an item
    // not shown looks the same as a real position at the origin.
    return element ? element->getPosition() + Vector3(0.0f, 0.0f, element->cylinderHeight * 0.5f) : Vector3();
}

Vector3 Item::getElementPosition()
{
    Element* element = shownElement(this);
    return element ? element->getPosition() : Vector3();
}

int Item::dispatchNullEvent(Item* other)
{
    ItemServices& services = ItemServices::get();
    return services.dispatchEvent ? services.dispatchEvent(this, UsecodeEventNull, other, 0) : 0;
}

bool Item::testArea(int area) const
{
    return areaTable && areaTable->testArea(getWorldPosition(), area);
}

void Item::setScale(const Vector3& scale, bool persist)
{
    Element* element = shownElement(this);
    if (!element)
        return;
    if (persist && modeOf(currentItemStore) == 1) {
        const float parts[3] = {scale.x, scale.y, scale.z};
        // Properties 73, 74 and 75 take x, y and z in hundredths. The added half rounds positive
        // values: 0.337 becomes 34.2 and is stored as 34.
        for (int i = 0; i < 3; ++i)
            setProperty(PropertyScaleX + i, static_cast<std::int32_t>(parts[i] * 100.0f + 0.5f));
    }
    element->setScale(scale);
    // Must follow setScale, so that the body is refreshed from the new scale.
    PhysicsBodySink::elementMoved(element);
}

Vector3 Item::getScale()
{
    FastAreaEntry* entry = shownEntry(this);
    // An element not yet made reads as scale 1, whatever properties 73 to 75 hold.
    return entry && entry->element ? entry->element->getScale() : Vector3(1.0f, 1.0f, 1.0f);
}

void Item::setHighlightTint()
{
    if (Element* element = shownElement(this)) {
        // The earlier factors are overwritten without a copy, so clearTint goes back to plain 1,
        // not to a previous colour.
        element->colour[0] = 10.0f;
        element->colour[1] = 0.5f;
        element->colour[2] = 0.5f;
    }
}

void Item::clearTint()
{
    if (Element* element = shownElement(this))
        element->colour[0] = element->colour[1] = element->colour[2] = 1.0f;
}

void Item::setVelocity(const Vector3& linear, const Vector3& angular)
{
    if (shownEntry(this))
        currentItemStore->setItemVelocity(this, linear, angular);
}

void Item::stopMotion()
{
    setVelocity(Vector3(), Vector3());
}

void Item::launch(const Vector3& velocity)
{
    // Drawn before setVelocity checks that the item is shown, so random numbers are used up even
    // when nothing moves.
    Vector3 spin(static_cast<float>(randomBelow(512) - 256), static_cast<float>(randomBelow(512) - 256),
                 static_cast<float>(randomBelow(512) - 256));
    const double weight = getTotalWeight();
    // Heavier items spin less: speed 100 and weight 10 give a factor of 0.5, turning a component
    // of 200 into 100. A weight of 0 gives no spin instead of a division by zero.
    spin = spin * static_cast<float>(weight > 0.0 ? SpinScale * velocity.length() / weight : 0.0);
    setVelocity(velocity, spin);
}

void Item::releaseMotion()
{
    if (FastAreaEntry* entry = shownEntry(this); entry && entry->element)
        PhysicsBodySink::releaseMotion(entry->element->collisionBody);
}

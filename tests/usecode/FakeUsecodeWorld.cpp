/*
 * Keeps a small game world in memory for the usecode tests: item records, a state beside each one,
 * and lists that tests fill to decide what is blocked or shown. Constructing it makes it the
 * current usecode world and the store behind item handles, and destroying it undoes both. Items
 * are added first, since most readers look up a state that add() creates. Searches walk the
 * records in the order they were added and skip destroyed ones, whose records stay in place.
 * Requests such as map changes and launches are only recorded for the test to read.
 */
#include "FakeUsecodeWorld.h"

#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"

#include <cmath>

// The position in baseTypes is the item type: {0, 7} gives type 1 the base type 7. With an empty
// list no types are loaded. The handle table is set up before this object becomes its store.
FakeUsecodeWorld::FakeUsecodeWorld(const std::vector<int>& baseTypes)
{
    std::vector<Type> types(baseTypes.size());
    for (std::size_t n = 0; n < baseTypes.size(); ++n)
        types[n].baseType = static_cast<std::uint16_t>(baseTypes[n]);
    if (!types.empty())
        Type::load(TypeDataWriter::typesFile(types));
    ItemHandleTable::init();
    ItemHandleTable::setCurrentStore(this);
    setUsecodeWorld(this);
}

// Withdraws the global pointers before the tables go, so nothing can reach this object through
// them afterwards.
FakeUsecodeWorld::~FakeUsecodeWorld()
{
    setUsecodeWorld(nullptr);
    ItemHandleTable::setCurrentStore(nullptr);
    ItemHandleTable::destroy();
    Type::shutdown();
}

// The hooks capture nothing and go through the handle table and the current usecode world, so the
// manager may be asked about items only while a world is installed.
std::unique_ptr<LightManager> FakeUsecodeWorld::makeLightManager()
{
    auto manager = std::make_unique<LightManager>();
    LightItemHooks hooks;
    // A hidden item counts as not live here, so its light is treated like that of a destroyed one.
    hooks.isLive = [](std::uint32_t handle) {
        const Item* item = ItemHandleTable::getItem(handle);
        return Item::isLive(item) && (item->flags() & Item::flagShown) != 0;
    };
    hooks.position = [](std::uint32_t handle) {
        return Vector3::fromPosition(usecodeWorld()->position(ItemHandleTable::getItem(handle)));
    };
    hooks.orientation = [](std::uint32_t handle) {
        return usecodeWorld()->orientation(ItemHandleTable::getItem(handle));
    };
    // An element without a live item reports -1, which is no item type.
    hooks.elementItemType = [](const Element& element) {
        return Item::isLive(element.item) ? static_cast<int>(element.item->type()) : -1;
    };
    manager->setItemHooks(hooks);
    return manager;
}

Item* FakeUsecodeWorld::add(int type, WorldPoint position, std::uint32_t flags, std::uint16_t tag)
{
    // Each record has its own allocation, zeroed at the start, so Item pointers stay valid while
    // the list grows.
    records_.push_back(std::make_unique<std::array<std::uint8_t, 32>>());
    Item* item = Item::at(records_.back()->data());
    item->setType(static_cast<std::uint16_t>(type));
    // The compact bit is dropped even if the caller passes it.
    item->setFlags(flags & ~Item::flagCompact);
    item->setTag(tag);
    // Creates the item's state; position() and the other const readers throw for an item that has
    // none.
    states_[item].position = position;
    return item;
}

// The record and its state stay, so a test can still ask whether the item was destroyed. Items
// listed as its contents are not touched.
void FakeUsecodeWorld::destroy(Item* item)
{
    State& s = state(item);
    s.destroyed = true;
    // Property 4 holds the item's handle row. Pointing that row at null makes existing handles
    // stop leading to the item.
    if (auto it = s.properties.find(4); it != s.properties.end())
        ItemHandleTable::relocate(static_cast<std::uint32_t>(it->second), nullptr, this);
    item->setType(Item::freedType);
}

// Creates an empty state for an unknown item, unlike the const readers, which throw.
FakeUsecodeWorld::State& FakeUsecodeWorld::state(const Item* item)
{
    return states_[item];
}

std::vector<Item*> FakeUsecodeWorld::ofType(int type)
{
    std::vector<Item*> found;
    for (auto& record : records_) {
        Item* item = Item::at(record->data());
        if (item->type() == type && !states_[item].destroyed)
            found.push_back(item);
    }
    return found;
}

WorldPoint FakeUsecodeWorld::position(const Item* item) const
{
    return states_.at(item).position;
}

Vector3 FakeUsecodeWorld::modelPosition(const Item* item) const
{
    return Vector3::fromPosition(position(item));
}

// Needs a shown item, a model registered in elements that is not null, and a model that is not
// marked off screen.
bool FakeUsecodeWorld::isModelShown(Item* item) const
{
    const auto model = elements.find(item);
    return isShown(item) && model != elements.end() && model->second &&
           !(model->second->flags & Element::FlagOffScreen);
}

// Items have no size here, so the centre is simply the position.
Vector3 FakeUsecodeWorld::boundsCentre(const Item* item) const
{
    return Vector3::fromPosition(position(item));
}

Quaternion FakeUsecodeWorld::orientation(const Item* item) const
{
    return states_.at(item).orientation;
}

// A missing property reads as 0, which matches setProperty, where storing 0 erases the entry.
std::int32_t FakeUsecodeWorld::getProperty(const Item* item, int id) const
{
    const auto& properties = states_.at(item).properties;
    const auto it = properties.find(id);
    return it == properties.end() ? 0 : it->second;
}

void FakeUsecodeWorld::setProperty(Item* item, int id, std::int32_t value)
{
    if (value == 0)
        state(item).properties.erase(id);
    else
        state(item).properties[id] = value;
}

// Adds to out without clearing it, and entries already there count towards max. Hidden items are
// found too, and the edge of the radius is included.
void FakeUsecodeWorld::collectInSphere(const Vector3& centre, float radius, std::vector<Item*>& out, std::size_t max)
{
    for (auto& record : records_) {
        Item* item = Item::at(record->data());
        if (out.size() >= max || states_[item].destroyed)
            continue;
        if ((boundsCentre(item) - centre).length() <= radius)
            out.push_back(item);
    }
}

void FakeUsecodeWorld::collectInSquare(const Vector3& centre, float halfSize, std::vector<Item*>& out, std::size_t max)
{
    for (auto& record : records_) {
        Item* item = Item::at(record->data());
        if (out.size() >= max || states_[item].destroyed)
            continue;
        const Vector3 p = Vector3::fromPosition(position(item));
        // Only x and y are compared, so items at any height are taken.
        if (std::fabs(p.x - centre.x) <= halfSize && std::fabs(p.y - centre.y) <= halfSize)
            out.push_back(item);
    }
}

// Returns the first match in the order added, not the nearest. The type may match directly or
// through the base type, and the area is a square that ignores height.
Item* FakeUsecodeWorld::findItemOfTypeWithTag(int, int tag, int type, const WorldPoint& point, int radius)
{
    for (auto& record : records_) {
        Item* item = Item::at(record->data());
        if (states_[item].destroyed || item->tag() != tag)
            continue;
        const Type* itemType = Type::get(item->type());
        if (item->type() != type && !(itemType && itemType->baseType == type))
            continue;
        const WorldPoint p = position(item);
        if (std::abs(p.x - point.x) <= radius && std::abs(p.y - point.y) <= radius)
            return item;
    }
    return nullptr;
}

Item* FakeUsecodeWorld::findNearestCreature(Item* around, int key, bool byTag, int mode)
{
    constexpr int creatureRadius = 1000;
    return nearest(around, key, byTag, mode, creatureRadius);
}

// With byTag the key is compared with the tag, otherwise with the base type, so an item without
// type data can match only by tag. Hidden items and the centre item itself are left out.
Item* FakeUsecodeWorld::nearest(Item* around, int key, bool byTag, int mode, int radius)
{
    constexpr int dropDormant = 1, npcsOnly = 64;
    constexpr std::uint32_t dormant = 0x40000;
    const WorldPoint centre = position(around);
    Item* best = nullptr;
    std::int64_t bestSq = 0;
    for (auto& record : records_) {
        Item* item = Item::at(record->data());
        const Type* type = Type::get(item->type());
        if (item == around || states_[item].destroyed || !isShown(item) ||
            (byTag ? item->tag() != key : !type || type->baseType != key) ||
            ((mode & npcsOnly) && item->type() >= NPCRecord::tableSize) || ((mode & dropDormant) && (item->flags() & dormant)))
            continue;
        const WorldPoint p = position(item);
        const std::int64_t dx = p.x - centre.x, dy = p.y - centre.y;
        // The range is a square but the ranking is by true distance: with radius 1000, an item
        // offset by (900, 900) is in range at 1620000 squared, yet loses to one at (1000, 0) with
        // 1000000.
        if (std::abs(dx) > radius || std::abs(dy) > radius)
            continue;
        // Strictly less, so of two items equally far away the one added first wins.
        if (!best || dx * dx + dy * dy < bestSq) {
            best = item;
            bestSq = dx * dx + dy * dy;
        }
    }
    return best;
}

// Compares the item's own type only, never its base type. Type comes before tag here, the reverse
// of findItemOfTypeWithTag.
Item* FakeUsecodeWorld::findItemWithTag(int, int type, int tag)
{
    for (auto& record : records_) {
        Item* item = Item::at(record->data());
        if (!states_[item].destroyed && item->type() == type && item->tag() == tag)
            return item;
    }
    return nullptr;
}

// Only noted for the test; no item is moved or removed.
void FakeUsecodeWorld::changeMap(int toMap, Item* destination, std::uint32_t flags)
{
    mapChanges.push_back({toMap, destination, flags});
}

float FakeUsecodeWorld::totalWeight(const Item* item) const
{
    return states_.at(item).weight;
}

void FakeUsecodeWorld::setVelocity(Item* item, const Vector3& linear, const Vector3& angular)
{
    state(item).linear = linear;
    state(item).angular = angular;
}

// Replaces the linear velocity and counts the launch. The angular velocity and the position stay
// as they are.
void FakeUsecodeWorld::launch(Item* item, const Vector3& velocity)
{
    state(item).linear = velocity;
    ++state(item).launches;
}

// Blocks exact points only. With (108, 0, 0) blocked, a move that lands there fails, but a single
// step from 100 to 116 passes over it.
bool FakeUsecodeWorld::isBlocked(const WorldPoint& point) const
{
    for (const WorldPoint& b : blocked) {
        if (b == point)
            return true;
    }
    return false;
}

// Both tests come before any change, so a refused item keeps its place, orientation and flags.
// Blocked points stop solid items only, while the fits callback is asked for every item.
bool FakeUsecodeWorld::place(Item* item, const WorldPoint& point, const Quaternion& orientation, bool fitTest)
{
    if (fitTest && (item->flags() & Item::flagSolid) && isBlocked(point))
        return false;
    if (fitTest && fits && !fits(item, orientation))
        return false;
    // An item with both bits of 0x40100 set is hidden by placing it; one with neither or just one
    // of them is shown.
    if (placeShows)
        item->setFlags((item->flags() & 0x40100) == 0x40100 ? item->flags() & ~Item::flagShown
                                                            : item->flags() | Item::flagShown);
    state(item).position = point;
    state(item).orientation = orientation;
    // Called last, so the callback sees the item already in its new place.
    if (onPlace)
        onPlace(item, point);
    return true;
}

bool FakeUsecodeWorld::slideTo(Item* item, const WorldPoint& point, const Quaternion& orientation, float, bool,
                               WorldPoint* reached)
{
    // The callback gets the target and the current position, which it may change to where the item
    // stopped. That point is stored even when it reports that the way was not completed.
    if (slide) {
        WorldPoint left = state(item).position;
        const bool whole = slide(point, left);
        state(item).position = left;
        state(item).orientation = orientation;
        if (reached)
            *reached = left;
        return whole;
    }
    // Without a callback the move is all or nothing. A blocked target leaves reached unwritten,
    // and unlike place() it stops items that are not solid too.
    if (isBlocked(point))
        return false;
    state(item).position = point;
    state(item).orientation = orientation;
    if (reached)
        *reached = point;
    return true;
}

bool FakeUsecodeWorld::canPlace(int, const WorldPoint& point, const Quaternion&)
{
    return !isBlocked(point);
}

Vector3 FakeUsecodeWorld::scale(const Item* item) const
{
    return states_.at(item).scale;
}

void FakeUsecodeWorld::setScale(Item* item, const Vector3& scale, bool persist)
{
    state(item).scale = scale;
    if (!persist)
        return;
    const float factors[3] = {scale.x, scale.y, scale.z};
    // Stored as rounded per cent in properties 73 to 75: a scale of 1.25 on x puts 125 in 73. A
    // factor of 0 erases its property.
    for (int n = 0; n < 3; ++n)
        setProperty(item, 73 + n, static_cast<std::int32_t>(factors[n] * 100.0f + 0.5f));
}

int FakeUsecodeWorld::appearance(const Item* item) const
{
    return item->appearance();
}

Element* FakeUsecodeWorld::element(const Item* item) const
{
    const auto it = elements.find(item);
    return it == elements.end() ? nullptr : it->second;
}

// Row 0 means no handle row, since a property of 0 is the same as none.
std::uint32_t FakeUsecodeWorld::getHandleRow(const Item* item) const
{
    return static_cast<std::uint32_t>(getProperty(item, 4));
}

void FakeUsecodeWorld::setHandleRow(Item* item, std::uint32_t row)
{
    setProperty(item, 4, static_cast<std::int32_t>(row));
}

// Positions count from 1 in the order added, so 0 is free to mean unknown. Destroyed items keep
// their record, and so the numbers of later ones do not shift.
std::int32_t FakeUsecodeWorld::getItemPosition(const Item* item) const
{
    for (std::size_t n = 0; n < records_.size(); ++n) {
        if (Item::at(records_[n]->data()) == item)
            return static_cast<std::int32_t>(n + 1);
    }
    return 0;
}

// The inverse of getItemPosition. It also returns destroyed items, with their type set to the
// freed one.
Item* FakeUsecodeWorld::getItemAtPosition(std::int32_t position) const
{
    if (position < 1 || static_cast<std::size_t>(position) > records_.size())
        return nullptr;
    return Item::at(records_[static_cast<std::size_t>(position - 1)]->data());
}

// Searches depth first, so an item inside the first bag is found before the second bag is looked
// at. Only the base type counts, and a destroyed bag is skipped with all it holds. The contents
// must not form a loop, as the recursion has no other end.
Item* FakeUsecodeWorld::findContentDeep(Item* container, int baseType, int tag)
{
    const auto it = contents.find(container);
    if (it == contents.end())
        return nullptr;
    for (Item* item : it->second) {
        if (states_[item].destroyed)
            continue;
        const Type* type = Type::get(item->type());
        if (type && type->baseType == baseType && item->tag() == tag)
            return item;
        if (Item* found = findContentDeep(item, baseType, tag))
            return found;
    }
    return nullptr;
}

#pragma once
// A counted reference to an item: a row of the ItemHandleTable. Every non-null handle holds one
// reference on its row; copies take their own. The item pointer it gives is valid only within the
// current operation.

#include "world/ItemHandleTable.h"

#include <cstdint>

class Item;
class ItemHandleStore;
class MapItemStore;
class Quaternion;
class Vector3;
class WorldPoint;

class ItemHandle {
public:
    ItemHandle() = default;
    explicit ItemHandle(Item* item) : index(ItemHandleTable::acquire(item)) {}
    ItemHandle(const ItemHandle& other) : index(ItemHandleTable::addRef(other.index)) {}
    ItemHandle& operator=(const ItemHandle& other);
    // Releases the old row and acquires one for the item.
    ItemHandle& operator=(Item* item);
    ~ItemHandle() { ItemHandleTable::release(index); }

    void release();
    Item* get() const { return ItemHandleTable::getItem(index); }
    std::uint32_t getIndex() const { return index; }
    bool isNull() const { return index == 0; }
    // The store of the row's map when the row holds an item, else null.
    ItemHandleStore* getStore() const;
    // True when a current store exists and the row's map is that store's.
    bool isOnCurrentMap() const;

    // Operations on the handle's item in the store of the handle's map; a handle without a live
    // item reads 0 and changes nothing.
    MapItemStore* itemStore() const;
    std::int32_t getProperty(int id) const;
    void setProperty(int id, std::int32_t value);
    // The spell number in the high 16 bits of property 20, and its low 16 bits.
    int getSpellNumber() const;
    void setSpellNumber(int number);
    int getSpellLow() const;
    void setSpellLow(int value);
    // Quantity (property 17) plus n: a change that takes it to 0 or below destroys the item with
    // its contents and answers 0; results above 0x10000000 are capped.
    std::int32_t addQuantity(std::int32_t n);
    // Destroys the item and everything inside it; 0 for a null handle or a destroyed item, else 1.
    int destroy();
    // A new type and that type's default appearance (through the fast area while shown).
    void setType(int type);
    void setAppearance(int appearance);
    // The NPC record of the item: its own below type 512, else the shared record 215 when property
    // 89 is set and 222 otherwise; null without a table.
    std::uint8_t* getNpcRecord() const;

    // Placing: the item taken off its cell and placed at the pose through the store. With the fit
    // test a solid item that does not fit stays at its own pose and the answer is false; false
    // for a null handle or destroyed item.
    bool place(const WorldPoint& position, const Quaternion& orientation, bool fitTest);
    bool moveTo(const WorldPoint& position, bool fitTest);
    bool setOrientation(const Quaternion& orientation, bool fitTest);
    // The store's move to the pose; with the fit test a solid item that does not fit is placed
    // again at its own pose and the answer is false. place readies a body never positioned first.
    bool moveWithCollision(const Vector3& position, const Quaternion& orientation, bool fitTest);
    // The store's orientation change.
    void setOrientationQuat(const Quaternion& orientation);
    // Places the item at the point or on rings of eight points around it, one step further each
    // ring and at rising heights below 100; false once a ring lies wholly outside the loaded cells.
    bool placeNearestFree(const WorldPoint& point);
    bool placeNearestFreeHere();
    // place with the fit test at start, then at count points 8 units apart toward the second point.
    bool placeAlongLine(const WorldPoint& start, const WorldPoint& toward, int count);
    // Into the container (a contained item comes out at its outermost container's place first);
    // false when the container is gone or refuses it.
    bool putInto(const ItemHandle& container, bool mergePiles);
    // Out of its container, if any, and placed at the position without a fit test.
    bool takeOutTo(const WorldPoint& position);
    // Takes a shown item out of the fast area, marks it dormant and dying (0x40000, 0x100) and
    // files a free item again at its position.
    bool markRemoved();

    // The item's collision body (an opaque pointer of the physics system), made with its entry and
    // Element when possible; null for a null handle or an item that cannot have one.
    void* getPhysicsBody() const;
    // Sweeps the item's body from its Element (or its centre, fromCentre) toward target: true when
    // the way is free and the body fits at target and pose (always for an item that is not solid).
    // Otherwise target and pose fall back to the start, and when the way was free a bisection over
    // fraction (steps above minStep) leaves target and fraction at the last fitting point.
    bool sweepTo(Vector3& target, Quaternion& pose, float& fraction, bool fromCentre, float minStep,
                 bool recordContacts);
    // Slides at speed (units a millisecond; -1 covers the distance in one frame): placed at the
    // target (with the fit test unless fitTest is off) when the way is free; otherwise the stop
    // point goes to outStop and, unless the last sweep touched something, the item is put where
    // the sweep got. False for a compact record.
    bool slideTo(const WorldPoint& target, float speed);
    bool slideToWithOrientation(const WorldPoint& target, const Quaternion& orientation, float speed,
                                WorldPoint* outStop, bool fitTest = true);
    // The fast-area entry's body rebuild: with keepShape the body is kept and its shape built again
    // from the Element; otherwise it is removed (its touches told) and made again. Nothing for an
    // item without a body.
    void rebuildPhysicsBody(bool keepShape);
    // When both items have bodies: the other body's region value goes into this item's motion
    // record, made at rest when missing. False when nothing was copied.
    bool copyRegionFrom(const ItemHandle& other);
    // The two bodies' pair never collides (made when they do not overlap yet); other is consumed.
    bool ignoreCollisionWith(ItemHandle other);
    // The Element takes the item's position and orientation, and the body follows it.
    void syncElementAndBody();
    // Probes below the item for an item on a moving support and rides it; property 79 gets that
    // item's base type (high 16 bits) and tag, or 0. True when a support was found.
    bool attachToSupportBelow();
    // An item come to rest: the support within a few units below is recorded as touched, as a move
    // into it would record it, and the contact pass announces it. False when none was found.
    bool touchSupportBelow();

    // The saved form: the bare row index.
    std::uint32_t save() const { return index; }
    // Takes a reference on a live row named by savedIndex; 0, a free row or an index beyond the
    // table gives the null handle. The old row is released first.
    void load(std::uint32_t savedIndex);

private:
    std::uint32_t index = 0;
};

// The point at that distance from one point toward another.
WorldPoint pointToward(const WorldPoint& from, const WorldPoint& to, float distance);

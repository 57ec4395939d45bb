#pragma once
// An item record as it lies in its page pool and in the pool files: 24 bytes (compact) or 32 bytes
// (full), little-endian, every link an offset from the start of a pool. The record is its stored
// bytes; the accessors read and write them field by field. Records are never created by value:
// they are slots handed out by an ItemPagePool.
//
//   0 u32 next   4 u16 x   6 u16 y   8 i16 z   10 u16 type   12 4 x i16 orientation (x, y, z, w)
//   20 u32 flags   full only: 24 u16 appearance   26 u16 tag   28 u32 properties

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "core/detail/LittleEndian.h"

#include <cstdint>
#include <cstring>

class MapItemStore;
class Element;
class QOAnimCon;
class SoundTemplate;

class Item {
public:
    static constexpr std::uint32_t compactSize = 24;
    static constexpr std::uint32_t fullSize = 32;
    static constexpr std::uint16_t freedType = 8191;

    // flags
    static constexpr std::uint32_t flagCompact = 0x1;
    static constexpr std::uint32_t flagSolid = 0x2;
    static constexpr std::uint32_t flagUnplaced = 0x4;
    static constexpr std::uint32_t flagShown = 0x10;
    static constexpr std::uint32_t flagInDrawList = 0x20;
    static constexpr std::uint32_t flagDying = 0x100;
    static constexpr std::uint32_t flagContained = 0x200;
    static constexpr std::uint32_t flagTransient = 0x400;
    static constexpr std::uint32_t flagGumpsBound = 0x800;
    static constexpr std::uint32_t flagHidden = 0x1000;
    static constexpr std::uint32_t flagTypeFlag8 = 0x2000;
    static constexpr std::uint32_t flagDormant = 0x40000;
    static constexpr std::uint32_t flagSounds = 0x80000;
    static constexpr std::uint32_t flagSpansCells = 0x100000;
    // A destroyed water marker carries both, so that the water search skips it.
    static constexpr std::uint32_t flagsDormantAndDying = flagDormant | flagDying;
    static constexpr std::uint32_t entrySlotShift = 21;
    static constexpr std::uint32_t entrySlotMask = 0xFFE00000;
    static constexpr std::uint32_t noEntrySlot = 2046;
    // Bytes 16..19 of a contained record: the container lies in the NPC possessions store.
    static constexpr std::uint32_t containerInNpcStore = 0x80000000;

    Item() = delete;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // True for a record that is there and not freed; for records read back after a usecode handler
    // or a walk over a damaged list.
    static bool isLive(const Item* record) { return record && record->type() != freedType; }

    // The view of the record at address (a slot of a pool).
    static Item* at(void* address) { return static_cast<Item*>(address); }
    static const Item* at(const void* address) { return static_cast<const Item*>(address); }

    // The flags a new record gets from its creator's: shown and draw-list cleared, unplaced set,
    // no fast-area entry.
    static constexpr std::uint32_t newRecordFlags(std::uint32_t creatorFlags)
    {
        return (creatorFlags & 0x1FFFCF) | 0xFFC00000 | flagUnplaced;
    }

    std::uint32_t next() const { return u32(0); }
    void setNext(std::uint32_t offset) { setU32(0, offset); }
    std::uint16_t x() const { return u16(4); }
    void setX(std::uint16_t value) { setU16(4, value); }
    std::uint16_t y() const { return u16(6); }
    void setY(std::uint16_t value) { setU16(6, value); }
    std::int16_t z() const { return static_cast<std::int16_t>(u16(8)); }
    void setZ(std::int16_t value) { setU16(8, static_cast<std::uint16_t>(value)); }
    std::uint16_t type() const { return u16(10); }
    void setType(std::uint16_t value) { setU16(10, value); }
    std::uint32_t flags() const { return u32(20); }
    void setFlags(std::uint32_t value) { setU32(20, value); }

    bool isCompact() const { return flags() & flagCompact; }
    bool isContained() const { return flags() & flagContained; }
    std::uint32_t size() const { return isCompact() ? compactSize : fullSize; }

    // Slot of the item's fast-area entry (bits 21..31): 1..2045, or 2046/2047 for none.
    std::uint32_t entrySlot() const { return flags() >> entrySlotShift; }
    void setEntrySlot(std::uint32_t slot) { setFlags((flags() & ~entrySlotMask) | (slot << entrySlotShift)); }

    // Stored orientation components x, y, z, w (each the component x 32768, truncated).
    std::int16_t orientationComponent(int index) const
    {
        return static_cast<std::int16_t>(u16(12 + 2 * index));
    }
    // (0, 0, 0, -32768) reads as the identity.
    Quaternion getOrientation() const;
    // Components are clamped to -1..1 before packing; 1.0 packs as -32768.
    void setOrientation(const Quaternion& q);
    // The orientation q reads back as once stored in a record.
    static Quaternion storedOrientation(const Quaternion& q);
    // The mark of a record just taken out of a container: (0, 0, 0, -32768).
    void setOrientationAfterContainer();

    // Contained records: the container's offset in its full pool and whether that pool is the one
    // of the NPC possessions store.
    std::uint32_t containerOffset() const { return u32(12); }
    bool containerInNpcPossessions() const { return u32(16) == containerInNpcStore; }
    void setContainer(std::uint32_t offset, bool inNpcPossessions)
    {
        setU32(12, offset);
        setU32(16, inNpcPossessions ? containerInNpcStore : 0);
    }

    // Compact records: the type's default appearance (0 for a type outside the database); writes
    // are ignored.
    std::uint16_t appearance() const;
    void setAppearance(std::uint16_t value)
    {
        if (!isCompact())
            setU16(24, value);
    }
    // Compact records read 0; writes are ignored.
    std::uint16_t tag() const { return isCompact() ? 0 : u16(26); }
    void setTag(std::uint16_t value)
    {
        if (!isCompact())
            setU16(26, value);
    }
    // Full records: offset of the first property block in the full pool, 0 for none.
    std::uint32_t propertiesOffset() const { return isCompact() ? 0 : u32(28); }
    void setPropertiesOffset(std::uint32_t offset)
    {
        if (!isCompact())
            setU32(28, offset);
    }

    // Operations on the item where it really lies: a record of the current item store, or an NPC's
    // possession in the map-0 store. A record pointer is valid for the current operation only.
    // The store whose pools hold this record (the current store, else the map-0 store); null when
    // neither does.
    MapItemStore* holdingStore() const;
    // Cell origin plus offsets; containment ignored.
    std::int32_t getWorldX() const;
    std::int32_t getWorldY() const;
    // The item's place in the world: its own when free; inside a container the outermost
    // container's, and inside an NPC's possessions the NPC record's position.
    WorldPoint getWorldPosition() const;
    // As getWorldPosition; an NPC body whose possessions lie in the map-0 store also gives its NPC
    // record's position.
    WorldPoint getCarrierPosition() const;
    // The direct container, null when not contained (or its link is null).
    Item* getContainer() const;
    // The outermost container, or the item itself.
    Item* getOutermostContainer();
    bool isInNpcInventory() const { return isContained() && containerInNpcPossessions(); }
    // Its NPC record below type 512, else the shared record 215 when property 89 is set, 222
    // otherwise; null without an NPC table.
    std::uint8_t* getNpcRecord() const;
    // Numbered properties in the holding store; 0 and nothing written without one.
    std::int32_t getProperty(int id) const;
    void setProperty(int id, std::int32_t value);
    // Contents: the first content of this container and the next content after this one.
    Item* getFirstContent() const;
    Item* getNextSibling() const;
    bool hasContent(const Item* item) const;
    Item* findContentOfType(int type) const;
    // The two words that hold a contained item's container link and marker bit.
    void getContainerLinkWords(std::uint32_t out[2]) const
    {
        out[0] = u32(12);
        out[1] = u32(16);
    }
    // The current store's container operations on this item: put item in front of this
    // container's contents (the record now inside, or null); take this item out (the record now
    // on no list); take it out and place it in the world at position.
    Item* addContent(Item* item);
    Item* removeFromContainer();
    Item* moveOutOfContainer(const WorldPoint& position);
    // A contained item's place in its container's window, kept in its position offsets.
    void getContentGumpPosition(std::int32_t& x, std::int32_t& y) const
    {
        x = this->x();
        y = this->y();
    }
    void setContentGumpPosition(std::int32_t x, std::int32_t y)
    {
        if (!isContained())
            return;
        setX(static_cast<std::uint16_t>(x));
        setY(static_cast<std::uint16_t>(y));
    }
    // The flag word with its side effects on a shown item's element and body; maskFlags keeps the
    // bits of mask. (setFlags stores the word of the record alone.)
    void setFlagWord(std::uint32_t word);
    void maskFlags(std::uint32_t mask) { setFlagWord(flags() & mask); }
    // Type-derived tests.
    bool isSolidObject() const;
    bool isMovable() const;
    bool fitsInContainers() const;
    bool isContainer() const;
    // 10^(weight / 32) of its type plus the total weight of every content.
    double getTotalWeight() const;
    // Its type or a type up the base chain handles usecode event 3, else property 62 is not 0.
    bool isUsable() const;
    // Whether this container may take item; merged tells that the item would join a pile.
    bool canAccept(const Item* item, bool& merged) const;

    // Fit tests against the fast area: false without a fast-area entry in the current store or
    // where the cell under the position is not loaded; an item that is not solid always fits. The
    // overlap of a solid item's body with the others is asked of the collision layer's test, with
    // the element set to the test pose for the call; the body is made when missing, and its region
    // assigned once the element is back.
    // With stayIfFits, a body that fits is left where the test put it (its collision position
    // back as it was), for a move there that follows at once and brings the body up to date.
    bool fitsAtPose(const WorldPoint& position, const Quaternion& orientation, bool recordContacts,
                    bool stayIfFits = false);
    bool fitsAt(const WorldPoint& position) { return fitsAtPose(position, getOrientation(), false); }
    bool fitsWithOrientation(const Quaternion& orientation);
    using OverlapTest = bool (*)(Item* item, bool recordContacts);
    // Installed by the collision layer; without one a solid item fits wherever its cell is loaded.
    static void setOverlapTest(OverlapTest test);
    static bool hasOverlapTest();

    // Use by user (may be null): the avatar walks to a usable shown item first (base types 551
    // and 546 aside); otherwise the "Auto-use" sound and usecode event 3 at once. The event's result.
    int use(Item* user);
    // Shown in the current store, and the game mode is 0, or solid, or its type or direct base
    // type handles usecode event 4.
    bool reactsToContact() const;
    // True while the camera is scripted; else shown with its element's not-drawn bit clear.
    bool isShown();
    // Properties in the given map's store, only while the game mode is 0 (else 0 / nothing).
    std::int32_t getPropertyInMap(int id, int map) const;
    void setPropertyInMap(int id, std::int32_t value, int map);
    // The area table's test at the item's world position.
    bool testArea(int area) const;
    // The element of an item shown in the fast area, made on demand through the current store, or
    // through a loaded map's store; findElementInMap makes none. Null when not shown there.
    Element* getElement();
    Element* getElementInMap(int map);
    Element* findElementInMap(int map);
    // During play, a shown item's element is hidden (flag 0x10) with the item's hidden bit, and
    // shown again at alpha 255 without it.
    void applyHiddenFlag();
    // ORs bits into, or ANDs mask with, the flags of a shown item's element (none is made).
    void setElementFlags(std::uint32_t bits);
    void maskElementFlags(std::uint32_t mask);
    // The appearance through the given loaded map's store: a shown item's element is rebuilt, any
    // other item's record changed.
    void setAppearanceInMap(std::uint16_t appearance, int map);
    // The movement controller kept in the item's fast-area entry, null without an entry.
    void* getFastAreaExtra();
    // The element's animation controller, bounds centre (its world position raised by half its
    // model height) and position; null / zero when not shown.
    QOAnimCon* getAnimController();
    Vector3 getBoundsCentre();
    Vector3 getElementPosition();
    // Usecode event 0 to the item's type with the other item; the handler's result.
    int dispatchNullEvent(Item* other);
    // Shown items: the element's scale (with persist during play also properties 73 to 75, x 100)
    // and its body refreshed; (1, 1, 1) when not shown.
    void setScale(const Vector3& scale, bool persist);
    Vector3 getScale();
    // Element colour factors (10, 0.5, 0.5) and (1, 1, 1).
    void setHighlightTint();
    void clearTint();
    // Rigid-body motion of a shown item through the store; launch adds a random spin scaled by the
    // speed over the total weight.
    void setVelocity(const Vector3& linear, const Vector3& angular);
    void stopMotion();
    void launch(const Vector3& velocity);
    void releaseMotion();
    // The item's sounds through the sound system (nothing and false while sound is off). Playing
    // answers whether the names were found; loop is on when the last argument is 1.
    bool playSound(const char* category, const char* templateName, int loop);
    // The type's sound association, else its base type's.
    bool playSoundForType(const char* category, int type, int loop);
    void stopSound();
    bool isSoundPlaying(bool withSpeech);
    // Property 6 with bit 31 names the template, else the type's or base type's association.
    bool loadSoundTemplate(SoundTemplate* out);
    void setSoundVolume(int percent);
    void setSoundPitch(int value);
    void setSoundFlag(int flag);

    // True for an item that is not solid; otherwise whether a model of its appearance fits at the
    // pose (its own orientation without one), the item itself left out.
    bool canBePlacedAt(const WorldPoint& position, const Quaternion* orientation);
    // The collision body of the item's Element in the current store (none is made), or null.
    void* findBody();
    // The item whose body supports this one's lowered by depth, or null.
    Item* probeBelow(float depth);
    // The item's body swept toward the target pose from its Element's pose: true when it gets
    // there; otherwise outPosition (and outOrientation) receive the furthest fitting pose found by
    // halving the way, the Element's pose when none fits. False without an entry, body or Element
    // in the current store. sweepTo keeps the Element's orientation.
    bool sweepTo(const Vector3& target, Vector3& outPosition);
    bool sweepToPose(const Vector3& target, const Quaternion& orientation, Vector3& outPosition,
                     Quaternion* outOrientation = nullptr);
    // Shown, with a body whose motion record names a live item.
    bool hasMotionRecordItem();
    // Unless it spans cells already: property 76 := 1 and the current store files its footprint.
    void updateFootprint();
    // Off the fast area's span lists, property 76 := 0.
    void clearFootprint();
    // Radians from this item toward the other (atan2 of the y and x differences).
    float headingTo(const Item& other) const;

    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }

private:
    std::uint32_t u32(int at) const { return detail::loadU32(bytes() + at); }
    std::uint16_t u16(int at) const { return detail::loadU16(bytes() + at); }
    void setU32(int at, std::uint32_t v) { detail::storeU32(bytes() + at, v); }
    void setU16(int at, std::uint16_t v) { detail::storeU16(bytes() + at, v); }

    std::uint8_t storage[fullSize];
};

// Destroys the item, not its contents, in the store of that map (0: the current store).
void destroyItemInMap(Item* item, int map);

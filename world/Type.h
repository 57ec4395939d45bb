#pragma once
// The type database: one 16-byte record per type number, read from types.dat at start-up.
// Type numbers 0 to 511 are the NPC bodies: an item of type n is the body of NPC n.
//
// types.dat, little-endian: u32 typeCount, u32 a second word (not used), then typeCount records:
// u32 usecode handlers (not used from the file), u16 baseType, u16 defaultAppearance, u8 flags,
// u8 flags2, u8 weight, u8 volume, u8 reserved, u8 hitPoints, u16 usecode events (not used from the
// file).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct UsecodeArgs;

class Type {
public:
    using UsecodeHandler = void (*)(UsecodeArgs* args);
    // Builds the usecode fields of every type after a load; answers the shared handler array that
    // the records point into, which the database keeps until it is freed.
    using UsecodeTableBuilder = std::vector<UsecodeHandler> (*)();

    static constexpr std::size_t headerSize = 8;
    static constexpr std::size_t recordSize = 16;
    static constexpr int npcTypeCount = 512;
    // Water markers: their z, tag and property 96 shape the fast area's water tables.
    static constexpr std::uint16_t waterMarkerType = 3030;

    // flags
    static constexpr std::uint8_t flagNeverCulled = 0x01;      // drawn whatever enclosed spaces hide
    static constexpr std::uint8_t flagFastAreaItemFlag = 0x08; // items get item flag 0x2000 in the fast area
    static constexpr std::uint8_t flagLinksSpaces = 0x10;      // the item links enclosed spaces
    static constexpr std::uint8_t flagBodyWhileShown = 0x40;   // compact records get a body only while shown
    static constexpr std::uint8_t flagContainer = 0x80;

    // weight: an item weighs 10^(weight / 32); 255 cannot be moved; 254 and 255 cannot go into
    // containers.
    static constexpr std::uint8_t weightImmovable = 255;
    static constexpr std::uint8_t heaviestContainable = 253;

    // The handler array of the type's usecode group, indexed by usecode event; set by the usecode
    // system, null until then. Only the entries of events in usecodeEvents are the type's own. Not
    // stored.
    const UsecodeHandler* usecodeHandlers = nullptr;
    std::uint16_t baseType = 0; // a type whose baseType is itself ends its chain
    std::uint16_t defaultAppearance = 0;
    std::uint8_t flags = 0;
    std::uint8_t flags2 = 0;
    std::uint8_t weight = 0;
    std::uint8_t volume = 0;
    std::uint8_t reserved = 0;
    std::uint8_t hitPoints = 0;      // 0 cannot be damaged, 255 indestructible
    std::uint16_t usecodeEvents = 0; // bit n: the type has a handler for usecode event n

    // (Re)loads the database from the types.dat at path, freeing the previous one first. False,
    // with the reason passed to the log hook and kept for loadError, and an empty database, when
    // the file is missing, not a regular file, unreadable, shorter than its header or shorter than
    // its typeCount records. Reads no more than the header and its records. A base-type chain that
    // loops is cut (reported): the type at which the walk comes back becomes its own base. Then the
    // usecode table builder, when one is set, fills the usecode fields.
    static bool init(const std::string& path);
    // Why the last init or load failed, for the player ("is missing", ...); empty after a success.
    static const std::string& loadError();
    // The same from the file's bytes.
    static bool load(std::span<const std::uint8_t> bytes);
    // Frees the database.
    static void shutdown();
    // The builder run after every load; null leaves the usecode fields empty.
    static void setUsecodeTableBuilder(UsecodeTableBuilder builder);
    static bool hasUsecodeTableBuilder();
    // Runs the builder again over the loaded records (tests that edit records in place).
    static void rebuildUsecodeTables();

    // Record n, or null for a number outside 0 to typeCount - 1.
    static Type* get(int type);
    static int typeCount();

    // Walks the base-type chain from type: the first type of the chain for which wanted answers
    // true, or -1. The walk ends at a type whose baseType is itself, at a baseType outside the
    // database, or after typeCount steps (a chain that loops).
    static int findInChain(int type, const std::function<bool(const Type&)>& wanted);

    // Sets those fields and clears usecodeEvents.
    void set(std::uint16_t base, std::uint8_t weightClass, std::uint8_t volumeClass, std::uint8_t reservedByte,
             std::uint8_t defaultHitPoints);

    // The stored record: 16 bytes at out / from in. The usecode fields are written as 0 and not
    // read.
    void encode(std::uint8_t* out) const;
    static Type decode(const std::uint8_t* in);
};

/*
 * Turns the JSON list of NPCs into checked entries, and those entries into game data: body items
 * with their belongings in an item store, and a fixed-size table of NPC records. Reading comes
 * first and needs the world's item types, maps with their placed items, and trigger scripts
 * already loaded, because entries are checked against them. Placing gives each NPC except number 0
 * a body whose item type is the NPC number, puts worn and carried items inside it, and notes their
 * offsets in the record at that index. The record bytes then go to disk as one archive entry.
 * Store and table belong together, since the offsets only make sense in the store filled along
 * with them.
 */
#include "tools/SampleNpcs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "core/FlexFile.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "tools/SampleItemWriter.h"
#include "tools/SampleWorld.h"
#include "world/Item.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"

namespace samplenpcs {

// readNpc first limits the value to 0..0x3FFFF, which would still let other bits through, so this
// mask decides: 0xC000 passes, while 0x10000 and 0x1 are refused.
constexpr std::uint32_t BodyFlagsAllowed = 0x4000 | 0x8000 | 0x20000;

using namespace jsonsource;

// Inclusive upper bound for item type numbers in an entry. A worn or carried type inside the range
// must still be listed in the world, which checkType tests.
constexpr int highestType = 8190;
// World units along one tile edge. A map 64 tiles wide takes x from 0 to 64 * 128 - 1 = 8191, and
// x = 320 lies at tile 2.5.
constexpr int tileUnits = 128;
// Set to 1 on a worn item together with flagEquipped. The item's offset in the record's equipment
// slot is the third mark, and placeBodies writes all three.
constexpr int propertyEquipped = 116;
constexpr std::uint32_t flagEquipped = 0x80;
// The game seats a body with a ride link on the first item of the link's base type and tag within
// this distance.
constexpr double rideLinkReach = 1408.0;
// Holds the packed ride link: the base type in the upper 16 bits, the tag in the lower 16.
constexpr int propertyRideLink = 79;
// The spells a casting creature knows: one bit a spell number, 1 to 31 in the low word, 32 to 46
// in the high one (bit n - 32).
constexpr int propertyKnownSpellsLow = 114;
// Written only when a spell from 32 up is known; the low property is written whenever any spell is
// known.
constexpr int propertyKnownSpellsHigh = 115;
// Spell 46 lands on bit 46 - 32 = 14 of the high word, so that word stays positive as a signed
// property. Spell 31 does set the sign bit of the low word, and the property then holds a negative
// number with the right bits.
constexpr int highestCreatureSpell = 46;

// Lookup is by exact spelling and case, so "hostile" is refused where "Hostile" is accepted.
const std::map<std::string, std::uint32_t> npcFlagNames = {
    {"Invulnerable", NPCFlag::Invulnerable}, {"Untargetable", NPCFlag::Untargetable},
    {"Template", NPCFlag::Template},         {"NoSpellcasting", NPCFlag::NoSpellcasting},
    {"Hostile", NPCFlag::Hostile},           {"BornHostile", NPCFlag::BornHostile},
};
// Kept apart from npcFlagNames because these bits go into a different record field. The two maps
// share no name, so a flag listed under the wrong key is refused instead of setting an unrelated
// bit.
const std::map<std::string, std::uint32_t> stateFlagNames = {
    {"Passive", NPCStateFlag::Passive},
    {"LoiterSounds", NPCStateFlag::LoiterSounds},
    {"AvatarNeverHostile", NPCStateFlag::AvatarNeverHostile},
    {"ManaDrainer", NPCStateFlag::ManaDrainer},
};

// ORs together the bits of the names listed under the key. A missing key and an empty list both
// give 0, and a repeated name changes nothing.
std::uint32_t readFlags(const Json& entry, const char* key, const std::string& where,
                        const std::map<std::string, std::uint32_t>& names)
{
    std::uint32_t bits = 0;
    if (!entry.contains(key))
        return bits;
    const Json& list = entry[key];
    if (!list.is_array())
        fail(where + "." + key, "is not a list");
    for (const Json& name : list) {
        // An element that is not a string is sent to names.end(), so it meets the same error, with
        // the entry's path, as an unknown name. Asking the JSON library for a string there would
        // raise its own error instead.
        const auto found = name.is_string() ? names.find(name.get<std::string>()) : names.end();
        if (found == names.end())
            fail(where + "." + key, name.dump() + " is not a known flag");
        // Relies on fail not returning, since found would otherwise be the end iterator here.
        bits |= found->second;
    }
    return bits;
}

// Must run before code that dereferences findType for the same type without a null test, as
// readCarried and the inventory template check do.
void checkType(const SampleWorld& world, int type, const std::string& where)
{
    if (!world.findType(type))
        fail(where, std::to_string(type) + " is not a listed type");
}

// Reads a list of items and, by recursion, what lies inside each of them, keeping the order of the
// list. The path grows with the depth, as in npcs[2].carries[0].contents[1].type, so an error
// points at the exact element.
std::vector<SampleNpcs::Carried> readCarried(const SampleWorld& world, const Json& list, const std::string& where)
{
    if (!list.is_array())
        fail(where, "is not a list");
    std::vector<SampleNpcs::Carried> carried;
    for (std::size_t n = 0; n < list.size(); ++n) {
        const std::string at = where + "[" + std::to_string(n) + "]";
        SampleNpcs::Carried item;
        item.type = integer(list[n], "type", at, SampleNpcs::firstItemType, highestType);
        checkType(world, item.type, at + ".type");
        // Tag 0 means no tag: putInto then leaves the new item's tag alone.
        item.tag = optionalInteger(list[n], "tag", at, 0, 65535, 0);
        if (list[n].contains("contents")) {
            // The key alone triggers this test, so even an empty contents list is refused on a
            // type that is no container. The pointer cannot be null because checkType has just
            // passed for the same type.
            if (!world.findType(item.type)->container)
                fail(at + ".contents", "type " + std::to_string(item.type) + " is no container");
            item.contents = readCarried(world, list[n]["contents"], at + ".contents");
        }
        carried.push_back(std::move(item));
    }
    return carried;
}

// Reads one entry in an order that matters: number and role first, then the map, whose size bounds
// x and y and whose items the ride link is searched among, then the flags, on which the inventory
// template depends. Each failed check ends in fail with the path of the entry or field, so an Npc
// that is returned has passed them all.
SampleNpcs::Npc readNpc(const SampleWorld& world, const Json& entry, const std::string& where)
{
    SampleNpcs::Npc npc;
    // The number has two uses later: it is the index into the record table, hence the bound, and
    // the item type of the body. Number 0 is the avatar, which gets no body.
    npc.number = integer(entry, "number", where, 0, NPCRecord::storedCount - 1);
    const SampleNpcs::Role* role = nullptr;
    if (entry.contains("role")) {
        const Json& name = entry["role"];
        // The loop has no break, so of two entries with the same name the last one counts. Keller,
        // for instance, stands in the list twice, both times with 257. A role that is not a string
        // matches nothing and gets the error below.
        for (const SampleNpcs::Role& named : SampleNpcs::roles())
            if (name.is_string() && name.get<std::string>() == named.name)
                role = &named;
        if (!role) {
            std::string names;
            for (const SampleNpcs::Role& named : SampleNpcs::roles())
                names += std::string(names.empty() ? "" : ", ") + "\"" + named.name + "\"";
            fail(where + ".role", "is not a role the game gives an NPC number (" + names + ")");
        }
        // A role does not supply the number, it only has to agree with it: "servant" goes with 47,
        // and the same role on number 48 is refused.
        if (role->number != npc.number)
            fail(where + ".role", std::string("the ") + role->name + " is NPC " + std::to_string(role->number));
        // The flags are read here ahead of their turn because the two role checks need the
        // Template bit. The value kept in npc.flags comes from the later call on the same key.
        const bool isTemplate = readFlags(entry, "flags", where, npcFlagNames) & NPCFlag::Template;
        if (role->madeByGame && !isTemplate)
            fail(where + ".flags", std::string("the ") + role->name + " is made by the game: its record is a Template");
        if (role->sharedRecord && !isTemplate)
            fail(where + ".flags", std::string("the ") + role->name +
                                       " stands for the items of its kind: its record is a Template");
    }
    const SampleNpcs::NamedNumber* named = SampleNpcs::findNamed(npc.number);
    const std::vector<int>& fitting = SampleNpcs::fittingBehaviourNumbers();
    // Without a role, a number the game treats specially is refused unless it is one of the
    // fitting ones. So 46 fails, 86 passes although it is named, and 2 passes because it has no
    // entry at all.
    if (!role && named && std::find(fitting.begin(), fitting.end(), npc.number) == fitting.end())
        fail(where + ".number", std::to_string(npc.number) + " has a meaning of its own in the game (" +
                                    named->meaning + "); take another");
    // The body is created with the NPC number as its item type, so the number has to lie below the
    // count of body types as well as below the record count.
    if (npc.number >= world.npcBodyTypes)
        fail(where + ".number", "has no body type (npcBodyTypes)");
    const Json& name = field(entry, "name", where);
    // size() counts bytes, so a character that takes two bytes in UTF-8 uses up two of the 31.
    if (!name.is_string() || name.get<std::string>().empty() || name.get<std::string>().size() > 31)
        fail(where + ".name", "is not a text of 1 to 31 characters");
    npc.name = name.get<std::string>();
    npc.gender = optionalInteger(entry, "gender", where, 0, 1, 0);
    // Starts at 1 because map 0 is the store for the NPCs' items and not a place where one can
    // stand.
    npc.map = integer(entry, "map", where, 1, 255);
    // Everything below that uses the map, the bounds of x and y, the default height and the ride
    // link search, goes through this iterator, so an unlisted map must be refused before any of
    // them.
    const auto map = std::find_if(world.maps.begin(), world.maps.end(),
                                  [&](const SampleWorld::Map& m) { return m.number == npc.map; });
    if (map == world.maps.end())
        fail(where + ".map", std::to_string(npc.map) + " is not a listed map");
    npc.x = integer(entry, "x", where, 0, map->width * tileUnits - 1);
    npc.y = integer(entry, "y", where, 0, map->height * tileUnits - 1);
    // Remembers whether z was in the entry, because a given 0 and a computed height of 0 look the
    // same in npc.z.
    npc.zGiven = entry.contains("z");
    // Without a z the height comes from the map at the NPC's spot. heightAt is called with tiles,
    // not units, and with the fraction kept: x = 320 becomes 2.5.
    npc.z = npc.zGiven ? integer(entry, "z", where, -32768, 32767)
                       : map->heightAt(npc.x / double(tileUnits), npc.y / double(tileUnits));
    npc.creatureType = optionalInteger(entry, "creatureType", where, -1, 63, -1);
    npc.movementType = integer(entry, "movementType", where, 0, 37);
    // A creature type of -1 in the role makes no demand. Otherwise both values must match: the
    // young creeper needs creatureType 19 and movementType 28, and since creatureType defaults to
    // -1, leaving it out of the entry fails here.
    if (role && role->creatureType >= 0 &&
        (npc.creatureType != role->creatureType || npc.movementType != role->movementType))
        fail(where, std::string("the ") + role->name + " is creature type " + std::to_string(role->creatureType) +
                        " on movement type " + std::to_string(role->movementType));
    npc.strength = optionalInteger(entry, "strength", where, 0, 3, 1);
    npc.dexterity = optionalInteger(entry, "dexterity", where, 0, 3, 1);
    npc.intelligence = optionalInteger(entry, "intelligence", where, 0, 3, 1);
    npc.armour = optionalInteger(entry, "armour", where, 0, 255, 0);
    npc.sightRange = optionalInteger(entry, "sightRange", where, 0, 65535, 0);
    npc.viewAngle = optionalInteger(entry, "viewAngle", where, 0, 255, 0);
    npc.nearSightPercent = optionalInteger(entry, "nearSightPercent", where, 0, 100, 0);
    npc.nearTrigger = optionalInteger(entry, "nearTrigger", where, 0, 65535, 0);
    npc.farTrigger = optionalInteger(entry, "farTrigger", where, 0, 65535, 0);
    // Both at 0 means no watch. Near 200 with far 400 passes, and so do equal distances; near 200
    // without a far value fails, as does near 400 with far 200.
    if ((npc.nearTrigger == 0) != (npc.farTrigger == 0) || npc.nearTrigger > npc.farTrigger)
        fail(where, "an approach watch needs both nearTrigger and farTrigger, the near one not beyond the far one");
    npc.tag = optionalInteger(entry, "tag", where, 0, 65535, 0);
    npc.bodyFlags = static_cast<std::uint32_t>(optionalInteger(entry, "bodyFlags", where, 0, 0x3FFFF, 0));
    if (npc.bodyFlags & ~BodyFlagsAllowed)
        fail(where + ".bodyFlags", "may hold only the bits 0x4000, 0x8000 and 0x20000");
    if (entry.contains("rides")) {
        const Json& rides = entry["rides"];
        const int baseType = integer(rides, "baseType", where + ".rides", SampleNpcs::firstItemType, highestType);
        const int tag = integer(rides, "tag", where + ".rides", 1, 65535);
        // Demands at least one fitting item on the NPC's own map, so that the link does not point
        // at nothing. The distance is measured flat, without z, and must stay below 1408: an item
        // 1000 units off in x and 900 in y is about 1345 away and counts, one 1000 off in both is
        // about 1414 away and does not.
        const bool found = std::any_of(map->items.begin(), map->items.end(), [&](const SampleWorld::PlacedItem& item) {
            const SampleWorld::ItemType* type = world.findType(item.type);
            // An item whose type is unlisted or has a negative base type counts as its own base,
            // so a link may also name such a type directly.
            const int base = type && type->baseType >= 0 ? type->baseType : item.type;
            return item.tag == tag && base == baseType &&
                   std::hypot(item.x - npc.x, item.y - npc.y) < rideLinkReach;
        });
        if (!found)
            fail(where + ".rides", "no item of base type " + std::to_string(baseType) + " with tag " +
                                       std::to_string(tag) + " lies within reach on map " + std::to_string(npc.map));
        // Packs both halves into one property value: base type 1000 with tag 5 gives 1000 * 65536
        // + 5 = 65536005. The shift is done unsigned, and with types up to 8190 the result stays
        // positive.
        npc.rideLink = static_cast<std::int32_t>(static_cast<std::uint32_t>(baseType) << 16 | static_cast<std::uint32_t>(tag));
    }
    if (entry.contains("knownSpells")) {
        const Json& spells = entry["knownSpells"];
        if (!spells.is_array() || spells.empty())
            fail(where + ".knownSpells", "is not a list of spell numbers");
        for (const Json& spell : spells) {
            if (!spell.is_number_integer() || spell.get<int>() < 1 || spell.get<int>() > highestCreatureSpell)
                fail(where + ".knownSpells", "holds a spell number outside 1.." + std::to_string(highestCreatureSpell));
            // Bit n stands for spell n, and bit 0 stays unused. The one must be 64 bits wide, as
            // shifting a 32-bit value by 32 or more is undefined. Spells 3 and 33 together give
            // 0x200000008, and a spell listed twice sets the same bit again.
            npc.knownSpells |= std::uint64_t{1} << spell.get<int>();
        }
    }
    if (entry.contains("triggers")) {
        const Json& ids = entry["triggers"];
        if (!ids.is_array() || ids.size() > 4)
            fail(where + ".triggers", "is not a list of at most four script ids");
        // The position in the list is the trigger slot. An id of 0 is accepted without a listed
        // script, so it can keep a slot empty: [0, 12] leaves the first slot free and puts script
        // 12 in the second.
        for (std::size_t t = 0; t < ids.size(); ++t) {
            if (!ids[t].is_number_integer() || ids[t].get<int>() < 0 || ids[t].get<int>() > 65535)
                fail(where + ".triggers", "holds a script id outside 0..65535");
            const int id = ids[t].get<int>();
            const bool listed = std::any_of(world.triggerScripts.begin(), world.triggerScripts.end(),
                                            [&](const SampleWorld::TriggerScript& s) { return s.id == id; });
            if (id != 0 && !listed)
                fail(where + ".triggers", ids[t].dump() + " is not a listed trigger script");
            npc.triggers[t] = id;
        }
    }
    // Has to be read before the inventory template, which is only accepted when the Template bit
    // is set here.
    npc.flags = readFlags(entry, "flags", where, npcFlagNames);
    npc.stateFlags = readFlags(entry, "stateFlags", where, stateFlagNames);
    if (entry.contains("equipment")) {
        const Json& list = entry["equipment"];
        if (!list.is_array())
            fail(where + ".equipment", "is not a list");
        // A record has one offset for each slot. With two items for the same slot placeBodies
        // would overwrite the first offset, and that item would lie in the body marked as worn but
        // belong to no slot.
        std::set<int> slots;
        for (std::size_t n = 0; n < list.size(); ++n) {
            const std::string at = where + ".equipment[" + std::to_string(n) + "]";
            SampleNpcs::Equipped equipped;
            equipped.slot = integer(list[n], "slot", at, 0, NPCRecord::equipmentSlots - 1);
            if (!slots.insert(equipped.slot).second)
                fail(at + ".slot", "slot " + std::to_string(equipped.slot) + " is filled twice");
            equipped.type = integer(list[n], "type", at, SampleNpcs::firstItemType, highestType);
            checkType(world, equipped.type, at + ".type");
            npc.equipment.push_back(equipped);
        }
    }
    // The avatar's body offset stays 0, so putInto would have no container to work on. For carries
    // and triggers the mere presence of the key is refused, while an empty equipment list passes.
    if (npc.number == 0 && (!npc.equipment.empty() || entry.contains("carries") || entry.contains("triggers")))
        fail(where, "the avatar has no body item here (the game makes it), so nothing to wear, carry or trigger");
    if (entry.contains("carries"))
        npc.carried = readCarried(world, entry["carries"], where + ".carries");
    if (entry.contains("inventoryTemplate")) {
        if (!(npc.flags & NPCFlag::Template))
            fail(where + ".inventoryTemplate", "only a Template NPC has one");
        const Json& holder = entry["inventoryTemplate"];
        // placeBodies takes a type of 0 as "no inventory template", so this field decides whether
        // a holder is made at all.
        npc.inventoryTemplateType = integer(holder, "type", where + ".inventoryTemplate", SampleNpcs::firstItemType,
                                            highestType);
        checkType(world, npc.inventoryTemplateType, where + ".inventoryTemplate.type");
        if (!world.findType(npc.inventoryTemplateType)->container)
            fail(where + ".inventoryTemplate.type", "is no container");
        npc.inventoryTemplate = readCarried(world, field(holder, "contents", where + ".inventoryTemplate"),
                                            where + ".inventoryTemplate.contents");
    }
    return npc;
}

// An unlisted type gets appearance 0 instead of an error. NPC numbers come here through placeFree
// without a checkType, so a body type missing from the world's type list still gets a record.
std::uint16_t appearanceOf(const SampleWorld& world, int type)
{
    const SampleWorld::ItemType* record = world.findType(type);
    return static_cast<std::uint16_t>(record ? record->appearance : 0);
}

// A new free record of the type at (x, y) of the store; its full-pool offset, 0 when no room.
std::uint32_t placeFree(const SampleWorld& world, MapItemStore& store, int type, std::int32_t x, std::int32_t y,
                        std::uint32_t flags)
{
    // The result of createItem is only tested for null. The offset handed back is that of the
    // record placeItem returns, which is the one that lies in the store.
    if (!store.createItem(static_cast<std::uint16_t>(type), appearanceOf(world, type), x, y, 0, flags))
        return 0;
    Item* placed = store.placeItem(x, y, 0, nullptr);
    return placed ? store.full().offsetOf(placed) : 0;
}

// Puts an item of the type into the container; the offset of the record inside, 0 when no room.
std::uint32_t putInto(const SampleWorld& world, MapItemStore& store, std::uint32_t container, int type, int tag = 0)
{
    // The position is copied out of the holder before createItem runs, and the container is looked
    // up again by its offset afterwards. No pointer to the container is held across the creation;
    // the callers likewise keep offsets and fetch the item anew.
    const Item* holder = store.full().itemAt(container);
    const std::int32_t x = store.worldX(holder);
    const std::int32_t y = store.worldY(holder);
    Item* created = store.createItem(static_cast<std::uint16_t>(type), appearanceOf(world, type), x, y, 0, 0);
    // From here on the record returned by addToContainer counts, not the one created above: it
    // gets the tag and the store mark, and its offset goes to the caller.
    Item* inside = created ? store.addToContainer(store.full().itemAt(container), created, nullptr, false) : nullptr;
    if (!inside)
        return 0;
    if (tag != 0)
        inside->setTag(static_cast<std::uint16_t>(tag));
    // As the game marks what it gives an NPC: the container lies in the NPC possessions store, so
    // handles and property writes find this store whichever map is current.
    inside->setContainer(inside->containerOffset(), true);
    return store.full().offsetOf(inside);
}

// Works depth first: an item goes in, then its own contents, then its neighbour in the list. The
// first failure returns false and leaves the items already placed where they are, so the store is
// then only partly filled. An empty list returns true without touching the store.
bool fill(const SampleWorld& world, MapItemStore& store, std::uint32_t container,
          const std::vector<SampleNpcs::Carried>& contents)
{
    for (const SampleNpcs::Carried& content : contents) {
        const std::uint32_t inside = putInto(world, store, container, content.type, content.tag);
        // The offset of the new item becomes the container of the next level. The test for 0 must
        // stand first, so that fill is not called on an item that was not placed.
        if (inside == 0 || !fill(world, store, inside, content.contents))
            return false;
    }
    return true;
}

} // namespace samplenpcs

// The names an entry may give as its role, each bound to one number. After the name come whether
// the game makes the NPC itself, the creature and movement type it must have, with -1 for no
// demand, and, written only where true, whether one record serves a whole kind. Either true value
// makes readNpc insist on the Template flag.
const std::vector<SampleNpcs::Role>& SampleNpcs::roles()
{
    // Built on the first call and kept until the program ends, so the role pointer in readNpc
    // stays valid. A number that has a meaning in namedNumbers becomes usable by getting an entry
    // here. If a name is entered twice, both must have the same number, because the search keeps
    // the last match.
    static const std::vector<Role> list = {
        {15, "rider", true, -1, -1},
        {45, "young creeper", true, 19, 28},
        {47, "servant", true, -1, -1},
        {203, "skeleton", true, 22, 12},
        {185, "mount", false, -1, -1}, // the ship the avatar and the companion are seated on
        {184, "daemon", true, -1, -1},
        {204, "zombie torso", true, -1, -1},
        {205, "zombie legs", true, -1, -1},
        {206, "zombie", true, 8, 15},
        {234, "wizard eye", false, -1, -1},
        // Talking objects: each record stands for the items of the types based on it; the items
        // themselves take the object record, which is no shared record.
        {215, "talking object", false, -1, -1},
        {60, "shrine of humility", false, -1, -1, true},
        {59, "shrine of spirituality", false, -1, -1, true},
        {51, "shrine of justice", false, -1, -1, true},
        {68, "shrine of valor", false, -1, -1, true},
        {313, "shrine of honor", false, -1, -1, true},
        {294, "shrine of honesty", false, -1, -1, true},
        {58, "shrine of sacrifice", false, -1, -1, true},
        {291, "shrine of compassion", false, -1, -1, true},
        {124, "circle stones", false, -1, -1, true},
        {238, "gate questioner", false, -1, -1, true},
        // Characters the conversations name.
        {148, "Vudizor", false, -1, -1},
        {98, "gypsy seer", false, -1, -1},
        {79, "Gendry", false, -1, -1},
        {174, "Bella", false, -1, -1},
        {27, "Aidon", false, -1, -1},
        {1, "Lord Harrowmere", false, -1, -1},
        {84, "Peg Leg Joe", false, -1, -1},
        {109, "Wilma", false, -1, -1},
        {246, "Hayley", false, -1, -1},
        {269, "Ugh", false, -1, -1},
        {83, "Sarah", false, -1, -1},
        {261, "Margery", false, -1, -1},
        {150, "Lydia", false, -1, -1},
        {223, "Meribeth", false, -1, -1},
        {138, "Nimrond", false, -1, -1},
        {171, "Renald", false, -1, -1},
        {135, "Roprick", false, -1, -1},
        {115, "Robison", false, -1, -1},
        {133, "Hennington", false, -1, -1},
        {257, "Keller", false, -1, -1},
        {94, "Laurana", false, -1, -1},
        {55, "Zizu", false, -1, -1},
        {200, "Zizu's ghost", false, -1, -1},
        {88, "Kimberly", false, -1, -1},
        {216, "Killigan", false, -1, -1},
        {22, "Aleena", false, -1, -1},
        {91, "Altara", false, -1, -1},
        {3, "Brother Amoranth", false, -1, -1},
        {13, "Altomar", false, -1, -1},
        {231, "Vuvedor", false, -1, -1},
        {228, "James", false, -1, -1},
        {67, "Sgt Lambert", false, -1, -1},
        {63, "Sir Eris", false, -1, -1},
        {180, "Sir Artos", false, -1, -1},
        {64, "Sir Reynald", false, -1, -1},
        {48, "Sir Reynald's ghost", false, -1, -1},
        {333, "the Demon Triumvirate", false, -1, -1},
        {54, "Meranthon", false, -1, -1},
        {157, "Liselle", false, -1, -1},
        {176, "Old Jak", false, -1, -1},
        {143, "Sir Robin", false, -1, -1},
        {247, "Zeroriri", false, -1, -1},
        {252, "Saphera", false, -1, -1},
        {248, "Dartane", false, -1, -1},
        {249, "Bane", false, -1, -1},
        {245, "Adreanna", false, -1, -1},
        {250, "Molly", false, -1, -1},
        {306, "Lothar", false, -1, -1},
        {305, "Khelereth", false, -1, -1},
        {121, "Groldek", false, -1, -1},
        {104, "Lyssa", false, -1, -1},
        {175, "Orrik", false, -1, -1},
        {319, "Ciara", false, -1, -1},
        {99, "Bakura", false, -1, -1},
        {270, "Ashling", false, -1, -1}, {129, "Barny", false, -1, -1}, {268, "Tristan", false, -1, -1},
        {272, "goblin boss", false, -1, -1}, {281, "Richter", false, -1, -1}, {279, "Marna", false, -1, -1},
        {95, "Markus", false, -1, -1}, {275, "Tommy", false, -1, -1}, {71, "Janus", false, -1, -1},
        {147, "Linda", false, -1, -1}, {72, "Phillipa", false, -1, -1}, {280, "Kyra", false, -1, -1},
        {290, "Batista", false, -1, -1}, {273, "Tydus", false, -1, -1}, {292, "Oracle", false, -1, -1},
        {282, "Randolas", false, -1, -1}, {240, "Duncan", false, -1, -1}, {20, "Byron", false, -1, -1},
        {146, "Ella", false, -1, -1}, {96, "Eniles", false, -1, -1}, {65, "Seline", false, -1, -1},
        {93, "Seline's ghost", false, -1, -1}, {276, "Joshua", false, -1, -1}, {278, "Leeland", false, -1, -1},
        // The capital's jail, Scornhold, Lakemere's cell, the docks and the townsfolk.
        {256, "Tyson", false, -1, -1}, {257, "Keller", false, -1, -1}, {285, "Tobrin", false, -1, -1},
        {135, "Roprick", false, -1, -1}, {262, "first skeleton", false, -1, -1},
        {263, "second skeleton", false, -1, -1}, {265, "Thadious", false, -1, -1}, {283, "Siona", false, -1, -1},
        {119, "Simon", false, -1, -1}, {42, "Leon", false, -1, -1}, {258, "Jastral", false, -1, -1},
        {259, "Nico", false, -1, -1}, {57, "Ooli", false, -1, -1}, {132, "Orson", false, -1, -1},
        {38, "Olwyn", false, -1, -1}, {226, "Peiter", false, -1, -1}, {141, "Olsen", false, -1, -1},
        {295, "Hans", false, -1, -1}, {136, "Jarlath", false, -1, -1}, {227, "Elva", false, -1, -1},
        {260, "Jared", false, -1, -1},
        {6, "Duzaruz", false, -1, -1},
        {126, "Zirezuv", false, -1, -1},
        {9, "Zuriv", false, -1, -1},
        {92, "false Zuriv", false, -1, -1},
        {114, "Zuriv at home", false, -1, -1},
        {18, "Tamsel", false, -1, -1},
        {111, "Rirura", false, -1, -1},
        {117, "Elizabeth", false, -1, -1},
        {113, "Calan", false, -1, -1},
        {102, "Brock", false, -1, -1},
        {161, "Dureviriri", false, -1, -1},
        {7, "Dureviriri's gypsy", false, -1, -1},
        {11, "Dureviriri's daughter", false, -1, -1},
        {233, "Grey", false, -1, -1},
        {172, "Korvessal", false, -1, -1},
        {173, "Desbet", false, -1, -1},
        {5, "Valkadesh", false, -1, -1},
        {21, "the Nameless", false, -1, -1},
        {10, "Thaddol", false, -1, -1},
        {128, "Yastar", false, -1, -1},
        {221, "Elaina", false, -1, -1},
        {139, "Teresa", false, -1, -1},
        {241, "Eustus", false, -1, -1},
        {232, "Harrison", false, -1, -1},
        {230, "Jean-Paul", false, -1, -1},
        {181, "Luc", false, -1, -1},
        {229, "Lucy", false, -1, -1},
        {188, "Sven", false, -1, -1},
        {236, "Cleo", false, -1, -1},
        {190, "Voresh", false, -1, -1},
        {213, "Ostrevan", false, -1, -1},
        {131, "Grond", false, -1, -1},
        {217, "Zhah", false, -1, -1},
        {61, "gargoyle guard", false, -1, -1, true},
        {330, "gargoyle", false, -1, -1, true},
        {163, "Thornwick woman", false, -1, -1, true},
        {164, "Thornwick man", false, -1, -1, true},
        // The opening and the companions.
        {160, "Usurper", false, -1, -1},
        {36, "Dodozevi", false, -1, -1},
        {342, "Aneassa", false, -1, -1},
        {341, "Bjorn", false, -1, -1},
        {343, "Keagan", false, -1, -1},
        {339, "Herzog", false, -1, -1},
        {349, "Warrick", false, -1, -1},
        {338, "Pearli", false, -1, -1},
        {336, "Montego", false, -1, -1},
        {337, "Katie", false, -1, -1},
        {345, "Linus", false, -1, -1},
        {346, "Brutus", false, -1, -1},
        {344, "Phineus", false, -1, -1},
        {335, "Jonah", false, -1, -1},
        {189, "Jade", false, -1, -1},
        {340, "Sasha", false, -1, -1},
        {350, "Omar", false, -1, -1},
        {351, "Gabe", false, -1, -1},
        {156, "Fitz", false, -1, -1},
        {348, "Dunston", false, -1, -1},
        {347, "Aria", false, -1, -1},
        {237, "Sentinel", false, -1, -1},
        {307, "restless spirit", false, -1, -1},
        {80, "Tamsin", false, -1, -1},
        {178, "Tamsin's ghost", false, -1, -1},
        {53, "Oriel", false, -1, -1},
        {153, "Oriel's ghost", false, -1, -1},
        {334, "Alderic", false, -1, -1},
        {177, "Alderic's ghost", false, -1, -1},
        {52, "Ciredla", false, -1, -1},
        {244, "Durir's ghost", false, -1, -1},
        {239, "Duzaruz's voice", false, -1, -1},
        {179, "Leiro", false, -1, -1},
        {77, "Nismat", false, -1, -1},
        {75, "Eve", false, -1, -1},
        {235, "Colando", false, -1, -1},
        {316, "Agmar", false, -1, -1},
        {309, "Synnovea", false, -1, -1},
        {29, "Emile", false, -1, -1},
        {90, "Amande", false, -1, -1},
        {243, "Durir", false, -1, -1},
        {311, "Landis", false, -1, -1},
        {310, "Lindonia", false, -1, -1},
        {122, "Lorence", false, -1, -1},
        {112, "Lucero", false, -1, -1},
        {31, "Lucian", false, -1, -1},
        {70, "Myrea", false, -1, -1},
        {312, "Raphael", false, -1, -1},
        {308, "Rupert", false, -1, -1},
        {89, "Salvador", false, -1, -1},
        {225, "Sergio", false, -1, -1},
        {211, "Ravuvor woman", false, -1, -1},
        {218, "Ravuvor man", false, -1, -1},
        {321, "Vidos", false, -1, -1},
        {322, "Virgil", false, -1, -1},
        {159, "road traveller, male", false, -1, -1},
        {151, "road traveller, female", false, -1, -1},
        {324, "Umberto", false, -1, -1},
        {325, "Marek", false, -1, -1},
        {127, "Pelly", false, -1, -1},
        {331, "Maria", false, -1, -1},
        {101, "Dara", false, -1, -1},
        {116, "Angus", false, -1, -1},
        {166, "Dermot", false, -1, -1},
        {286, "Evidious", false, -1, -1},
        {49, "Farmer Bob", false, -1, -1},
        {82, "Brisell", false, -1, -1},
        {100, "Flann", false, -1, -1},
        {40, "Giovanni", false, -1, -1},
        {284, "Bailey", false, -1, -1},
        {24, "Cameron", false, -1, -1},
        {289, "Castro", false, -1, -1},
        {264, "Felix", false, -1, -1},
        {118, "Captain Bill", false, -1, -1},
        {182, "Davey", false, -1, -1},
        {119, "Simon", false, -1, -1},
        {62, "Morganna", false, -1, -1},
        {26, "Raxos", false, -1, -1},
        {39, "Irene", false, -1, -1},
        {30, "Algar", false, -1, -1},
        {41, "Dayla", false, -1, -1},
        {23, "Vaclav", false, -1, -1},
        {25, "Elena", false, -1, -1},
        {12, "Alara", false, -1, -1},
        // Generic kinds: one record for every person of the kind.
        {303, "peasant woman", false, -1, -1, true},
        {277, "girl", false, -1, -1, true},
        {85, "peasant man", false, -1, -1, true},
        {318, "boy", false, -1, -1, true},
        {302, "town guard", false, -1, -1, true},
        {168, "pirate", false, -1, -1, true},
        {167, "pirate woman", false, -1, -1, true},
        {74, "gaol guard", false, -1, -1, true},
        {78, "gaol prisoner", false, -1, -1, true},
        {254, "miner", false, -1, -1, true},
        {253, "cult member", false, -1, -1, true},
        {332, "Scaleguard", false, -1, -1, true},
        {162, "Vezereve woman", false, -1, -1, true},
        {66, "ghost 1", false, -1, -1, true},
        {69, "ghost 2", false, -1, -1, true},
        {107, "demon of the triumvirate", false, -1, -1, true},
        {81, "Rerov guard", false, -1, -1, true},
        {169, "Rerov gypsy woman", false, -1, -1, true},
        {170, "Rerov gypsy man", false, -1, -1, true},
    };
    return list;
}

// The numbers with a meaning of their own, each with the text shown when an entry takes one
// without a role. Number 46 gives "46 has a meaning of its own in the game (a caster rule); take
// another".
const std::vector<SampleNpcs::NamedNumber>& SampleNpcs::namedNumbers()
{
    // The lambda runs once, on the first call, so the list is built and sorted a single time and
    // stays in order because it is const.
    static const std::vector<NamedNumber> numbers = [] {
        std::vector<NamedNumber> list = {
            // People of the conversations.
            {1, "Lord Harrowmere"}, {3, "Brother Amoranth"}, {5, "Valkadesh"}, {6, "Duzaruz"}, {7, "Laszlo"},
            {9, "Zuriv"}, {10, "Thaddol"}, {11, "Irina"}, {12, "Alara"}, {13, "Altomar"}, {18, "Tamsel"},
            {20, "Byron"}, {21, "the Nameless"}, {22, "Aleena"}, {23, "Vaclav"}, {24, "Cameron"}, {25, "Elena"},
            {26, "Raxos"}, {27, "Aidon"}, {29, "Emile"}, {30, "Algar"}, {31, "Lucian"}, {36, "Dodozevi"},
            {38, "Olwyn"}, {39, "Irene"}, {40, "Giovanni"}, {41, "Dayla"}, {42, "Leon"}, {48, "Sir Reynald's ghost"},
            {49, "Farmer Bob"}, {52, "Ciredla"}, {53, "Oriel"}, {54, "Meranthon"}, {55, "Zizu"}, {57, "Ooli"},
            {62, "Morganna"}, {63, "Sir Eris"}, {64, "Sir Reynald"}, {65, "Seline"}, {67, "Sgt Lambert"},
            {70, "Myrea"}, {71, "Janus"}, {72, "Phillipa"}, {75, "Eve"}, {77, "Nismat"}, {79, "Gendry"},
            {80, "Tamsin"}, {82, "Brisell"}, {83, "Sarah"}, {84, "Peg Leg Joe"}, {88, "Kimberly"}, {89, "Salvador"},
            {90, "Amande"}, {91, "Altara"}, {93, "Seline Ghost"}, {94, "Laurana"}, {95, "Markus"}, {96, "Eniles"},
            {98, "the gypsy of character creation"}, {99, "Bakura the staff master"}, {100, "Flann"}, {101, "Dara"},
            {102, "Brock"}, {104, "Lyssa"}, {109, "Wilma"}, {111, "Rirura"}, {112, "Lucero"}, {113, "Calan"},
            {114, "Corvina as Zuriv at home"}, {115, "Robison"}, {116, "Angus"}, {117, "Elizabeth"},
            {118, "Captain Bill"}, {119, "Simon"}, {121, "Groldek"}, {122, "Lorence"}, {126, "Zirezuv"},
            {127, "Pelly"}, {128, "Yastar"}, {129, "Barny"}, {131, "Grond"}, {132, "Orson"}, {133, "Hennington"},
            {135, "Roprick"}, {136, "Jarlath"}, {138, "Nimrond"}, {139, "Teresa"}, {141, "Olsen"}, {143, "Sir Robin"},
            {146, "Ella"}, {147, "Linda"}, {148, "Vudizor"}, {150, "Lydia"}, {153, "Oriel's ghost"}, {156, "Fitz"},
            {157, "Liselle"}, {160, "the Usurper"}, {161, "Dureviriri"}, {166, "Dermot"}, {171, "Renald"},
            {172, "Korvessal"}, {173, "Desbet"}, {174, "Bella"}, {175, "Orrik"}, {176, "Old Jak"},
            {177, "Alderic's ghost"}, {178, "Tamsin's ghost"}, {179, "Leiro"}, {180, "Sir Artos"}, {181, "Luc"},
            {182, "Davey"}, {188, "Sven"}, {189, "Jade"}, {190, "Voresh"}, {200, "Zizu's ghost"}, {213, "Ostrevan"},
            {216, "Killigan"}, {217, "Zhah"}, {221, "Elaina"}, {223, "Meribeth"}, {225, "Sergio"}, {226, "Peiter"},
            {227, "Elva"}, {228, "James"}, {229, "Lucy"}, {230, "Jean-Paul"}, {231, "Vuvedor"}, {232, "Harrison"},
            {233, "Grey"}, {235, "Colando"}, {236, "Cleo the prisoner"}, {237, "the Sentinel"},
            {239, "Duzaruz's voice"}, {240, "Duncan"}, {241, "Eustus"}, {243, "Durir"}, {244, "Durir's ghost"},
            {245, "Adreanna"}, {246, "Hayley"}, {247, "Zeroriri"}, {248, "Dartane"}, {249, "Bane"}, {250, "Molly"},
            {252, "Saphera"}, {256, "Tyson"}, {257, "Keller"}, {258, "Jastral"}, {259, "Nico"}, {260, "Jared"},
            {261, "Margery"}, {262, "the first skeleton"}, {263, "the second skeleton"}, {264, "Felix"},
            {265, "Thadious"}, {268, "Tristan"}, {269, "Ugh"}, {270, "Ashling"}, {272, "the goblin boss"},
            {273, "Tydus"}, {275, "Tommy"}, {276, "Joshua"}, {278, "Leeland"}, {279, "Marna"}, {280, "Kyra"},
            {281, "Richter"}, {282, "Randolas"}, {283, "Siona"}, {284, "Bailey"}, {285, "Tobrin"}, {286, "Evidious"},
            {289, "Castro"}, {290, "Batista"}, {292, "the Oracle"}, {295, "Hans"}, {305, "Khelereth"},
            {306, "Lothar"}, {307, "the restless spirit"}, {308, "Rupert"}, {309, "Synnovea"}, {310, "Lindonia"},
            {311, "Landis"}, {312, "Raphael"}, {316, "Agmar"}, {319, "Ciara the treasure hunter"}, {321, "Vidos"},
            {322, "Virgil"}, {324, "Umberto"}, {325, "Marek"}, {331, "Maria"}, {333, "the Demon Triumvirate"},
            {334, "Alderic"}, {335, "Jonah"}, {336, "Montego"}, {337, "Katie"}, {338, "Pearli"}, {339, "Herzog"},
            {340, "Sasha"}, {341, "Bjorn"}, {342, "Aneassa"}, {343, "Keagan"}, {344, "Phineus"}, {345, "Linus"},
            {346, "Brutus"}, {347, "Aria"}, {348, "Dunston"}, {349, "Warrick"}, {350, "Omar"}, {351, "Gabe"},
            // Generic kinds: one record stands for every person of the kind.
            {61, "gargoyle guard"}, {66, "ghost 1"}, {69, "ghost 2"}, {74, "gaol guard"}, {78, "gaol prisoner"},
            {81, "Rerov guard"}, {85, "peasant man"}, {107, "demon of the triumvirate"},
            {151, "road traveller, female"}, {159, "road traveller, male"}, {162, "Vezereve woman"},
            {163, "Thornwick woman"}, {164, "Thornwick man"}, {167, "pirate woman"}, {168, "pirate"},
            {169, "Rerov gypsy woman"}, {170, "Rerov gypsy man"}, {211, "Ravuvor woman"}, {218, "Ravuvor man"},
            {253, "cult member"}, {254, "miner"}, {277, "girl"}, {302, "town guard"}, {303, "peasant woman"},
            {318, "boy"}, {330, "gargoyle"}, {332, "Scaleguard"},
            // Talking objects and shared records.
            {51, "Shrine of Justice"}, {58, "Shrine of Sacrifice"}, {59, "Shrine of Spirituality"},
            {60, "Shrine of Humility"}, {68, "Shrine of Valor"}, {124, "the circle stones"},
            {215, "the talking objects' record"}, {222, "the record of other items"}, {238, "the gate questioner"},
            {291, "Shrine of Compassion"}, {294, "Shrine of Honesty"}, {313, "Shrine of Honor"},
            // Made or moved by the game.
            {15, "the rider a rider carrier makes"}, {45, "the young creeper"}, {47, "the daemon's raised servant"},
            {92, "Corvina in Zuriv's shape"}, {184, "the daemon the summoning calls"}, {185, "the mount"},
            {203, "the re-formed skeleton"}, {204, "a zombie's upper half"}, {205, "a zombie's lower half"},
            {206, "the zombie"}, {208, "the second steerable vehicle"}, {234, "the wizard eye"},
            {293, "the daemon's rare servant"},
            // Rules on the type.
            {46, "a caster rule"}, {130, "immune to a spell"}, {154, "a foe class"},
            {186, "shows another type's name"}, {194, "a spawner's flag"}, {219, "a songbird's larger cylinder"},
            // Only a behaviour by type: never rallies its allies, rallies them by chance, may not ride a moving
            // support.
            {28, "never rallies, no riding"}, {37, "never rallies"}, {86, "never rallies, no riding"},
            {87, "never rallies"}, {103, "never rallies, no riding"}, {106, "never rallies"},
            {108, "never rallies, no riding"}, {144, "rallies by chance"}, {145, "rallies by chance"},
            {183, "never rallies, no riding"}, {297, "never rallies, no riding"}, {298, "rallies by chance"},
            {304, "rallies by chance"}, {327, "never rallies, no riding"}, {328, "never rallies, no riding"},
            {329, "never rallies, no riding"},
        };
        // The entries above are grouped by kind and not by number, while the binary search in
        // findNamed needs ascending numbers. Thanks to this sort a new entry can go into whichever
        // group suits it.
        std::sort(list.begin(), list.end(),
                  [](const NamedNumber& a, const NamedNumber& b) { return a.number < b.number; });
        return list;
    }();
    return numbers;
}

// Returns null for a number without an entry. The pointer stays valid after the call because it
// points into the static list.
const SampleNpcs::NamedNumber* SampleNpcs::findNamed(int number)
{
    const std::vector<NamedNumber>& list = namedNumbers();
    // lower_bound stops at the first number that is not below the one sought. For 2 that is 3,
    // which does not match, so the result is null; for 400 it is the end of the list, which is why
    // the end is tested before the element is read.
    const auto found = std::lower_bound(list.begin(), list.end(), number,
                                        [](const NamedNumber& named, int n) { return named.number < n; });
    return found != list.end() && found->number == number ? &*found : nullptr;
}

// Numbers that namedNumbers lists but that an entry may still take without a role. Its other
// behaviour numbers, such as 28, 37 and 327, have no role either and so stay refused. A number
// added here only matters if it is also in namedNumbers.
const std::vector<int>& SampleNpcs::fittingBehaviourNumbers()
{
    // Spiders 86 and 87, songbird 103, butterflies 106 and 108, goat 183, the ridge archer 297; the
    // ridge liche 298 and the gate warden 304.
    static const std::vector<int> numbers = {86, 87, 103, 106, 108, 183, 297, 298, 304};
    return numbers;
}

// Checks and returns the NPCs in the order of the list, which is also the order in which bodies
// are later placed if that order is kept. The maps, item types and trigger scripts in world must
// be filled beforehand; with no maps loaded, a list with any NPC in it is refused.
std::vector<SampleNpcs::Npc> SampleNpcs::read(const SampleWorld& world, const jsonsource::Json& list)
{
    if (!list.is_array())
        jsonsource::fail("npcs", "is not a list");
    // An empty list passes without map 0, since there is nothing to store.
    if (!list.empty() && std::none_of(world.maps.begin(), world.maps.end(),
                                      [](const SampleWorld::Map& m) { return m.number == 0; }))
        jsonsource::fail("npcs", "need map 0, the NPC item store");
    std::vector<Npc> npcs;
    std::set<int> numbers;
    for (std::size_t n = 0; n < list.size(); ++n) {
        const std::string at = "npcs[" + std::to_string(n) + "]";
        npcs.push_back(samplenpcs::readNpc(world, list[n], at));
        // Tested after the entry has been read, so the error names the second of the two.
        // placeBodies writes to the table by number; a repeated one would replace the earlier
        // record while both bodies stayed in the store.
        if (!numbers.insert(npcs.back().number).second)
            jsonsource::fail(at, "NPC " + std::to_string(npcs.back().number) + " is listed twice");
    }
    return npcs;
}

// Builds the records in a local table and copies them out at the very end, so records is unchanged
// when the result is false. The store is not rolled back and keeps what was placed up to the
// failure. NPC numbers index the table without a check here, so they must be unique and in range,
// as read makes sure.
bool SampleNpcs::placeBodies(const SampleWorld& world, MapItemStore& store, std::vector<std::uint8_t>& records)
{
    // Has a record for each number up to storedCount, used or not, so that the index is the NPC
    // number.
    std::vector<NPCRecord> table(NPCRecord::storedCount);
    // Free items stand 48 units apart at y = 64. Bodies and inventory template holders share this
    // counter: an NPC with a holder followed by one without take x = 64, 112 and 160. The avatar
    // takes no place.
    std::int32_t x = 64;
    for (const Npc& npc : world.npcs) {
        NPCRecord& record = table[static_cast<std::size_t>(npc.number)];
        // The avatar's world item is made by the game where it starts: its record has no body.
        // The others get one body each, a few units apart along the store's first row of sub-cells.
        std::uint32_t body = 0;
        if (npc.number != 0) {
            // The body's type is the NPC number itself; the check at the end of this method
            // depends on that to recognise the body again.
            body = samplenpcs::placeFree(world, store, npc.number, x, 64, Item::flagSolid);
            x += 48;
            if (body == 0)
                return false;
            if (npc.tag != 0)
                store.full().itemAt(body)->setTag(static_cast<std::uint16_t>(npc.tag));
            if (npc.bodyFlags != 0) {
                Item* placed = store.full().itemAt(body);
                // Added with OR so that the flags the body was created with, flagSolid among them,
                // are kept.
                placed->setFlags(placed->flags() | npc.bodyFlags);
            }
            SampleItemWriter::setTriggers(store, store.full().itemAt(body), npc.triggers);
            // 0 can stand for "no link" because a link that was read has a tag of at least 1 in
            // its low half.
            if (npc.rideLink != 0)
                store.setProperty(store.full().itemAt(body), samplenpcs::propertyRideLink, npc.rideLink);
            if (npc.knownSpells != 0) {
                // Splits the mask into two 32-bit properties. Spell 40 alone gives a low word of
                // 0, which is still written, and a high word of 1 << 8 = 256.
                const auto low = static_cast<std::uint32_t>(npc.knownSpells);
                const auto high = static_cast<std::uint32_t>(npc.knownSpells >> 32);
                store.setProperty(store.full().itemAt(body), samplenpcs::propertyKnownSpellsLow,
                                  static_cast<std::int32_t>(low));
                if (high != 0)
                    store.setProperty(store.full().itemAt(body), samplenpcs::propertyKnownSpellsHigh,
                                      static_cast<std::int32_t>(high));
            }
        }
        // Stays 0 for the avatar, the same value that placeFree uses for a failure; for the others
        // a 0 has already led to a return above.
        record.bodyItemOffset = body;
        // No terminator is written: the copy ends at least one byte before the end of the field,
        // so the end of the name rests on the bytes a new record starts with.
        std::memcpy(record.name, npc.name.data(), std::min(npc.name.size(), sizeof record.name - 1));
        // The range checks in readNpc keep such narrowing casts from cutting values off: armour
        // and viewAngle stop at 255, sightRange and the two trigger distances at 65535.
        record.gender = static_cast<std::uint8_t>(npc.gender);
        record.armour = static_cast<std::uint8_t>(npc.armour);
        record.strength = npc.strength;
        record.dexterity = npc.dexterity;
        record.intelligence = npc.intelligence;
        // Strength 0 counts like 1, so that no NPC starts with no hit points: strengths 0 to 3
        // give 30, 30, 60 and 90. Current, maximum and base maximum start out equal.
        record.hitPoints = record.maxHitPoints = record.baseMaxHitPoints =
            static_cast<std::uint16_t>(npc.strength == 0 ? 30 : 30 * npc.strength);
        // Follows the same pattern as the hit points: intelligence 0 to 3 gives 10, 10, 20 and 30.
        record.mana = record.maxMana = record.baseMaxMana =
            static_cast<std::uint16_t>(npc.intelligence == 0 ? 10 : 10 * npc.intelligence);
        record.creatureType = npc.creatureType;
        record.flags = npc.flags;
        record.stateFlags = npc.stateFlags;
        record.sightRange = static_cast<std::uint16_t>(npc.sightRange);
        record.viewAngle = static_cast<std::uint8_t>(npc.viewAngle);
        record.nearSightPercent = static_cast<std::uint8_t>(npc.nearSightPercent);
        record.nearTriggerDistance = static_cast<std::uint16_t>(npc.nearTrigger);
        record.farTriggerDistance = static_cast<std::uint16_t>(npc.farTrigger);
        record.mapNumber = npc.map;
        record.positionX = npc.x;
        record.positionY = npc.y;
        record.positionZ = static_cast<std::int16_t>(npc.z);
        record.movementType = npc.movementType;
        record.air = record.maxAir = record.fullAir = 100;
        record.surfaceMaterial = 3; // flesh
        for (const Equipped& equipped : npc.equipment) {
            // A worn item lies inside the body like a carried one and is told apart by the marks
            // set below. The avatar's body offset of 0 does not get here, because read lets it
            // have no equipment.
            const std::uint32_t inside = samplenpcs::putInto(world, store, body, equipped.type);
            if (inside == 0)
                return false;
            Item* item = store.full().itemAt(inside);
            item->setFlags(item->flags() | samplenpcs::flagEquipped);
            store.setProperty(item, samplenpcs::propertyEquipped, 1);
            record.equipment[equipped.slot] = inside;
            // As equipping does in the game: a hand weapon sets the class the body fights with.
            WeaponRecord row;
            // The row is looked at only if the lookup succeeded. An item without a weapon row, or
            // with a class outside 0 to 4, leaves the record's class as it was; if several items
            // qualify, the last one in the equipment list decides.
            if (getWeaponRecord(equipped.type, row) && row.weaponClass >= 0 && row.weaponClass <= 4)
                record.weaponClass = row.weaponClass;
        }
        // Carried items follow the worn ones into the same container. For the avatar the list is
        // empty, so fill returns true without using the offset 0.
        if (!samplenpcs::fill(world, store, body, npc.carried))
            return false;
        if (npc.inventoryTemplateType != 0) {
            // The holder stands free in the store beside the bodies and not inside the NPC, and it
            // takes the next place in the row.
            const std::uint32_t holder = samplenpcs::placeFree(world, store, npc.inventoryTemplateType, x, 64, 0);
            x += 48;
            if (holder == 0)
                return false;
            // The tag is what ties the holder to its NPC: no offset of it is written into the
            // record.
            store.full().itemAt(holder)->setTag(static_cast<std::uint16_t>(npc.number));
            if (!samplenpcs::fill(world, store, holder, npc.inventoryTemplate))
                return false;
        }
    }
    // Every offset still names the record it was taken for.
    for (const Npc& npc : world.npcs) {
        const NPCRecord& record = table[static_cast<std::size_t>(npc.number)];
        if (npc.number == 0)
            continue;
        // Done after all NPCs are placed, because each later insertion works on the store that the
        // earlier offsets point into. An offset that no longer leads to an item of the expected
        // type makes the whole call fail before records is written.
        const Item* body = store.full().itemAt(record.bodyItemOffset);
        if (!body || body->type() != npc.number)
            return false;
        for (const Equipped& equipped : npc.equipment) {
            const Item* item = store.full().itemAt(record.equipment[equipped.slot]);
            if (!item || item->type() != equipped.type)
                return false;
        }
    }
    // The output is the table's memory byte for byte, storedCount * sizeof(NPCRecord) long. The
    // layout of NPCRecord is therefore the layout of the data, and any change to its fields
    // changes what is written.
    records.resize(table.size() * sizeof(NPCRecord));
    std::memcpy(records.data(), table.data(), records.size());
    return true;
}

// Stores the whole table as entry 0, so the bytes should come from a placeBodies call that
// returned true. The result is true only when the complete size was written.
bool SampleNpcs::writeArchive(const std::string& path, const std::vector<std::uint8_t>& records)
{
    std::error_code ignored;
    // An existing file is removed before opening so that nothing of its old content is carried
    // over. The error_code form does not throw for file system errors, and a file that is not
    // there is no error; the outcome shows only in the open and write that follow.
    std::filesystem::remove(path, ignored);
    FlexFile archive;
    if (!archive.open(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, NPCRecord::storedCount, 1))
        return false;
    const auto size = static_cast<std::int32_t>(records.size());
    // A return value other than the full size counts as failure, so a partly written table is
    // reported as false.
    return archive.writeEntry(0, records.data(), size, AllocAtEnd) == size;
}

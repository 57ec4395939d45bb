#include "tools/SampleNpcs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "core/FlexFile.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "tools/SampleWorld.h"
#include "world/Item.h"
#include "world/ItemProperty.h"
#include "world/MapItemStore.h"

namespace {

constexpr std::uint32_t BodyFlagsAllowed = 0x4000 | 0x8000 | 0x20000;

using namespace jsonsource;

constexpr int highestType = 8190;
constexpr int tileUnits = 128;
constexpr int propertyEquipped = 116;
constexpr std::uint32_t flagEquipped = 0x80;

const std::map<std::string, std::uint32_t> npcFlagNames = {
    {"Invulnerable", NPCFlag::Invulnerable}, {"Untargetable", NPCFlag::Untargetable},
    {"Template", NPCFlag::Template},         {"NoSpellcasting", NPCFlag::NoSpellcasting},
    {"Hostile", NPCFlag::Hostile},           {"BornHostile", NPCFlag::BornHostile},
};
const std::map<std::string, std::uint32_t> stateFlagNames = {
    {"Passive", NPCStateFlag::Passive},
    {"LoiterSounds", NPCStateFlag::LoiterSounds},
    {"AvatarNeverHostile", NPCStateFlag::AvatarNeverHostile},
    {"ManaDrainer", NPCStateFlag::ManaDrainer},
};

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
        const auto found = name.is_string() ? names.find(name.get<std::string>()) : names.end();
        if (found == names.end())
            fail(where + "." + key, name.dump() + " is not a known flag");
        bits |= found->second;
    }
    return bits;
}

void checkType(const SampleWorld& world, int type, const std::string& where)
{
    if (!world.findType(type))
        fail(where, std::to_string(type) + " is not a listed type");
}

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
        if (list[n].contains("contents")) {
            if (!world.findType(item.type)->container)
                fail(at + ".contents", "type " + std::to_string(item.type) + " is no container");
            item.contents = readCarried(world, list[n]["contents"], at + ".contents");
        }
        carried.push_back(std::move(item));
    }
    return carried;
}

SampleNpcs::Npc readNpc(const SampleWorld& world, const Json& entry, const std::string& where)
{
    SampleNpcs::Npc npc;
    npc.number = integer(entry, "number", where, 0, NPCRecord::storedCount - 1);
    const SampleNpcs::Role* role = nullptr;
    if (entry.contains("role")) {
        const Json& name = entry["role"];
        for (const SampleNpcs::Role& named : SampleNpcs::roles())
            if (name.is_string() && name.get<std::string>() == named.name)
                role = &named;
        if (!role) {
            std::string names;
            for (const SampleNpcs::Role& named : SampleNpcs::roles())
                names += std::string(names.empty() ? "" : ", ") + "\"" + named.name + "\"";
            fail(where + ".role", "is not a role the game gives an NPC number (" + names + ")");
        }
        if (role->number != npc.number)
            fail(where + ".role", std::string("the ") + role->name + " is NPC " + std::to_string(role->number));
        const bool isTemplate = readFlags(entry, "flags", where, npcFlagNames) & NPCFlag::Template;
        if (role->madeByGame && !isTemplate)
            fail(where + ".flags", std::string("the ") + role->name + " is made by the game: its record is a Template");
        if (role->sharedRecord && !isTemplate)
            fail(where + ".flags", std::string("the ") + role->name +
                                       " stands for the items of its kind: its record is a Template");
    }
    const std::vector<int>& named = SampleNpcs::namedNumbers();
    if (!role && std::binary_search(named.begin(), named.end(), npc.number))
        fail(where + ".number", std::to_string(npc.number) + " has a meaning of its own in the game; take another");
    if (npc.number >= world.npcBodyTypes)
        fail(where + ".number", "has no body type (npcBodyTypes)");
    const Json& name = field(entry, "name", where);
    if (!name.is_string() || name.get<std::string>().empty() || name.get<std::string>().size() > 31)
        fail(where + ".name", "is not a text of 1 to 31 characters");
    npc.name = name.get<std::string>();
    npc.gender = optionalInteger(entry, "gender", where, 0, 1, 0);
    npc.map = integer(entry, "map", where, 1, 255);
    const auto map = std::find_if(world.maps.begin(), world.maps.end(),
                                  [&](const SampleWorld::Map& m) { return m.number == npc.map; });
    if (map == world.maps.end())
        fail(where + ".map", std::to_string(npc.map) + " is not a listed map");
    npc.x = integer(entry, "x", where, 0, map->width * tileUnits - 1);
    npc.y = integer(entry, "y", where, 0, map->height * tileUnits - 1);
    npc.zGiven = entry.contains("z");
    npc.z = npc.zGiven ? integer(entry, "z", where, -32768, 32767)
                       : map->heightAt(npc.x / double(tileUnits), npc.y / double(tileUnits));
    npc.creatureType = optionalInteger(entry, "creatureType", where, -1, 63, -1);
    npc.movementType = integer(entry, "movementType", where, 0, 37);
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
    npc.tag = optionalInteger(entry, "tag", where, 0, 65535, 0);
    npc.bodyFlags = static_cast<std::uint32_t>(optionalInteger(entry, "bodyFlags", where, 0, 0x3FFFF, 0));
    if (npc.bodyFlags & ~BodyFlagsAllowed)
        fail(where + ".bodyFlags", "may hold only the bits 0x4000, 0x8000 and 0x20000");
    npc.flags = readFlags(entry, "flags", where, npcFlagNames);
    npc.stateFlags = readFlags(entry, "stateFlags", where, stateFlagNames);
    if (entry.contains("equipment")) {
        const Json& list = entry["equipment"];
        if (!list.is_array())
            fail(where + ".equipment", "is not a list");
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
    if (npc.number == 0 && (!npc.equipment.empty() || entry.contains("carries")))
        fail(where, "the avatar has no body item here (the game makes it), so nothing to wear or carry");
    if (entry.contains("carries"))
        npc.carried = readCarried(world, entry["carries"], where + ".carries");
    if (entry.contains("inventoryTemplate")) {
        if (!(npc.flags & NPCFlag::Template))
            fail(where + ".inventoryTemplate", "only a Template NPC has one");
        const Json& holder = entry["inventoryTemplate"];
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

std::uint16_t appearanceOf(const SampleWorld& world, int type)
{
    const SampleWorld::ItemType* record = world.findType(type);
    return static_cast<std::uint16_t>(record ? record->appearance : 0);
}

// A new free record of the type at (x, y) of the store; its full-pool offset, 0 when no room.
std::uint32_t placeFree(const SampleWorld& world, MapItemStore& store, int type, std::int32_t x, std::int32_t y,
                        std::uint32_t flags)
{
    if (!store.createItem(static_cast<std::uint16_t>(type), appearanceOf(world, type), x, y, 0, flags))
        return 0;
    Item* placed = store.placeItem(x, y, 0, nullptr);
    return placed ? store.full().offsetOf(placed) : 0;
}

// Puts an item of the type into the container; the offset of the record inside, 0 when no room.
std::uint32_t putInto(const SampleWorld& world, MapItemStore& store, std::uint32_t container, int type)
{
    const Item* holder = store.full().itemAt(container);
    const std::int32_t x = store.worldX(holder);
    const std::int32_t y = store.worldY(holder);
    Item* created = store.createItem(static_cast<std::uint16_t>(type), appearanceOf(world, type), x, y, 0, 0);
    Item* inside = created ? store.addToContainer(store.full().itemAt(container), created, nullptr, false) : nullptr;
    return inside ? store.full().offsetOf(inside) : 0;
}

bool fill(const SampleWorld& world, MapItemStore& store, std::uint32_t container,
          const std::vector<SampleNpcs::Carried>& contents)
{
    for (const SampleNpcs::Carried& content : contents) {
        const std::uint32_t inside = putInto(world, store, container, content.type);
        if (inside == 0 || !fill(world, store, inside, content.contents))
            return false;
    }
    return true;
}

} // namespace

const std::vector<SampleNpcs::Role>& SampleNpcs::roles()
{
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
        {124, "circle stones", false, -1, -1, true},
        {238, "gate questioner", false, -1, -1, true},
        // Characters the conversations name.
        {148, "Vudizor", false, -1, -1},
        {79, "Gendry", false, -1, -1},
        // Generic kinds: one record for every person of the kind.
        {303, "peasant woman", false, -1, -1, true},
        {277, "girl", false, -1, -1, true},
    };
    return list;
}

const std::vector<int>& SampleNpcs::namedNumbers()
{
    // Sorted.
    static const std::vector<int> numbers = {
        1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
        22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,
        43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,
        64,  65,  67,  68,  70,  71,  72,  75,  77,  79,  80,  81,  82,  83,  84,  88,  89,  90,  91,  92,  93,  94,
        95,  96,  98,  99,  100, 101, 102, 104, 107, 109, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
        122, 124, 126, 127, 128, 129, 130, 131, 132, 133, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145,
        146, 147, 148, 150, 151, 153, 154, 157, 159, 160, 161, 162, 163, 164, 166, 167, 168, 169, 170, 171, 172,
        173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 184, 185, 186, 188, 189, 190, 194, 200, 202, 203, 204,
        205, 206, 208, 211, 213, 215, 216, 217, 218, 219, 221, 222, 223, 225, 226, 227, 228, 229, 230, 231, 232,
        233, 234, 235, 236, 237, 238, 239, 240, 241, 243, 244, 245, 246, 247, 248, 249, 250, 252, 256, 257, 258,
        259, 260, 261, 262, 263, 264, 265, 268, 269, 270, 271, 272, 273, 275, 276, 277, 278, 279, 280, 281, 282, 283,
        284, 285, 286, 289, 290, 292, 295, 300, 303, 305, 306, 307, 308, 309, 310, 311, 312, 313, 316, 319, 321, 322,
        324, 325, 327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337, 338, 339, 340, 341, 342, 343, 344, 345, 346,
        347, 348, 349, 350, 351,
    };
    return numbers;
}

std::vector<SampleNpcs::Npc> SampleNpcs::read(const SampleWorld& world, const Json& list)
{
    if (!list.is_array())
        fail("npcs", "is not a list");
    if (!list.empty() && std::none_of(world.maps.begin(), world.maps.end(),
                                      [](const SampleWorld::Map& m) { return m.number == 0; }))
        fail("npcs", "need map 0, the NPC item store");
    std::vector<Npc> npcs;
    std::set<int> numbers;
    for (std::size_t n = 0; n < list.size(); ++n) {
        const std::string at = "npcs[" + std::to_string(n) + "]";
        npcs.push_back(readNpc(world, list[n], at));
        if (!numbers.insert(npcs.back().number).second)
            fail(at, "NPC " + std::to_string(npcs.back().number) + " is listed twice");
    }
    return npcs;
}

bool SampleNpcs::placeBodies(const SampleWorld& world, MapItemStore& store, std::vector<std::uint8_t>& records)
{
    std::vector<NPCRecord> table(NPCRecord::storedCount);
    std::int32_t x = 64;
    for (const Npc& npc : world.npcs) {
        NPCRecord& record = table[static_cast<std::size_t>(npc.number)];
        // The avatar's world item is made by the game where it starts: its record has no body.
        // The others get one body each, a few units apart along the store's first row of sub-cells.
        std::uint32_t body = 0;
        if (npc.number != 0) {
            body = placeFree(world, store, npc.number, x, 64, Item::flagSolid);
            x += 48;
            if (body == 0)
                return false;
            if (npc.tag != 0)
                store.full().itemAt(body)->setTag(static_cast<std::uint16_t>(npc.tag));
            if (npc.bodyFlags != 0) {
                Item* placed = store.full().itemAt(body);
                placed->setFlags(placed->flags() | npc.bodyFlags);
            }
        }
        record.bodyItemOffset = body;
        std::memcpy(record.name, npc.name.data(), std::min(npc.name.size(), sizeof record.name - 1));
        record.gender = static_cast<std::uint8_t>(npc.gender);
        record.armour = static_cast<std::uint8_t>(npc.armour);
        record.strength = npc.strength;
        record.dexterity = npc.dexterity;
        record.intelligence = npc.intelligence;
        record.hitPoints = record.maxHitPoints = record.baseMaxHitPoints =
            static_cast<std::uint16_t>(npc.strength == 0 ? 30 : 30 * npc.strength);
        record.mana = record.maxMana = record.baseMaxMana =
            static_cast<std::uint16_t>(npc.intelligence == 0 ? 10 : 10 * npc.intelligence);
        record.creatureType = npc.creatureType;
        record.flags = npc.flags;
        record.stateFlags = npc.stateFlags;
        record.sightRange = static_cast<std::uint16_t>(npc.sightRange);
        record.viewAngle = static_cast<std::uint8_t>(npc.viewAngle);
        record.nearSightPercent = static_cast<std::uint8_t>(npc.nearSightPercent);
        record.mapNumber = npc.map;
        record.positionX = npc.x;
        record.positionY = npc.y;
        record.positionZ = static_cast<std::int16_t>(npc.z);
        record.movementType = npc.movementType;
        record.air = record.maxAir = record.fullAir = 100;
        record.surfaceMaterial = 3; // flesh
        for (const Equipped& equipped : npc.equipment) {
            const std::uint32_t inside = putInto(world, store, body, equipped.type);
            if (inside == 0)
                return false;
            Item* item = store.full().itemAt(inside);
            item->setFlags(item->flags() | flagEquipped);
            store.setProperty(item, propertyEquipped, 1);
            record.equipment[equipped.slot] = inside;
            // As equipping does in the game: a hand weapon sets the class the body fights with.
            WeaponRecord row;
            if (getWeaponRecord(equipped.type, row) && row.weaponClass >= 0 && row.weaponClass <= 4)
                record.weaponClass = row.weaponClass;
        }
        if (!fill(world, store, body, npc.carried))
            return false;
        if (npc.inventoryTemplateType != 0) {
            const std::uint32_t holder = placeFree(world, store, npc.inventoryTemplateType, x, 64, 0);
            x += 48;
            if (holder == 0)
                return false;
            store.full().itemAt(holder)->setTag(static_cast<std::uint16_t>(npc.number));
            if (!fill(world, store, holder, npc.inventoryTemplate))
                return false;
        }
    }
    // Every offset still names the record it was taken for.
    for (const Npc& npc : world.npcs) {
        const NPCRecord& record = table[static_cast<std::size_t>(npc.number)];
        if (npc.number == 0)
            continue;
        const Item* body = store.full().itemAt(record.bodyItemOffset);
        if (!body || body->type() != npc.number)
            return false;
        for (const Equipped& equipped : npc.equipment) {
            const Item* item = store.full().itemAt(record.equipment[equipped.slot]);
            if (!item || item->type() != equipped.type)
                return false;
        }
    }
    records.resize(table.size() * sizeof(NPCRecord));
    std::memcpy(records.data(), table.data(), records.size());
    return true;
}

bool SampleNpcs::writeArchive(const std::string& path, const std::vector<std::uint8_t>& records)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    FlexFile archive;
    if (!archive.open(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, NPCRecord::storedCount, 1))
        return false;
    const auto size = static_cast<std::int32_t>(records.size());
    return archive.writeEntry(0, records.data(), size, AllocAtEnd) == size;
}

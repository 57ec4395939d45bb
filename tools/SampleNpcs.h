#pragma once
// The sample world's characters (the "npcs" list of data/sample-world.json): their records, written
// into RUNTIME/npc.flx, and their body items with what they carry and wear, written into the NPC
// item store (map 0). Sample characters take NPC numbers that have no meaning of their own in the
// game: the reader refuses the numbers listed in namedNumbers (0 only as the avatar, whose record
// has no body item: the game makes its world item where it starts), except where an entry's "role"
// names what the game makes of that number (see roles) or the number gives only a behaviour the
// entry's creature is meant to have (see fittingBehaviourNumbers).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/JsonSource.h"

class MapItemStore;
class SampleWorld;

class SampleNpcs {
public:
    struct Equipped {
        int slot = 0; // 0 to 6
        int type = 0;
    };
    struct Carried {
        int type = 0;
        int tag = 0;
        std::vector<Carried> contents;
    };
    struct Npc {
        int number = 0;
        std::string name;
        int gender = 0;
        int map = 0;
        int x = 0, y = 0, z = 0; // world units; z the terrain height when not given
        bool zGiven = false;
        int creatureType = -1;
        int movementType = -1;
        int strength = 0, dexterity = 0, intelligence = 0;
        int armour = 0;
        int sightRange = 0;
        int viewAngle = 0;
        int nearSightPercent = 0;
        // Within nearTrigger units of an NPC that last saw the player character beyond farTrigger,
        // the NPC's talk runs its approach entry (0: no approach watch).
        int nearTrigger = 0, farTrigger = 0;
        int tag = 0;                  // the body item's tag (0: none)
        // The trigger scripts of the body item, codes 0 to 3 (0: none), which its talk runs.
        std::array<int, 4> triggers{};
        // Item flags of the body: 0x4000 (a skeleton waits buried, a statue lies dormant, an
        // archer holds its ground), 0x8000 (an archer needs a clear shot), 0x20000 (the player
        // character may board the vehicle that is the body).
        std::uint32_t bodyFlags = 0;
        // The moving support the body stands on, as the body's ride link (item property 79): its
        // base type in the high half, its tag in the low half; the game seats the body on it as the
        // body enters the fast area. 0: none.
        std::int32_t rideLink = 0;
        // The spells a casting creature knows, bit n for spell n (item properties 114 and 115 of
        // the body); 0: none.
        std::uint64_t knownSpells = 0;
        std::uint32_t flags = 0;      // NPC flag bits
        std::uint32_t stateFlags = 0; // NPC state flag bits
        std::vector<Equipped> equipment;
        std::vector<Carried> carried;
        // The container given (with its contents) to each runtime copy of a template NPC.
        std::vector<Carried> inventoryTemplate;
        int inventoryTemplateType = 0;
    };

    // What NPCs carry and wear are items, not NPC bodies.
    static constexpr int firstItemType = 512;

    // NPC numbers 1 to 351 with a meaning of their own in the game, sorted by number: characters,
    // generic kinds, talking objects, what the game makes, rules on the type and numbers that give
    // only a behaviour. Numbers not listed are free for the sample's own characters.
    struct NamedNumber {
        int number;
        const char* meaning;
    };
    static const std::vector<NamedNumber>& namedNumbers();
    static const NamedNumber* findNamed(int number); // null when the number is free
    // Numbers with only a behaviour by type that the sample's creatures on them are meant to have
    // (they never rally allies or may not ride, or rally them by chance): these entries keep them
    // without a role.
    static const std::vector<int>& fittingBehaviourNumbers();
    // Named numbers the sample world fills with their own meaning: an entry taking one says so
    // with its "role". NPC 15 is the "rider" the rider carrier (creature type 53) makes on its back;
    // 45 the "young creeper" a creeper's gob raises on growing ground (a creeper, creature type 19,
    // on the growing plant's controller, movement type 28); 47 the "servant" a daemon raises with
    // the undead raising spell; 204 and 205 the "zombie torso" and "zombie legs" a zombie falls
    // apart into. As the game makes these, their records must be templates (each item of the
    // number becomes a runtime copy). 234 is the "wizard eye" the Wizard Eye spell sends out.
    // The conversations' numbers: the talking objects (215, the shrines 60, 59, 51, 68 and 313, the
    // circle stones 124, the gate questioner 238) and the twelve generic kinds (303 the peasant
    // woman, 85 the peasant man, 277 the girl, 318 the boy, 302 the town guard, 74 the gaol guard,
    // 78 the gaol prisoner, 254 the miner, 253 the cult member, 332 the Scaleguard, 66 and 69 the
    // two ghosts) are shared records, so templates too; 148 and 79 are Vudizor and Gendry; 174, 231
    // and 228 Bella, Vuvedor and James; the capital's tavern, traders, captives and drowned crew go by
    // their names.
    struct Role {
        int number;
        const char* name;
        bool madeByGame;
        int creatureType; // the types the game needs of the record; -1: any
        int movementType;
        bool sharedRecord = false; // the record stands for the items of its kind
    };
    static const std::vector<Role>& roles();

    // Reads the list; throws jsonsource::SourceError naming the entry for a named or repeated
    // number, an unknown flag, type or map, or a slot outside 0..6.
    static std::vector<Npc> read(const SampleWorld& world, const jsonsource::Json& list);

    // Puts the bodies into the NPC item store (with their equipment and what they carry, and the
    // inventory templates) and fills the records 0 to 351 (352 x 316 bytes) with their store
    // offsets. False when the store has no room.
    static bool placeBodies(const SampleWorld& world, MapItemStore& store, std::vector<std::uint8_t>& records);
    // Writes the records as entry 0 of a new npc.flx of 352 entries at path.
    static bool writeArchive(const std::string& path, const std::vector<std::uint8_t>& records);
};

#pragma once
// A character file: an INI text that starts play at a chosen place and time with a prepared
// avatar (position, statistics, weapon levels, inventory, armour, story flags, heads-up bar). The
// reader parses the text alone, so tests and the fuzzer call it directly; loadCharacterFile
// builds the game from a parsed file. The writer formats a file from the running game.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class NPCRecord;

struct CharacterItem {
    int type = 0;       // 0: no item
    int property = 0;   // set only when both property and value are not 0
    int value = 0;

    bool operator==(const CharacterItem&) const = default;
};

struct CharacterFile {
    static constexpr int Version = 100;
    static constexpr int BackpackSlots = 20;
    static constexpr int BackpackColumns = 5;
    static constexpr int ToolbeltSlots = 12;
    static constexpr int FlagCount = 480;
    static constexpr int ArmourPieces = 6;
    static constexpr int ArmourSets = 12;
    static constexpr int InterfaceElements = 7;
    // Heads-up bar elements of the "Interface" keys, in key order.
    static constexpr int interfaceElement[InterfaceElements] = {5, 6, 9, 8, 7, 0, 1};

    int map = 9;
    int x = 0, y = 0, z = 0;
    int yaw = 0;              // degrees
    int day = 0;
    int time = 0;             // hours x 100 + minutes
    int strength = 0, dexterity = 0, intelligence = 0;   // 0..3
    // 0 leaves a new game's value; otherwise 1..65535.
    int currentHp = 0, maxHp = 0, currentMana = 0, maxMana = 0;
    std::array<int, 5> weaponLevels{};   // fists, one-handed, two-handed, staff, ranged; 0..3
    int gold = 0;
    int arrows = 0;
    std::array<std::uint8_t, FlagCount> flags{};
    std::array<CharacterItem, BackpackSlots> backpack{};
    std::array<CharacterItem, ToolbeltSlots> toolbelt{};
    // Helmet, gauntlets, greaves, vambraces, chest, boots; 0..11.
    std::array<int, ArmourPieces> armour{};
    std::array<bool, InterfaceElements> interface{};
    int hudMode = 0;          // 0..2

    bool operator==(const CharacterFile&) const = default;

    // The time of day in world-clock units.
    std::uint32_t timeOfDay() const;
    // World-clock units of a day as hours x 100 + minutes.
    static int clockTime(std::uint32_t units);
    // Backpack slot n's place in the grid.
    static int backpackRow(int slot) { return slot / BackpackColumns; }
    static int backpackColumn(int slot) { return slot % BackpackColumns; }
};

// Reads the text into file; false (file untouched, the reason in refusal when given) unless
// "Init"/"Version" is 100 and the place is one a map can hold: X and Y within the largest map's
// extent either side of 0, Z within 16 bits.
bool parseCharacterFile(std::string_view text, CharacterFile& file, std::string* refusal = nullptr);

// The file's text as the writer lays it out: "Init" (version 100, place, clock, statistics, points,
// weapon levels, gold, arrows), then "Flags" (only those not 0), "Backpack" and "Toolbelt" (only
// slots with an item), "Armor" and "Interface"; every number in decimal, CRLF line ends, and a
// section without keys left out.
std::string formatCharacterFile(const CharacterFile& file);

// Record 0's statistics and weapon levels from the file; hit-point and mana values of 0 leave the
// record's, and current values are held to the maximum.
void applyCharacterStatistics(const CharacterFile& file, NPCRecord& avatar);

// Writes file to path through a temporary file renamed into place, so no partial file is left;
// false with the reason in error when it cannot be written.
bool writeCharacterFile(const std::string& path, const CharacterFile& file, std::string& error);

// Writes the running game as the character file of that name in the game folder; false (logged)
// when there is no game to write or the file cannot be written.
bool saveCharacterFile(const char* name);

// Builds the game from the character file of that name in the game folder: true when the game
// object was made and started from it (restartSound, when given, restarts the sound system on the
// game window before the world starts); false (nothing left behind) for a missing or refused file
// or a game object that failed to start.
bool loadCharacterFile(const char* name, void (*restartSound)());

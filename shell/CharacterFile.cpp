/*
 * Converts between the INI text of a character file and a CharacterFile record, and writes that
 * text to disk. Reading looks values up by section and key, so the order of lines does not matter;
 * missing keys fall back to defaults and many numbers are forced into range. Writing appends
 * sections in a fixed order and leaves out flags and slots whose absence reads back as the
 * default. Both directions share the key tables, so a spelling changed there changes the format
 * for reading and writing alike.
 */
#include "shell/CharacterFile.h"

#include "platform/win/FileIo.h"
#include "platform/win/Profile.h"
#include "talk/GlobalFlags.h"
#include "world/TerrainFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr std::uint32_t UnitsPerMinute = 9000;
constexpr std::uint32_t UnitsPerHour = 540000;
constexpr std::uint32_t UnitsPerDay = 24 * UnitsPerHour;
constexpr int Limit16 = 0xFFFF;

// The position of a key in these three tables is the index into weaponLevels, armour and
// interface. Reordering a table moves values to another weapon, piece or bar element; the
// spellings are part of the file format.
constexpr const char* levelKeys[] = {"FistLevel", "OneHandedLevel", "TwoHandedLevel", "StaffLevel", "RangedLevel"};
constexpr const char* armourKeys[] = {"Helmet", "Gauntlets", "Grieves", "Vambraces", "Chest", "Boots"};
constexpr const char* interfaceKeys[] = {"Compass", "Backpack", "Toolbelt", "Journal", "Spellbook", "HealthBar", "ManaBar"};

// Looks values up in the text on demand and keeps a view, not a copy, so the text must outlive the
// reader.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    int integer(std::string_view section, std::string_view key, int fallback = 0) const
    {
        // The fallback stands in for a missing key alone; a key that is present goes through
        // parseProfileInt whatever its value says.
        const auto value = win::findProfileValue(text_, section, key);
        return value ? static_cast<int>(win::parseProfileInt(*value)) : fallback;
    }
    // "type,property,value"; a missing key or a type of 0 is no item.
    CharacterItem item(std::string_view section, std::string_view key) const
    {
        CharacterItem result;
        const auto value = win::findProfileValue(text_, section, key);
        if (!value)
            return result;
        std::string_view rest = *value;
        // Filled from left to right, and a short value leaves the rest at 0: "908,17" gives type
        // 908, property 17 and value 0. Text behind a third comma is ignored.
        int* fields[] = {&result.type, &result.property, &result.value};
        for (int* field : fields) {
            const std::size_t comma = rest.find(',');
            *field = static_cast<int>(win::parseProfileInt(rest.substr(0, comma)));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
        }
        // A type outside 1..65535 discards the property and value too, so an empty slot equals a
        // default CharacterItem.
        if (result.type <= 0 || result.type > Limit16)
            result = CharacterItem{};
        return result;
    }

private:
    std::string_view text_;
};

int level(int value)
{
    return std::clamp(value, 0, 3);
}

// Hit points and mana are 16-bit in the record: a larger value is the largest, a negative one none.
int points(int value)
{
    return std::clamp(value, 0, Limit16);
}

// Sections and "key=value" lines as the profile functions write them into an empty file: a
// section without keys is left out.
class Writer {
public:
    // The header is held back until the first key arrives; a following section() call replaces it,
    // which is how a section without keys drops out. The pointer is kept, not the text, so the
    // name must live until then.
    void section(const char* name) { pending_ = name; }
    void integer(const char* key, int value) { line(key, std::to_string(value)); }
    void item(const std::string& key, const CharacterItem& item)
    {
        line(key, std::to_string(item.type) + "," + std::to_string(item.property) + "," + std::to_string(item.value));
    }
    void line(std::string_view key, const std::string& value)
    {
        if (pending_) {
            text_.append("[").append(pending_).append("]\r\n");
            pending_ = nullptr;
        }
        text_.append(key).append("=").append(value).append("\r\n");
    }
    // Moves the text out, so this is the last call on a writer.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
    const char* pending_ = nullptr;
};

} // namespace

// Whole hours become the hundreds and the remaining minutes the rest: 5445000 units are 10 hours
// (5400000) and 45000 / 9000 = 5 minutes, giving 1005. Larger values are held to a full day, which
// comes out as 2400.
int CharacterFile::clockTime(std::uint32_t units)
{
    units = std::min(units, UnitsPerDay);
    return static_cast<int>(units / UnitsPerHour * 100 + units % UnitsPerHour / UnitsPerMinute);
}

std::uint32_t CharacterFile::timeOfDay() const
{
    // 1005 becomes 5 * 9000 + 10 * 540000 = 5445000. The clamp turns the 2400 that clockTime can
    // return into 2359. Minutes above 59 are carried over: 1275 counts as 12 hours and 75 minutes,
    // the same as 1315.
    const int clamped = std::clamp(time, 0, 2359);
    return static_cast<std::uint32_t>(clamped % 100) * UnitsPerMinute +
           static_cast<std::uint32_t>(clamped / 100) * UnitsPerHour;
}

bool parseCharacterFile(std::string_view text, CharacterFile& file, std::string* refusal)
{
    const Reader in(text);
    // A missing section or key reads as 0, so text that is no character file at all is refused
    // here as well.
    if (in.integer("Init", "Version") != CharacterFile::Version) {
        if (refusal)
            *refusal = "it is no character file of version 100";
        return false;
    }
    // Everything is gathered in a local record and copied out at the end, so a refusal leaves the
    // caller's record as it was.
    CharacterFile f;
    f.map = in.integer("Init", "Map", 9);
    f.x = in.integer("Init", "X");
    f.y = in.integer("Init", "Y");
    f.z = in.integer("Init", "Z");
    // A place no map spans: the world keeps x and y within a map's extent and the height in 16 bits.
    const auto spanned = [](int v) { return v >= -TerrainFile::MaxWorldUnits && v <= TerrainFile::MaxWorldUnits; };
    // The place is refused when out of range, unlike the statistics below, which are clamped.
    if (!spanned(f.x) || !spanned(f.y) || f.z < INT16_MIN || f.z > INT16_MAX) {
        if (refusal)
            *refusal = "its place " + std::to_string(f.x) + ", " + std::to_string(f.y) + ", " + std::to_string(f.z) +
                       " is outside the map";
        return false;
    }
    f.yaw = in.integer("Init", "Yaw");
    f.day = in.integer("Init", "Day");
    f.time = in.integer("Init", "Time");
    f.strength = level(in.integer("Init", "Strength"));
    f.dexterity = level(in.integer("Init", "Dexterity"));
    f.intelligence = level(in.integer("Init", "Intelligence"));
    f.currentHp = points(in.integer("Init", "CurrentHP"));
    f.maxHp = points(in.integer("Init", "MaxHP"));
    f.currentMana = points(in.integer("Init", "CurrentMana"));
    f.maxMana = points(in.integer("Init", "MaxMana"));
    for (std::size_t n = 0; n < f.weaponLevels.size(); ++n)
        f.weaponLevels[n] = level(in.integer("Init", levelKeys[n]));
    f.gold = std::max(0, in.integer("Init", "Gold"));
    f.arrows = std::max(0, in.integer("Init", "Arrows"));
    // Flag numbers without a name cannot be looked up and stay 0. The cast keeps the low 8 bits,
    // so 257 is stored as 1.
    for (int n = 0; n < CharacterFile::FlagCount; ++n)
        if (const char* name = GlobalFlags::name(n))
            f.flags[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(in.integer("Flags", name));
    for (int n = 0; n < CharacterFile::BackpackSlots; ++n)
        f.backpack[static_cast<std::size_t>(n)] = in.item("Backpack", "Slot" + std::to_string(n));
    for (int n = 0; n < CharacterFile::ToolbeltSlots; ++n)
        f.toolbelt[static_cast<std::size_t>(n)] = in.item("Toolbelt", "Slot" + std::to_string(n));
    for (std::size_t n = 0; n < f.armour.size(); ++n) {
        // A set the table does not have is no armour.
        const int set = in.integer("Armor", armourKeys[n]);
        f.armour[n] = set >= 0 && set < CharacterFile::ArmourSets ? set : 0;
    }
    for (std::size_t n = 0; n < f.interface.size(); ++n)
        f.interface[n] = in.integer("Interface", interfaceKeys[n]) != 0;
    f.hudMode = std::clamp(in.integer("Interface", "State"), 0, 2);
    file = f;
    return true;
}

std::string formatCharacterFile(const CharacterFile& file)
{
    Writer out;
    out.section("Init");
    out.integer("Version", CharacterFile::Version);
    out.integer("Map", file.map);
    out.integer("X", file.x);
    out.integer("Y", file.y);
    out.integer("Z", file.z);
    out.integer("Yaw", file.yaw);
    out.integer("Day", file.day);
    out.integer("Time", file.time);
    out.integer("Strength", file.strength);
    out.integer("Dexterity", file.dexterity);
    out.integer("Intelligence", file.intelligence);
    out.integer("CurrentHP", file.currentHp);
    out.integer("MaxHP", file.maxHp);
    out.integer("CurrentMana", file.currentMana);
    out.integer("MaxMana", file.maxMana);
    for (std::size_t n = 0; n < file.weaponLevels.size(); ++n)
        out.integer(levelKeys[n], file.weaponLevels[n]);
    out.integer("Gold", file.gold);
    out.integer("Arrows", file.arrows);
    out.section("Flags");
    // Zero flags can be left out because the reader gives 0 for a missing key. A flag without a
    // name has no key to be written under.
    for (int n = 0; n < CharacterFile::FlagCount; ++n)
        if (const char* name = GlobalFlags::name(n); name && file.flags[static_cast<std::size_t>(n)] != 0)
            out.integer(name, file.flags[static_cast<std::size_t>(n)]);
    out.section("Backpack");
    // The slot number is part of the key, so gaps survive: items in slots 0 and 7 come back in
    // slots 0 and 7.
    for (int n = 0; n < CharacterFile::BackpackSlots; ++n)
        if (file.backpack[static_cast<std::size_t>(n)].type != 0)
            out.item("Slot" + std::to_string(n), file.backpack[static_cast<std::size_t>(n)]);
    out.section("Toolbelt");
    for (int n = 0; n < CharacterFile::ToolbeltSlots; ++n)
        if (file.toolbelt[static_cast<std::size_t>(n)].type != 0)
            out.item("Slot" + std::to_string(n), file.toolbelt[static_cast<std::size_t>(n)]);
    out.section("Armor");
    for (std::size_t n = 0; n < file.armour.size(); ++n)
        out.integer(armourKeys[n], file.armour[n]);
    out.section("Interface");
    for (std::size_t n = 0; n < file.interface.size(); ++n)
        out.integer(interfaceKeys[n], file.interface[n] ? 1 : 0);
    out.integer("State", file.hudMode);
    return out.take();
}

bool writeCharacterFile(const std::string& path, const CharacterFile& file, std::string& error)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    // A result other than 0 is an error number, which strerror puts into words for the caller.
    if (const int code = win::replaceFileContents(path, formatCharacterFile(file), -1); code != 0) {
        error = std::strerror(code);
        return false;
    }
    return true;
}

/*
 * Converts between save file names and slot numbers, and lists and deletes saves on that basis.
 * slotOfName takes the number out of a name and slotPath builds the lower-case name from a number,
 * so a slot found by list can later be given to deleteSave. Reading a header is left to the
 * caller's function, which keeps the save format out of this code.
 */
#include "ui/SaveSlotList.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view Prefix = "q7game";
constexpr std::string_view Suffix = ".sav";
constexpr std::size_t TagSize = 6;
// Nine digits give at most 999999999, which fits a 32-bit int, so the sum in slotOfName cannot
// overflow.
constexpr std::size_t MaxDigits = 9;

bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Upper and lower case ASCII letters differ only in bit 0x20: 'Q' is 0x51 and
               // becomes 0x71, 'q'.
               return (x | 0x20) == (y | 0x20);
           });
}

} // namespace

int SaveSlotList::slotOfName(std::string_view name)
{
    // The <= guarantees at least one character between prefix and suffix, which digits.front()
    // needs: "q7game.sav" has exactly 10 characters and is turned away.
    if (name.size() <= Prefix.size() + Suffix.size() || !equalNoCase(name.substr(0, Prefix.size()), Prefix) ||
        !equalNoCase(name.substr(name.size() - Suffix.size()), Suffix))
        return -1;
    const std::string_view digits = name.substr(Prefix.size(), name.size() - Prefix.size() - Suffix.size());
    if (digits.size() > MaxDigits || digits.front() == '0')
        return -1;
    int slot = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        slot = slot * 10 + (c - '0');
    }
    return slot;
}

std::vector<SavedGame> SaveSlotList::list(const std::string& folder, const HeaderReader& readHeader, int& nextSlot)
{
    std::vector<SavedGame> saves;
    int largest = 0;
    // With the error code, a folder that cannot be opened yields no entries instead of an
    // exception: the list is empty and nextSlot is 1.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const int slot = slotOfName(entry.path().filename().string());
        if (slot <= 0)
            continue;
        // A file whose header cannot be read still holds its slot: a new save must not overwrite it.
        largest = std::max(largest, slot);
        SavedGame save{slot, {}};
        if (readHeader && readHeader(slot, save.label))
            saves.push_back(std::move(save));
    }
    std::sort(saves.begin(), saves.end(), [](const SavedGame& a, const SavedGame& b) { return a.slot > b.slot; });
    nextSlot = largest + 1;
    return saves;
}

std::string SaveSlotList::slotPath(const std::string& folder, int slot)
{
    return folder + "/" + std::string(Prefix) + std::to_string(slot) + std::string(Suffix);
}

void SaveSlotList::deleteSave(const std::string& folder, int slot)
{
    // The result is ignored, so start.dat is still checked when the save itself was already gone.
    std::remove(slotPath(folder, slot).c_str());
    const std::string start = folder + "/start.dat";
    std::FILE* file = std::fopen(start.c_str(), "rb");
    if (!file)
        return;
    unsigned char bytes[TagSize + 4];
    const bool whole = std::fread(bytes, 1, sizeof bytes, file) == sizeof bytes;
    std::fclose(file);
    if (!whole)
        return;
    // The slot follows the six tag bytes, lowest byte first: 0C 01 00 00 is 12 + 256 = 268. The
    // tag itself is not compared.
    const std::uint32_t named = std::uint32_t(bytes[TagSize]) | std::uint32_t(bytes[TagSize + 1]) << 8 |
                                std::uint32_t(bytes[TagSize + 2]) << 16 | std::uint32_t(bytes[TagSize + 3]) << 24;
    if (std::int32_t(named) == slot)
        std::remove(start.c_str());
}

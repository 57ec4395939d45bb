#pragma once
// The saved games of the savegame folder as the save pages list them: every q7game<n>.sav whose
// n is a plain positive decimal (so the name built from the slot is the file found) and whose
// header reads, highest slot first; and deleting one, with start.dat when it names that slot.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SavedGame {
    int slot = 0;
    std::string label;
};

class SaveSlotList {
public:
    // Reads the header of a slot: false when it cannot be read; the label otherwise.
    using HeaderReader = std::function<bool(int slot, std::string& label)>;

    // The slot of a file name ("q7game12.sav" is 12, letters in any case); -1 for a name of no
    // slot: another pattern, slot 0, a sign, leading zeros or more than nine digits.
    static int slotOfName(std::string_view name);
    // The listed saves, highest slot first; nextSlot the largest slot + 1, at least 1.
    static std::vector<SavedGame> list(const std::string& folder, const HeaderReader& readHeader, int& nextSlot);
    // The file of a slot in the folder.
    static std::string slotPath(const std::string& folder, int slot);
    // Deletes the slot's file, and start.dat when it names the slot (a start.dat too short to
    // name one is left alone).
    static void deleteSave(const std::string& folder, int slot);
};

#pragma once
// The windows open over the world when a game is saved, so that its load opens them again: the
// backpack window and the windows of bags. The processes file's last block, through the save
// stream: a version word (1), a byte (1: the backpack window is open), the number of bag windows
// (at most MaxBags) and the item handle row of each bag, in the windows' order from the bottom.

#include <cstdint>
#include <vector>

struct OpenWindowsRecord {
    static constexpr std::uint32_t Version = 1;
    static constexpr std::uint32_t MaxBags = 64;

    bool backpack = false;
    std::vector<std::uint32_t> bags;

    // The windows open over the game view now.
    static OpenWindowsRecord capture();
    void write() const;
    // False (the stream's error set) for a record cut short, of another version or with more bags
    // than a save holds.
    bool read();
    // After the rest of a saved game is loaded (the item handles bound and the bar built): opens
    // the windows again, each container where its window opens (the backpack window only while the
    // bar has the backpack); a bag that is no longer there opens none.
    void reopen() const;
};

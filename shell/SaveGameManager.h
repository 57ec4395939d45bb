#pragma once
// Save games. For now only the start-up's question is answered: which slot start.dat names
// and the header of that slot. Saving and loading slots come with the save-game formats.

#include <cstdint>

struct SaveGameHeader {
    int startMap = 0;
    float avatarPosition[3] = {0.0f, 0.0f, 0.0f};
    float yaw = 0.0f;
    std::uint32_t timeOfDay = 0;
    std::int32_t day = 0;
};

class SaveGameManager {
public:
    // Reads the header of the slot (-1: the slot named in start.dat). Answers the slot number,
    // 0 for a new game.
    static int readHeader(int slot, SaveGameHeader& header);
};

#pragma once
// Save games. For now it answers the start-up's question (which slot start.dat names, and that
// slot's header) and holds the save stream: the open file and its sticky error flag.

#include <cstdint>
#include <cstdio>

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
    // 0 for a new game. No save game is read yet: every start is a new game.
    static int readHeader(int slot, SaveGameHeader& header);

    // The open save file and its sticky error flag: a short transfer sets it and every later
    // transfer does nothing.
    static std::FILE* stream;
    static bool streamError;
    // 1 while a processes file is being read.
    static bool loading;
};

// Makes a file the save stream with its error flag cleared for the scope, then gives the previous
// stream and flag back.
class SaveStreamScope {
public:
    explicit SaveStreamScope(std::FILE* file);
    ~SaveStreamScope();
    SaveStreamScope(const SaveStreamScope&) = delete;
    SaveStreamScope& operator=(const SaveStreamScope&) = delete;

private:
    std::FILE* previousStream_;
    bool previousError_;
};

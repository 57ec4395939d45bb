#pragma once
// Save games. For now it answers the start-up's question (which slot start.dat names, and that
// slot's header) and holds the save stream: the open file and its sticky error flag.

#include <cstdint>
#include <cstdio>

// A slot's header; the values given here are the default header, which starts a new game.
struct SaveGameHeader {
    int startMap = 14;
    float avatarPosition[3] = {6155.0f, 10125.0f, 1942.0f};
    float orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z: the identity
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    std::uint32_t timeOfDay = 3'240'000; // 06:00
    std::int32_t day = 0;
};

class SaveGameManager {
public:
    // Reads the header of the slot (-1: the slot named in start.dat). Answers the slot number,
    // 0 for a new game. No save game is read yet: every start is a new game, with the default
    // header.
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

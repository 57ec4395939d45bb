#pragma once
// The 1024 one-byte story flags that conversations and trigger scripts read and set, reached
// through one bound array. Indexes outside 0..1023 read 0 and write nothing.

#include <cstdint>
#include <cstdio>

class GlobalFlags {
public:
    static constexpr int count = 1024;
    static constexpr int namedCount = 481;

    static void clear();
    static std::uint8_t get(int n);
    // Stores the low byte of value; a change is logged as "flag: <n> <old> -> <new>". Every flag
    // change of the game passes here (clear and a save's raw block aside).
    static void set(int n, int value);
    // The bound array (count bytes).
    static std::uint8_t* data();

    // The stored name of flag n with its three-digit number in front ("000GLOBAL_TRIGGER_TEST"),
    // null outside 0..namedCount-1.
    static const char* storedName(int n);
    // The name without its digits (the character file's key), null outside the table.
    static const char* name(int n);
    // The flag whose name (without digits) equals text exactly, or -1.
    static int findByName(const char* text);

    // The raw block of the save: count bytes, flag 0 first. Answer true when all were moved; a
    // short read keeps what it delivered.
    static bool write(std::FILE* file);
    static bool read(std::FILE* file);
};

// Makes array (GlobalFlags::count bytes) the flag set every user reaches.
void bindGlobalFlags(std::uint8_t* array);

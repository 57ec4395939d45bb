#pragma once
// The global story flags: 1024 bytes that conversations and trigger scripts read and set. Flags
// outside 0..1023 read 0 and ignore writes.

#include <cstdint>

class GlobalFlags {
public:
    static constexpr int count = 1024;
    static std::uint8_t get(int flag);
    static void set(int flag, std::uint8_t value);
    static void clearAll();
};

// Installs the array the flags live in (null: the flags' own).
void bindGlobalFlags(std::uint8_t* flags);

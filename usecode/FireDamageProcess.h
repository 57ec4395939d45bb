#pragma once
// A character standing in fire: one hit of fire damage (usecode event 6, amount 10, damage-type
// bits 0x40, the fire as other item) for each full second of game time, until the character or
// the fire is gone or leaves the fast area, or the contact ends (the fire's contact handler fails
// the process).
//
// Saved layer, after the ItemProcess record, little-endian: u32 version 0, u32 victim row, u32
// source row, u32 elapsed (ms), four reserved u32 0.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

#include <cstdint>

class FireDamageProcess : public ItemProcess {
public:
    static constexpr int type = 207;
    static constexpr std::uint32_t ownVersion = 0;
    static constexpr int hitAmount = 10;
    static constexpr std::uint32_t hitMs = 1000;

    // For the save-game factory.
    FireDamageProcess();
    FireDamageProcess(Item* victim, Item* source);
    ~FireDamageProcess() override;

    void run() override;
    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version or a short layer.
    int load(std::FILE* file) override;

    const ItemHandle& victim() const { return victim_; }
    const ItemHandle& source() const { return source_; }
    std::uint32_t elapsed() const { return elapsed_; }

private:
    ItemHandle victim_;
    ItemHandle source_;
    std::uint32_t elapsed_ = 0;
};

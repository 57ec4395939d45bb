#pragma once
// Base of the item behaviours that run over time after a usecode event: it keeps the event's two
// items and two values, is bound to the item and the current map, and saves a 128-byte work area
// and a step counter for its subclasses. Its run mask is 63, so it rests while time is stopped.
//
// Saved layer, after the ItemProcess record, little-endian: u32 version 0, u32 item row, u32 other
// row, i32 arg, i32 value, 128 bytes data, i32 state.

#include "world/ItemProcess.h"
#include "world/UsecodeArgs.h"

#include <cstdint>

class UsecodeProcess : public ItemProcess {
public:
    static constexpr std::uint32_t layerVersion = 0;
    static constexpr std::size_t dataSize = 128;
    static constexpr std::uint32_t usecodeRunMask = 63;

    // For the save-game factory: no items.
    UsecodeProcess();
    explicit UsecodeProcess(const UsecodeArgs& args);
    ~UsecodeProcess() override;

    int save(std::FILE* file) override;
    // 0 for a refused ItemProcess record, another version or a short layer.
    int load(std::FILE* file) override;
    // Called when the behaviour starts again; the base does nothing (only some behaviours reset).
    virtual void setup() {}

    const ItemHandle& getItem() const { return item; }
    const ItemHandle& getOther() const { return other; }
    std::int32_t getArg() const { return arg; }
    std::int32_t getValue() const { return value; }
    std::int32_t getState() const { return state; }

protected:
    ItemHandle item;
    ItemHandle other;
    std::int32_t arg = 0;
    std::int32_t value = 0;
    std::uint8_t data[dataSize] = {};
    std::int32_t state = 0;
};

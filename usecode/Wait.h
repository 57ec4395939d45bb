#pragma once
// An item process that counts a time down in frame steps (the steps that go on while time is
// stopped) and then calls its time-out, every frame from then on until something ends or restarts
// it. Never saved.

#include "world/ItemProcess.h"

#include <cstdint>

class Wait : public ItemProcess {
public:
    static constexpr std::uint32_t waitRunMask = 63;

    explicit Wait(std::int32_t milliseconds);

    void run() override;
    // Called once the time is up; a plain wait does nothing then.
    virtual void timeOut() {}
    // Counts the whole time again.
    virtual void restart();

    std::int32_t remaining() const { return remaining_; }
    std::int32_t initial() const { return initial_; }

protected:
    std::int32_t remaining_ = 0;   // ms, signed
    std::int32_t initial_ = 0;
};

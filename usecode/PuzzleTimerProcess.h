#pragma once
// A puzzle timer (type 1094): fires its own trigger scripts after fixed delays, once or as a
// repeating on/off cycle, configured by property 63: bit 0 repeat, bit 1 wait for a start signal,
// bit 2 keep running out of the fast area, bit 3 fire only while armed, bits 4-7 the on fraction
// in tenths, bits 8-10 the clock, bits 16-31 the period in 10 ms units. Flags: 0x4000 running,
// 0x8000 armed (in the fast area), 0x10000 stopping.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, i32 config, offTime, onFraction,
// clockMode, onTime, elapsed, started, phase, 4 u32 zeros.

#include "usecode/UsecodeProcess.h"

class PuzzleTimerProcess : public UsecodeProcess {
public:
    static constexpr int type = 62;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr int configProperty = 63;
    static constexpr std::uint32_t flagRunning = 0x4000;
    static constexpr std::uint32_t flagArmed = 0x8000;
    static constexpr std::uint32_t flagStopping = 0x10000;

    PuzzleTimerProcess();
    explicit PuzzleTimerProcess(const UsecodeArgs& args);

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::int32_t onTime() const { return onTime_; }
    std::int32_t offTime() const { return offTime_; }
    std::int32_t phase() const { return phase_; }

private:
    std::uint32_t clockStep() const;

    std::int32_t config_ = 0;
    std::int32_t offTime_ = 0;
    std::int32_t onFraction_ = 0;
    std::int32_t clockMode_ = 0;
    std::int32_t onTime_ = 0;
    std::int32_t elapsed_ = 0;
    std::int32_t started_ = 0;
    std::int32_t phase_ = 0;
};

void timerEnteredFastArea(UsecodeArgs* args);
void signalTimer(UsecodeArgs* args);

#pragma once
// Lifts a portcullis (type 1033) 124 units in 39 steps of 3.2, or lowers it back, at one of four
// speeds, with its "Open", "Transition" and "Close" sounds. The item's flag 0x4000 marks it open and
// 0x8000 moving; property 61 holds its closed height. A second trigger clears 0x8000, which ends
// the running process where the portcullis stands.
//
// arg: bit 0 close (else open), bits 1-2 speed s (a step every 100 / (s + 1) ms), bit 4 toggle.
//
// Saved layer, after the UsecodeProcess record: u32 version 2, u32 elapsed, u32 stepInterval,
// f32 step, i32 stepsLeft, f32 offset, i32 baseHeight, u32 reserved, i32 stage, 4 u32 zeros.

#include "usecode/UsecodeProcess.h"

class AnimatePortcullisProcess : public UsecodeProcess {
public:
    static constexpr int type = 63;
    static constexpr std::uint32_t recordVersion = 2;
    static constexpr std::uint32_t flagOpen = 0x4000;
    static constexpr std::uint32_t flagMoving = 0x8000;
    static constexpr int closedHeightProperty = 61;
    static constexpr int fullSteps = 39;
    static constexpr int openRise = 124;

    enum Stage { Start = 0, Prepare = 1, WaitForSound = 2, Move = 3 };

    AnimatePortcullisProcess();
    explicit AnimatePortcullisProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::int32_t stage() const { return stage_; }
    std::int32_t stepsLeft() const { return stepsLeft_; }
    std::uint32_t stepInterval() const { return stepInterval_; }

private:
    bool closing() const { return (arg & 1) != 0; }
    void prepare(Item* gate);
    void moveSteps(Item* gate);

    std::uint32_t elapsed_ = 0;
    std::uint32_t reserved_ = 0;
    std::uint32_t stepInterval_ = 100;
    std::int32_t stepsLeft_ = 0;
    float step_ = 0.0f;
    float offset_ = 0.0f;
    std::int32_t baseHeight_ = 0;
    std::int32_t stage_ = Start;
};

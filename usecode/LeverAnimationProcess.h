#pragma once
// Swings a wall lever's handle (the "Sect_1" node of type 1022's model, about its local x axis)
// between 0 and 60 degrees at 0.2 degrees per millisecond of game time. Flag 0x4000 marks the
// lever open (at 60).
//
// arg: bits 0-1 the request (0 open, 1 close, 2 and 3 toggle), bit 2 fire trigger 0 on reaching 60
// and trigger 1 on reaching 0. value: the direction after setup (bit 0 closing).
//
// Saved layer, after the UsecodeProcess record: u32 version 1, i32 angle, i32 targetAngle, u32
// milliseconds carried toward the next degree (0 in older records), 3 u32 zeros.

#include "usecode/UsecodeProcess.h"

class ElementInstance;

class LeverAnimationProcess : public UsecodeProcess {
public:
    static constexpr int type = 14;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr std::uint32_t flagOpen = 0x4000;
    static constexpr int openAngle = 60;

    LeverAnimationProcess();
    explicit LeverAnimationProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::int32_t angle() const { return angle_; }
    std::int32_t targetAngle() const { return targetAngle_; }

    // The handle node of a shown lever's model, or null.
    static ElementInstance* handleNode(const Item* lever);

private:
    std::int32_t angle_ = 0;
    std::int32_t targetAngle_ = 0;
    std::uint32_t carriedMs_ = 0;
};

void useLever(UsecodeArgs* args);
void triggerLever(UsecodeArgs* args);
void restoreLeverPose(UsecodeArgs* args);

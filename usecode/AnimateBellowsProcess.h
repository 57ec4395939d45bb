#pragma once
// The bellows (type 885): the first use marks them (item flag 0x4000, for good) and starts this
// process, which ends on its first run.
//
// Saved layer, after the UsecodeProcess record: u32 version 0, u8 pumping.

#include "usecode/UsecodeProcess.h"

class AnimateBellowsProcess : public UsecodeProcess {
public:
    static constexpr int type = 56;
    static constexpr std::uint32_t ownVersion = 0;

    // For the save-game factory.
    AnimateBellowsProcess();
    explicit AnimateBellowsProcess(const UsecodeArgs& args);

    void setup() override { pumping_ = 1; }
    void run() override { fail(); }
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

private:
    std::uint8_t pumping_ = 0;
};

void useBellows(UsecodeArgs* args);

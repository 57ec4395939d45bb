#pragma once
// A use button (type 2394): fires its trigger 0 at once and shows its pressed look (material
// frame 1) for two seconds of game time.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, u32 elapsed, 4 u32 zeros.

#include "usecode/UsecodeProcess.h"

class UseButtonProcess : public UsecodeProcess {
public:
    static constexpr int type = 67;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr std::uint32_t pressedMs = 2000;

    UseButtonProcess();
    explicit UseButtonProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    std::uint32_t elapsed() const { return elapsed_; }

private:
    std::uint32_t elapsed_ = 0;
};

void useButton(UsecodeArgs* args);

#pragma once
// A valve wheel's quarter turn: using a valve that is not turning marks it turning (item flag
// 0x4000), runs its trigger script 0 and spins it a quarter turn in 2.5 s; this process waits for
// the spin and then clears the mark. Saves the UsecodeProcess record only.

#include "usecode/UsecodeProcess.h"

class UseValveProcess : public UsecodeProcess {
public:
    static constexpr int type = 50;
    static constexpr std::uint32_t flagTurning = 0x4000;
    // Radians per ms: one turn in 10 s.
    static constexpr float spinRate = 0.00062831852f;

    // For the save-game factory.
    UseValveProcess();
    explicit UseValveProcess(const UsecodeArgs& args);

    void run() override;
};

// The use handler of type 3414.
void useValve(UsecodeArgs* args);

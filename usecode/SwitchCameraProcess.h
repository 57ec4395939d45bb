#pragma once
// After a 2 s countdown (kept in the base's arg, in ms) the world view's camera goes to mode 2.
// Saves the UsecodeProcess record only.

#include "usecode/UsecodeProcess.h"

class SwitchCameraProcess : public UsecodeProcess {
public:
    static constexpr int type = 202;
    static constexpr std::int32_t countdownMs = 2000;
    static constexpr int cameraMode = 2;

    // For the save-game factory.
    SwitchCameraProcess();
    explicit SwitchCameraProcess(const UsecodeArgs& args);

    void run() override;
};

#pragma once
// Waits a few frames after a map change, then rebuilds the avatar's carried lasting spells. Never
// saved; it runs whatever the global run mask.

#include "world/ItemProcess.h"

class WaitProcess : public ItemProcess {
public:
    explicit WaitProcess(int frameLimit);

    // Counts frameLimit runs, then restores the carried spells and ends.
    void run() override;

    int getFrameCount() const { return frameCount; }

private:
    int frameLimit = 0;
    int frameCount = 0;
};

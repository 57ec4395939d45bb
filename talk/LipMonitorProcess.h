#pragma once
// Ends the lip movement of a spoken prompt once its speech has stopped.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

class LipMonitorProcess : public ItemProcess {
public:
    explicit LipMonitorProcess(Item* item);

    void run() override;

private:
    ItemHandle speaker;
};

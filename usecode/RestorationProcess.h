#pragma once
// The restoration a shrine grants the avatar: its first run starts spell effect 139 at the avatar
// (without the effect the process ends having done nothing); the next run fills the avatar's mana,
// heals its missing hit points and cures its poison, then ends. The patient is the avatar taken at
// construction; the giver is the item that granted it. Never saved.

#include "world/ItemHandle.h"
#include "world/ItemProcess.h"

class RestorationProcess : public ItemProcess {
public:
    static constexpr int effectNumber = 139;

    explicit RestorationProcess(Item* giver);
    ~RestorationProcess() override;

    void run() override;

private:
    ItemHandle patient_;
    ItemHandle giver_;
    int state_ = 0;
};

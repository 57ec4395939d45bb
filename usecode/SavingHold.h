#pragma once

#include "usecode/UsecodeWorld.h"

// Keeps saving locked from take() until it is destroyed: for a sequence that is never saved and
// must not be cut short by a save and its load.
class SavingHold {
public:
    SavingHold() = default;
    SavingHold(const SavingHold&) = delete;
    SavingHold& operator=(const SavingHold&) = delete;
    ~SavingHold()
    {
        if (held_)
            if (UsecodeWorld* world = usecodeWorld())
                world->holdSaving(false);
    }
    void take()
    {
        if (held_)
            return;
        if (UsecodeWorld* world = usecodeWorld()) {
            world->holdSaving(true);
            held_ = true;
        }
    }

private:
    bool held_ = false;
};

#pragma once
// The mortar (type 2167): asks "Grind WHAT with the mortar?" and has the game view pick an item;
// a picked reagent (2192 to 2199) gets a ground item (1388) beside it and stays, anything else
// gets "You can't grind that.". Saves the UsecodeProcess record only.

#include "usecode/UsecodeProcess.h"

class UseMortarProcess : public UsecodeProcess {
public:
    static constexpr int type = 58;
    static constexpr int productType = 1388;

    // For the save-game factory.
    UseMortarProcess();
    explicit UseMortarProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
};

void useMortar(UsecodeArgs* args);

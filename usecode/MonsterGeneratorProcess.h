#pragma once
// A monster generator (type 3803) gives one chance of a new creature each time it enters the fast
// area: property 128 the creature kind (0 to 63, an index into the spawn table), 129 the chance in
// percent, 130 how many of the kind may already be within 1900 units, 131 the new creature's tag;
// flag 0x4000 switches it off. The one-shot process does the work on its first frame and is never
// saved.

#include "usecode/UsecodeProcess.h"

class MonsterGeneratorProcess : public UsecodeProcess {
public:
    static constexpr int generatorType = 3803;
    static constexpr std::uint32_t flagOff = 0x4000;
    static constexpr int kinds = 64;

    MonsterGeneratorProcess();
    explicit MonsterGeneratorProcess(const UsecodeArgs& args);

    void run() override;

    // The item type of a creature kind; 0 or -1 (no spawn) for kinds without one and outside the table.
    static int spawnType(int kind);
};

void generatorEnteredFastArea(UsecodeArgs* args);

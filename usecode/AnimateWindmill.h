#pragma once
// A one-model windmill: each frame its hub node ("Sect_1a") turns toward the wind, at most
// maxTurn radians and the short way round, and its blade node ("Sect_2a") spins (30 degrees a
// second at bladeSpeed 0.5). A missing node stays still.
//
// Saved layer, after the UsecodeProcess record: f32 maxTurn, f32 bladeSpeed (no version word).

#include "usecode/UsecodeProcess.h"

class AnimateWindmill : public UsecodeProcess {
public:
    static constexpr int type = 209;

    // For the save-game factory.
    AnimateWindmill();
    explicit AnimateWindmill(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    // The hub's next angle: from a toward the wind w, by at most maxTurn, the short way.
    static float turnToward(float a, float w, float maxTurn);

private:
    std::int32_t spare_ = 0;
    float maxTurn_ = 0.001f;
    float bladeSpeed_ = 0.5f;
};

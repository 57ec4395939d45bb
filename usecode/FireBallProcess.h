#pragma once
// Rolls an item straight ahead in legs of up to 2000 units at 0.25 units per ms and turns it by
// 135 degrees about z whenever a leg ends short of its goal. Nothing in the game starts one; a
// saved one comes back with its game and rolls on. The base's state: 0 start a leg, 1 the leg's
// mover has ended.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, u32 spare, heading (f32 w, x, y,
// z), legEnd (i32 x, i32 y, i16 z, 2 padding bytes), 4 u32 zeros.

#include "core/Quaternion.h"
#include "core/WorldPoint.h"
#include "usecode/UsecodeProcess.h"

class FireBallProcess : public UsecodeProcess {
public:
    static constexpr int type = 66;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr float legLength = 2000.0f;
    static constexpr float speed = 0.25f;

    FireBallProcess();
    explicit FireBallProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    const Quaternion& heading() const { return heading_; }
    const WorldPoint& legEnd() const { return legEnd_; }

private:
    void startLeg(Item* ball);
    void endLeg(Item* ball);

    std::uint32_t spare_ = 0;
    Quaternion heading_;
    WorldPoint legEnd_;
};

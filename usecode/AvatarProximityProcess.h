#pragma once
// A proximity sensor (type 5113): fires its trigger 0 when the avatar comes within the inner
// radius on its level, and trigger 1 when it goes beyond the outer radius or more than 100 units
// above or below; optionally with hysteresis. It sleeps between checks in proportion to the
// avatar's distance from the nearest boundary.
//
// Property 61: bits 0-11 inner radius, 0x1000 armed from the start, 0x2000 hysteresis, 0x4000 fire
// the starting state's trigger, bits 16-27 outer radius (0 none). Flags: 0x4000 inside, 0x8000
// outside (both: an arm or disarm request), 0x10000 has been outside, 0x20000 has been inside.
//
// Saved layer, after the UsecodeProcess record: u32 version 1, f32 innerSquared, f32 outerSquared,
// u32 hysteresis, f32 x 3 sensorPosition, i32 cellX, i32 cellY, u32 sleepTime, u32 armed,
// 4 u32 zeros.

#include "core/Vector3.h"
#include "usecode/UsecodeProcess.h"

class AvatarProximityProcess : public UsecodeProcess {
public:
    static constexpr int type = 80;
    static constexpr std::uint32_t recordVersion = 1;
    static constexpr std::uint32_t flagInside = 0x4000;
    static constexpr std::uint32_t flagOutside = 0x8000;
    static constexpr std::uint32_t flagBeenOutside = 0x10000;
    static constexpr std::uint32_t flagBeenInside = 0x20000;
    static constexpr std::uint32_t stateFlags = 0x3C000;

    AvatarProximityProcess();
    explicit AvatarProximityProcess(const UsecodeArgs& args);

    void setup() override;
    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    bool armed() const { return armed_ != 0; }
    std::uint32_t sleepTime() const { return sleepTime_; }

private:
    // The avatar's horizontal squared distance, and whether it is on the sensor's level.
    bool measure(float& d2) const;
    void check(Item* sensor);

    float innerSquared_ = 0.0f;
    float outerSquared_ = 0.0f;
    std::uint32_t hysteresis_ = 0;
    Vector3 sensorPosition_;
    std::int32_t cellX_ = 0;
    std::int32_t cellY_ = 0;
    std::uint32_t sleepTime_ = 0;
    std::uint32_t armed_ = 0;
};

void startAvatarProximity(UsecodeArgs* args);
void triggerAvatarProximity(UsecodeArgs* args);

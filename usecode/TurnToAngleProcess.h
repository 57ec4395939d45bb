#pragma once
// Turns an NPC to a heading at 0.008 radians per ms of game time through its movement controller,
// a frame-sized slice at a time, the last frame landing exactly on the heading. A watched value
// that changes, a countdown that runs out or an NPC that leaves the fast area end the turn where
// it is. While it runs the NPC's busy count is one higher and the controller's turning threshold
// is 0.
//
// Saved layer, after the Process record: u32 version 2, npc, f32 target heading, countdown and
// watched (NPC field offsets or -1), watched value, f32 turn rate, f32 saved threshold, 16
// reserved bytes.

#include "core/Process.h"

#include <cstdint>

class TurnToAngleProcess : public Process {
public:
    static constexpr int type = 18;
    static constexpr std::uint32_t layerVersion = 2;
    static constexpr float defaultTurnRate = 0.008f;

    // For the save-game factory.
    TurnToAngleProcess();
    // An NPC without a shown item and movement controller has nothing to turn: the process
    // fails at once.
    TurnToAngleProcess(int npc, std::int32_t* countdown, float heading, std::int32_t* watched,
                       std::int32_t watchedValue);

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    // 0 for a refused Process record, another version, a short layer, an NPC outside the table, an
    // offset that names no saved NPC field or a value that is not a number.
    int load(std::FILE* file) override;

    int npc() const { return npc_; }
    float targetHeading() const { return target_; }
    float savedThreshold() const { return savedThreshold_; }

private:
    std::int32_t npc_ = -1;
    float target_ = 0.0f;
    std::int32_t* countdown_ = nullptr;
    std::int32_t* watched_ = nullptr;
    std::int32_t watchedValue_ = 0;
    float turnRate_ = defaultTurnRate;
    float savedThreshold_ = 0.0f;
    bool ended_ = false;
};

TurnToAngleProcess* startTurnToAngle(int npc, std::int32_t* countdown, float heading, std::int32_t* watched,
                                     std::int32_t watchedValue);

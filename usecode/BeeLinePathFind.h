#pragma once
// Walks an NPC in a straight line to a goal on the ground plane (the goal height is always the
// NPC's own) and puts it exactly there: each frame it turns the controller toward the goal and
// queues a FORWARD command, until the goal is within the arrival radius or less than 8 units
// ahead. A watched value that changes, a countdown that runs out, the walk signal, a hidden or
// dead NPC or one held by a script end the walk where it is. While it runs the NPC's busy count is
// one higher and the controller's collision callback is entry 7 with this process's pid.
//
// Saved layer, after the Process record (not the ItemProcess one): u32 version 2, npc, goal x,
// goal y, forward argument, turn first, countdown, watched (NPC field offsets or -1), watched
// value, f32 last heading, f32 x 3 direction, f32 arrival radius squared, stop on collision, done
// at start, arrived, 16 reserved bytes.

#include "core/Vector3.h"
#include "world/ItemProcess.h"

#include <cstdint>

class BeeLinePathFind : public ItemProcess {
public:
    static constexpr int type = 17;
    static constexpr std::uint32_t layerVersion = 2;

    // For the save-game factory.
    BeeLinePathFind();
    // Fails at once, leaving the busy count alone, when the NPC has no world item.
    BeeLinePathFind(int npc, std::int32_t goalX, std::int32_t goalY, std::int32_t forward, std::int32_t* countdown,
                    std::int32_t* watched, std::int32_t watchedValue, std::uint32_t flags,
                    float arrivalRadiusSquared);

    void run() override;
    void terminate() override;
    int save(std::FILE* file) override;
    // 0 for a refused Process record, another version, a short layer, an NPC outside the table or
    // an offset that names no saved NPC field.
    int load(std::FILE* file) override;

    int npc() const { return npc_; }
    bool stopsOnCollision() const { return stopOnCollision_ != 0; }
    bool arrived() const { return arrived_ != 0; }
    bool doneAtStart() const { return doneAtStart_ != 0; }
    const Vector3& direction() const { return direction_; }

private:
    // One frame of the walk; true when it is over.
    bool step();
    void arrive();

    std::int32_t npc_ = -1;
    std::int32_t goalX_ = 0;
    std::int32_t goalY_ = 0;
    std::int32_t forward_ = 0;
    std::uint32_t turnFirst_ = 0;
    std::int32_t* countdown_ = nullptr;
    std::int32_t* watched_ = nullptr;
    std::int32_t watchedValue_ = 0;
    std::uint32_t arrived_ = 0;
    float lastHeading_ = 0.0f;
    Vector3 direction_;
    float arrivalRadiusSquared_ = 0.0f;
    std::uint32_t stopOnCollision_ = 0;
    std::uint32_t doneAtStart_ = 0;
    // The walk raised the busy count (every walk but one that failed at creation), and has not
    // lowered it yet.
    bool busy_ = false;
    bool ended_ = false;
};

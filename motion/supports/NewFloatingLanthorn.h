#pragma once
// A floating lantern: an item process that carries its lantern along a waypoint path on command
// words (as a path platform does), bobbing as it goes, or lets it float at home.

#include "motion/supports/WaypointPath.h"
#include "world/ItemProcess.h"

class NewFloatingLanthorn : public ItemProcess {
public:
    static constexpr int ProcType = 13;
    // Version 2 keeps whether it has run and the milliseconds since its last run in the first two
    // of the reserved words; version 1 records load as a lantern yet to run.
    static constexpr std::uint32_t Version = 2;

    // Starts on the lantern: it stays home with item flag 0x4000, else it builds its path.
    static NewFloatingLanthorn* start(Item* lantern);
    NewFloatingLanthorn();

    void run() override;
    // One step of the given frame milliseconds.
    void step(float frameMilliseconds);
    int save(std::FILE* file) override;
    int load(std::FILE* file) override;

    using TickSource = std::uint32_t (*)();
    static void setTickSource(TickSource source);
    static bool hasTickSource();

    ItemHandle lantern;
    WaypointPath path;
    float time = 0.0f;
    std::int32_t offPath = 0;
    Vector3 home;
    Vector3 returnStep;
    std::int32_t endMode = 1;
    Vector3 returnTarget;

private:
    std::uint32_t lastTick_ = 0;
    bool ticking_ = false;
};

#pragma once
// Keeps every strike sphere for ten seconds of system ticks so the world view can show where blows
// landed. One process, created by the combat system's first update; never saved.

#include <cstdint>
#include <vector>

#include "npc/Combatant.h"
#include "world/ItemProcess.h"

class StrikeZoneDebug : public ItemProcess {
public:
    // A zone is dropped once this many ms or more have passed since it was made.
    static constexpr std::uint32_t expiryMs = 10001;
    static constexpr std::uint32_t runMask = 63;

    struct Zone {
        Sphere sphere;
        std::uint32_t tick = 0; // system tick count (ms) when made
    };

    StrikeZoneDebug();
    ~StrikeZoneDebug() override;

    void addZone(const Sphere& sphere);
    // The run step: drops the zones that have expired.
    void prune();
    void run() override { prune(); }

    const std::vector<Zone>& zones() const { return zones_; }

    // The process the combat system keeps; null while none lives.
    static StrikeZoneDebug* instance() { return instance_; }
    // The combat system lets go of its process (it is ended and reaped by the scheduler).
    static void forget();
    // The system tick count in ms; the platform's by default (tests set their own).
    static inline std::uint32_t (*tickCount)() = nullptr;

private:
    std::vector<Zone> zones_;
    static inline StrikeZoneDebug* instance_ = nullptr;
};

#pragma once
// Keeps spraying blood from a wounded body: count + 1 run steps, a spray at the first step and then
// whenever 251 ms of system ticks have passed, each spray weaker by strength / count. A count of 0
// (or below) makes no spurt: the process ends at once. The combatant is looked up by NPC number
// before every spray, so a combatant that has gone only lets the count run down. Never saved.

#include <cstdint>

#include "world/ItemProcess.h"

class Combatant;

class ContinuousBloodSpurt : public ItemProcess {
public:
    static constexpr std::uint32_t runMask = 63;
    static constexpr std::uint32_t sprayIntervalMs = 251;

    // For the process factory: an empty spurt.
    ContinuousBloodSpurt();
    ContinuousBloodSpurt(Combatant* combatant, float strength, int count);

    void run() override;

    int npcNumber() const { return npcNumber_; }
    float strength() const { return strength_; }
    int stepsLeft() const { return stepsLeft_; }

    // The system tick count in ms; the platform's by default (tests set their own).
    static inline std::uint32_t (*tickCount)() = nullptr;

private:
    int npcNumber_ = -1;
    float strength_ = 0.0f;
    float strengthStep_ = 0.0f;
    std::uint32_t lastSprayTick_ = 0;
    int stepsLeft_ = 0;
};

#pragma once
// Moving support type 2: a platform that bobs in place while empty, dips when someone boards it
// (item flag 0x8000) or rides up or down to its marker like a lift (item flag 0x10000), and goes
// back home when the last rider leaves.

#include "motion/supports/MovingSupport.h"

class FloatingPlatform : public MovingSupport {
public:
    static constexpr std::int32_t typeNumber = 2;
    static constexpr std::uint32_t flagSharePhase = 0x4000;
    static constexpr std::uint32_t flagDips = 0x8000;
    static constexpr std::uint32_t flagLift = 0x10000;
    static constexpr float minimumLegTime = 1.0f;
    // The bobbing clock's seconds wrap here.
    static constexpr float clockLength = 10000.0f;

    explicit FloatingPlatform(Item* platform);
    bool save(std::FILE* file) override;
    bool load(std::FILE* file) override;
    void update(float frameMilliseconds) override;
    void riderAdded(Item* rider, bool first) override;
    void riderRemoved(Item* rider, bool empty) override;
    static void registerLoader();

    float time = 0.0f;
    float emptySince = 0.0f;
    float baseFrequency = 0.2f;
    float heaveFactor = 0.9f, rollFactor = 1.0f, pitchFactor = 0.9f;
    float heave = 0.0f, roll = 0.0f, pitch = 0.0f;
    Quaternion baseOrientation;
    WorldPoint home;
    Quaternion orientation;
    WorldPoint position;
    WorldPoint target;
    Vector3 remainder;
    float legTime = 1000.0f;

private:
    FloatingPlatform();
    void startLeg(const WorldPoint& to, float milliseconds);
};

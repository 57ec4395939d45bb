#pragma once
// Moving support type 4: a platform that lifts its caster until something above stops it, and is
// destroyed once nobody rides it.

#include "motion/supports/MovingSupport.h"

class LevitationPlatform : public MovingSupport {
public:
    static constexpr std::int32_t typeNumber = 4;
    static constexpr float reach = 2048.0f;

    // Seats the caster on the platform and measures how high it may rise.
    LevitationPlatform(Item* platform, Item* caster);
    bool save(std::FILE* file) override;
    bool load(std::FILE* file) override;
    void update(float frameMilliseconds) override;
    static void registerLoader();

    Vector3 target;  // only its height is used
    float speed = 0.5f;

private:
    LevitationPlatform();

    float carried_ = 0.0f;  // units of rise not yet taken by the whole height, 0 to 1
};

#pragma once
// Fixed per-animation attribute tables consulted by animation id, and the two default bone sets
// that split a humanoid skeleton between the upper and the lower body channel.

#include <cstdint>

// Lock flags: bit 0 the upper body channel, bit 1 the lower.
constexpr std::uint32_t lockUpperBody = 1;
constexpr std::uint32_t lockLowerBody = 2;

// Which root translation axes come from the animation; (1, 1, 1) for an id in no row.
void getAnimationChannels(std::int32_t id, std::uint8_t& x, std::uint8_t& y, std::uint8_t& z);
// Whether the animation carries root motion; 0 for an id in no row.
void getAnimationExtraFlag(std::int32_t id, std::uint8_t& extra);
// The lock flags a request usually takes; 0 for an id in no row.
void getAnimationFlags(std::int32_t id, std::uint32_t& flags);
// Rotation and translation blend in ms; 250 and -1 for an id in no row.
void getAnimationBlend(std::int32_t id, std::int32_t& rotationMs, std::int32_t& translationMs);

struct BoneSet {
    static constexpr int capacity = 32;
    std::int32_t count = 0;
    std::int32_t ids[capacity] = {};

    bool contains(std::int32_t id) const;
};

// The first call of either builds both from the name registry as it stands then.
const BoneSet& getUpperBoneSet();
const BoneSet& getLowerBoneSet();

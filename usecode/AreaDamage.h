#pragma once
// Damage, impulses and explosions over everything around a point on the current map. NPCs take
// damage on their records; other items receive usecode event 6.

#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "world/ItemHandle.h"

#include <cstdint>

// Candidates per search; further items are ignored.
constexpr std::size_t areaCandidateLimit = 4096;

// flags: bit 0 damages items, bit 1 NPCs. An NPC source never damages NPCs of its own type.
// True when anything received damage.
bool applyAreaDamage(int radius, int amount, const Vector3& centre, std::uint32_t damageBits, ItemHandle source,
                     std::uint32_t flags);
// Throws solid items away from the centre (sphere or square search of the radius).
void applyAreaImpulse(int radius, bool sphere, const Vector3& centre, float strength);
// flags: bit 0 heat damage, bit 6 the expanding ring.
void applyExplosion(std::uint32_t flags, const WorldPoint& centre, float strength);

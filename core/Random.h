#pragma once

#include <cstdint>

class Vector3;

// The game's 16-bit generator: one global state, 0x0BAD0BAD until seeded.
void seedRandom(std::uint32_t seed);
// The state, which seedRandom puts back.
std::uint32_t currentRandomState();
// Advances the state and answers its upper 16 bits, 0 to 65,535.
std::uint32_t nextRandom();
// 0 to n - 1; 0 for n below 1. Always draws one number. Uniform only for n up to 65,535.
int randomBelow(int n);
// min(a, b) to max(a, b) inclusive; the span must not exceed 65,535.
int randomBetween(int a, int b);

// A second, unseeded 15-bit generator: 0 to 32,767. The three functions below draw from it.
int random15();
// Sets the second generator's state (tests replay its draws).
void seedRandom15(std::uint32_t state);
std::uint32_t currentRandom15State();
// a to b inclusive, for a <= b.
int randomInRange(int a, int b);
// a to b.
float randomFloat(float a, float b);
// A unit vector turned away from axis by a random angle from minAngle to maxAngle (radians) and
// then by a random turn about axis.
Vector3 randomInCone(const Vector3& axis, float maxAngle, float minAngle);

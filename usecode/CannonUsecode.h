#pragma once
// The cannon (type 612): using it fires one of the cannonballs (base type 4213) lying within 512
// units, chosen at random, from its muzzle (attach face kind 42) in the direction it faces; the
// ball flies under a fixed gravity step with a trail and explodes where it stops. Without a ball
// the cannon's trigger 1 runs instead.

#include "world/UsecodeArgs.h"

class Process;

namespace cannon {
constexpr int cannonType = 612;
constexpr int ballType = 4213;
constexpr std::uint32_t flagFlying = 0x4000;
constexpr int stepCallback = 27;
constexpr int landedCallback = 28;
constexpr float speed = 0.375f;
constexpr int trailMs = 2000;
} // namespace cannon

void useCannon(UsecodeArgs* args);
// The ball's mover made a step: a trail item, the trail's time, and gravity.
void cannonBallStep(Process* mover, int a, int b);
// The ball's mover ended: the ball comes to rest and explodes.
void cannonBallLanded(Process* mover, int status, int group, int trailLeft);

#pragma once
// Playing a creature's clip on its body's animation controller with the combatant's frame
// callbacks and the clip's own flag word as its lock flags.

#include "motion/animation/AnimRequest.h"

#include <cstdint>

class Combatant;
class QOAnimCon;
class QOMovementCon;

// Contact (13) and end (15) callbacks, and the loop callback (14) when asked. A clip whose flag
// word has 0x2 first puts the controller under the animation's override and stops its commands.
// False without a controller, model or animation controller.
bool playFlaggedClip(QOMovementCon* controller, std::int32_t animation, bool loopCallback);

// The animation controller of the combatant's body model while its item is shown in the fast
// area; null otherwise.
QOAnimCon* shownBodyAnimator(const Combatant& combatant);
// A request for the clip with both blends of blendMs and the contact (13) and end (15) callbacks.
AnimRequest bodyClipRequest(std::int32_t animation, std::int32_t blendMs);

#pragma once
// What the beasts on the plain combatant base share: the system tick count their timers read
// (replaceable for tests), the one way they start a clip on their body and the fading corpse.
// BeastCombatant's helpers go through these too.

#include <cstdint>

class Combatant;
struct AnimRequest;

namespace beast {

// Milliseconds of the system tick count; the platform's unless a test installs its own.
inline std::uint32_t (*tickSource)() = nullptr;
std::uint32_t now();

// Frame-callback entries a beast's clip reports through.
constexpr int ContactCallback = 13;
constexpr int LoopCallback = 14;
constexpr int EndCallback = 15;

struct Clip {
    int animation = -1;
    int blendMs = 150;
    int startMs = 0;
    float speed = 1.0f;
    std::uint32_t lockFlags = 0;
    bool contact = true;
    bool end = true;
    bool loop = false;
};

// The request for the clip, with the contact (13), loop (14) and end (15) callbacks it asks for.
AnimRequest request(const Clip& clip);

// Gives the request to the body's animation controller (a transition, or at once when immediate)
// only for a clip other than -1, a body shown in the fast area and a model with an animation
// controller; false otherwise or when refused.
bool play(const Combatant& combatant, const AnimRequest& request, bool immediate = false);
bool play(const Combatant& combatant, const Clip& clip);

// A dead body stops being solid and fades out over the combatant's corpse fade time and step.
void fadeCorpse(Combatant& combatant);

// random(0, n - 1) != 0: "n - 1 in n".
bool chance(int n);

} // namespace beast

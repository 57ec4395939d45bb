#pragma once
// What the beasts on the plain combatant base share: the system tick count their timers read
// (replaceable for tests) and the one way they start a clip on their body.

#include <cstdint>

class Combatant;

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

// Plays the clip on the combatant's body: only for a clip other than -1, a body shown in the fast
// area and a model with an animation controller; false otherwise.
bool play(const Combatant& combatant, const Clip& clip);

// A dead body stops being solid and fades out over the combatant's corpse fade time and step.
void fadeCorpse(Combatant& combatant);

// random(0, n - 1) != 0: "n - 1 in n".
bool chance(int n);

} // namespace beast

#pragma once
// The cases of the spell-effect factory, one function a family. Each builds and starts the graph of
// its variant from the block, leaves the flourish settings in the context and answers the main
// particle (also kept as the context's main emitter), or null for a variant it does not handle.

#include "effects/spell/SpellEffectContext.h"
#include "effects/PoofParticleDesc.h"
#include "effects/spell/SpellEffectParameters.h"

#include <cstdint>
#include <optional>
#include <utility>

class PoofEmitter;
class PoofForce;
class PoofParticleDesc;

namespace spelleffects {

PoofEmitter* stone(int variant, SpellEffectParameters& b, SpellEffectContext& c);    // 1
PoofEmitter* gust(int variant, SpellEffectParameters& b, SpellEffectContext& c);     // 2
PoofEmitter* ignite(int variant, SpellEffectParameters& b, SpellEffectContext& c);   // 3
PoofEmitter* douse(SpellEffectParameters& b, SpellEffectContext& c);                 // 4
PoofEmitter* createReagents(SpellEffectParameters& b, SpellEffectContext& c);        // 5
PoofEmitter* telekinesis(SpellEffectParameters& b, SpellEffectContext& c);           // 6
PoofEmitter* light(int variant, SpellEffectParameters& b, SpellEffectContext& c);    // 7
PoofEmitter* lightHeal(SpellEffectParameters& b, SpellEffectContext& c);             // 8
PoofEmitter* crystalBarrier(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 9
PoofEmitter* lightningBolt(int variant, SpellEffectParameters& b, SpellEffectContext& c);  // 10
PoofEmitter* infernalArmor(int variant, SpellEffectParameters& b, SpellEffectContext& c);  // 11
PoofEmitter* cure(SpellEffectParameters& b, SpellEffectContext& c);                  // 12
PoofEmitter* meteorite(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 13
PoofEmitter* wizardEye(SpellEffectParameters& b, SpellEffectContext& c);             // 14
PoofEmitter* fireball(int variant, SpellEffectParameters& b, SpellEffectContext& c);  // 15
PoofEmitter* fog(int variant, SpellEffectParameters& b, SpellEffectContext& c);       // 16
PoofEmitter* charm(SpellEffectParameters& b, SpellEffectContext& c);                 // 17
PoofEmitter* etherealSight(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 18
PoofEmitter* day(int variant, SpellEffectParameters& b, SpellEffectContext& c);       // 19
PoofEmitter* freeze(SpellEffectParameters& b, SpellEffectContext& c);                // 20
PoofEmitter* summonUndead(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 21
PoofEmitter* levitate(SpellEffectParameters& b, SpellEffectContext& c);              // 22
PoofEmitter* flameThrower(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 23
PoofEmitter* fullHeal(SpellEffectParameters& b, SpellEffectContext& c);              // 24
PoofEmitter* death(int variant, SpellEffectParameters& b, SpellEffectContext& c);     // 25
PoofEmitter* invisibility(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 26
PoofEmitter* ringOfFire(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 27
PoofEmitter* manaBreath(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 28
// 29 to 32: Time Stop, Teleport, Summon Daemon and Frost Storm.
PoofEmitter* greatSpell(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c);
// 33 to 36: Earthquake, Lightning Storm, Inferno and Acid Rain.
PoofEmitter* stormSpell(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c);
PoofEmitter* manaRecovery(SpellEffectParameters& b, SpellEffectContext& c);          // 39
PoofEmitter* armageddon(SpellEffectParameters& b, SpellEffectContext& c);            // 45
// 37, 38 and 40: Sanctify (variants 3601 to 3606, 3701 to 3706 the same), Bind and Skygate.
PoofEmitter* ritualI(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c);
// 41 to 44: Spirit Speak, Reunite, Summon Pyros and Barrier of Life.
PoofEmitter* ritualII(int effect, int variant, SpellEffectParameters& b, SpellEffectContext& c);

// A row of the virtue table the ritual effects share.
struct VirtueRow {
    PoofRgb colour;
    std::uint16_t flash, spark, symbol, relic, sign;
    std::uint16_t orb[2];
    std::uint16_t shards[3];
    std::uint16_t motes[3];
    std::uint8_t lightFlag2;
};
// Virtues 1 to 8; any other number gives colour (1, 1, 1) and type 4222 throughout.
const VirtueRow& virtueRow(int virtue);
PoofEmitter* fizzle(SpellEffectParameters& b, SpellEffectContext& c);                // 46
PoofEmitter* bigStone(int variant, SpellEffectParameters& b, SpellEffectContext& c); // 47

// Shared by the cases.
// Keeps main as the context's main emitter and answers it.
PoofEmitter* keep(SpellEffectContext& c, PoofEmitter* main);
void setLight(PoofParticleDesc& p, std::uint8_t r, std::uint8_t g, std::uint8_t b, int radius);
void setSound(PoofParticleDesc& p, const char* templateName, const char* category);
// The swirl the spells share: a Twister of radius 220 (inner 4) lifting 20 a tick up to the height.
PoofForce* swirlForce(float strength, float height);
// The small twister of the head and torso glows: radius 120 (inner 8) twisting 40 a tick.
PoofForce* healTwister();
// The yaw of the live NPC the source item is (type number below 512), or none.
std::optional<float> sourceNpcYaw(const SpellEffectParameters& b);
// The flourish settings most casting variants leave: the element, the size and the hands.
void castingFlourish(SpellEffectContext& c, SpellEffectContext::Element element, int size, bool left, bool right);
// The same with the flourish's ticks and trail, always in the right hand.
void flourishWith(SpellEffectContext& c, SpellEffectContext::Element element, int size, int ticks, int trail,
                  bool left);
// A carrier of the lifetime placed at the point, with the item (none for an empty handle).
PoofParticleDesc* carrier(const ItemHandle& item, int lifetime, const Vector3& at = {});
void unattachedSound(PoofParticleDesc& p, const char* templateName, const char* category);
// Hangs the particle's model on the item's bone of that name.
void hangOn(PoofParticleDesc& p, const ItemHandle& item, std::uint16_t mesh, const char* bone);
// The category of a thunder clap: "Spell FX 1" to "Spell FX 3" by a random k, else "Spell FX 4".
const char* thunderCategory();
// An essential carrier that drives the item where it stands: it does not move the item and, when
// kept, leaves it in the world at its end.
PoofParticleDesc* stillDriver(const ItemHandle& item, int lifetime, const Vector3& at, bool kept = true);
// The point raised by that part of the item's model height while it is shown.
Vector3 liftedBy(Vector3 at, const ItemHandle& item, float part);
// The model radius and height of the item while it is shown, each falling back to its default.
std::pair<float, float> shownSize(const ItemHandle& item, float radius, float height);

} // namespace spelleffects

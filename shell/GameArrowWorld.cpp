#include "shell/GameArrowWorld.h"

#include "core/WorldPoint.h"
#include "effects/Poof.h"
#include "effects/WorldEffects.h"
#include "npc/ArrowProjectile.h"
#include "npc/ArrowWorld.h"
#include "npc/HumanoidCombatant.h"
#include "scene/Element.h"
#include "shell/GameUsecodeWorld.h"
#include "usecode/AreaDamage.h"
#include "usecode/ItemFades.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <algorithm>

namespace {

struct Burst {
    int effect;
    float first;
    float second;
    int radius;
    int amount;
    std::uint32_t damageTypes;
};

// Kinds 1 and 2.
constexpr Burst bursts[] = {{15, 3.0f, 3.0f, 64, 30, 0x42}, {14, 2.0f, 3.0f, 128, 45, 0xf2}};
constexpr std::uint32_t AreaItemsAndNpcs = 3;
constexpr int DamageEvent = 6;
constexpr int ArrowDamageValue = 11;
constexpr std::uint32_t LyingMs = 30000;
constexpr std::uint32_t LyingFadeStep = 25;

ArrowSweep sweep(const ItemHandle& arrow, const Vector3&, const Vector3& to)
{
    ArrowSweep result;
    Vector3 reached = to;
    Quaternion pose;
    if (Item* item = arrow.get())
        pose = item->getElement() ? item->getElement()->getOrientation() : Quaternion::identity;
    float fraction = 1.0f;
    result.hit = !ItemHandle(arrow).sweepTo(reached, pose, fraction, false, 1.0f, false);
    result.reached = result.hit ? reached : to;
    return result;
}

void burst(const ItemHandle& arrow, const Vector3& point, int kind)
{
    if (kind < 1 || kind > 2)
        return;
    const Burst& b = bursts[kind - 1];
    float parameters[12];
    std::fill(parameters, parameters + 12, -1.0f);
    parameters[0] = b.first;
    parameters[1] = b.second;
    createWorldEffectAtPoint(b.effect, 0, point, parameters);
    applyAreaDamage(b.radius, b.amount, point, b.damageTypes, arrow, AreaItemsAndNpcs);
    Poof::stopEffectsOnItem(arrow);
    ItemHandle(arrow).destroy();
}

} // namespace

void installGameArrowWorld()
{
    ArrowWorld& world = ArrowWorld::get();
    world.frameMs = [] { return GameUsecodeWorld::instance().frameStep(); };
    world.sweep = sweep;
    world.burst = burst;
    world.damageItem = [](Item* hit, const ItemHandle& arrow, int amount) {
        sendUsecodeEvent(hit, DamageEvent, arrow.get(), amount, ArrowDamageValue);
    };
    world.fadeOut = [](const ItemHandle& arrow) { startFadeOutItem(-1, LyingMs, arrow, LyingFadeStep, 0, 0); };
    // Arrows a humanoid looses fly as arrow processes.
    HumanoidCombatant::setArrowLauncher([](const ArrowLaunch& shot) {
        ArrowProjectile::launch(shot.shooterIndex, shot.bowType, shot.arrowItem, shot.targetPoint, shot.arrowKind);
    });
}

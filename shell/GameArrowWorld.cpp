#include "shell/GameArrowWorld.h"

#include "core/WorldPoint.h"
#include "effects/Poof.h"
#include "effects/WorldEffects.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/SweepFlags.h"
#include "npc/ArrowProjectile.h"
#include "npc/ArrowWorld.h"
#include "npc/HumanoidCombatant.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "shell/GameAvatarControlWorld.h"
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
constexpr std::uint32_t StuckNodeFlags =
    ElementInstance::OwnAlpha | ElementInstance::NoCollision | ElementInstance::IgnoreInheritedScale;
constexpr std::uint32_t StuckFadeStep = 25;

// The arrow's body swept from..to with margin 1.0, recording what it met: the point reached and
// the element, model node and item of the contact.
ArrowSweep sweep(const ItemHandle& arrow, const Vector3& from, const Vector3& to)
{
    ArrowSweep result;
    result.reached = to;
    auto* body = static_cast<CollisionObject*>(arrow.getPhysicsBody());
    if (!body)
        return result;
    Vector3 stop;
    if (body->sweep(stop, from, to, 1.0f, SweepFlags::RecordContact) >= 1.0f)
        return result;
    result.hit = true;
    result.reached = stop;
    result.element = body->hitModel;
    result.node = body->hitNode;
    result.item = body->hitItem.get();
    return result;
}

// The arrow's model moves under the hit node, where it was moved on by shift, drawn with its own
// alpha, without collisions and at its own scale, and fades away there.
void stick(const ItemHandle& arrow, Element* element, void* node, const Vector3& shift)
{
    Item* item = arrow.get();
    Element* model = item ? item->getElement() : nullptr;
    auto* under = static_cast<ElementInstance*>(node);
    if (!model || !element || !under)
        return;
    ElementInstance* shaft = model->root();
    if (element->adoptRoot(*model, under, shift, model->getScale(), StuckNodeFlags) == 0)
        return;
    startFadeOutElement(element->item, shaft, 0, StuckFadeStep);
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
    world.stick = stick;
    world.fadeOut = [](const ItemHandle& arrow) { startFadeOutItem(-1, LyingMs, arrow, LyingFadeStep, 0, 0); };
    // Arrows a humanoid looses fly as arrow processes.
    HumanoidCombatant::setArrowLauncher([](const ArrowLaunch& shot) {
        ArrowProjectile::launch(shot.shooterIndex, shot.bowType, shot.arrowItem, shot.targetPoint, shot.arrowKind);
    });
    // Arrows and reagents taken from a pack show in its open windows; the avatar aims with the
    // camera.
    HumanoidCombatant::refreshContainers = [] { GameUsecodeWorld::instance().refreshContainerGumps(); };
    HumanoidCombatant::avatarAim = [] { return GameAvatarControlWorld::instance().aimPoint(); };
}

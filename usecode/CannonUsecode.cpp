/*
 * Fires a cannonball and carries it through its flight. useCannon() picks a ball, marks it as
 * flying, puts it at the muzzle and starts a mover on it; from then on control comes back through
 * two callbacks, cannonBallStep() while it moves and cannonBallLanded() at the end. The effect
 * group and the remaining trail time travel in the mover's two finish values, so no state is kept
 * here. The flying flag links the ends: it is set at firing, keeps the ball out of later searches,
 * and is cleared on landing.
 */
#include "usecode/CannonUsecode.h"

#include "core/Random.h"
#include "effects/Poof.h"
#include "effects/WorldEffects.h"
#include "usecode/AreaDamage.h"
#include "usecode/MechanismHooks.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/NewItemMover.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemGroupRegistry.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace cannonusecode {

constexpr float pi = 3.14159265358979f;
constexpr float reach = 512.0f;
constexpr float keptDistance = 300.0f;
// The fall's pull: the vertical speed (units a millisecond) lost in a frame of 1/30 s, and in
// proportion in a frame of another length.
constexpr float gravityStep = 0.00625f;
constexpr float gravityFrameMs = 1000.0f / 30.0f;

// The most balls looked at in one search.
constexpr std::size_t maxBalls = 511;

// A random one of the shown, resting balls within reach of the cannon.
Item* chooseBall(UsecodeWorld& world, Item* gun)
{
    const WorldPoint at = world.position(gun);
    std::vector<Item*> near;
    world.collectOfBaseType(Vector3::fromPosition(at), reach, cannon::ballType, near, maxBalls);
    std::vector<Item*> balls;
    for (Item* item : near) {
        if (!Item::isLive(item) || !world.isShown(item))
            continue;
        // A ball still in flight is skipped, so a second shot cannot take it over from its mover.
        if (item->flags() & (Item::flagDormant | cannon::flagFlying))
            continue;
        // Height gets its own limit: a ball 512 units above or below still counts, one at 513 does
        // not.
        if (std::abs(world.position(item).z - at.z) > static_cast<int>(reach))
            continue;
        balls.push_back(item);
    }
    // The empty case is handled first, since there would be no valid index to draw.
    return balls.empty() ? nullptr : balls[static_cast<std::size_t>(randomBelow(static_cast<int>(balls.size())))];
}

// Gives null for a null process or one of another kind, which lets both callbacks pass whatever
// they receive and test the result once.
Item* moverItem(Process* mover)
{
    auto* moving = dynamic_cast<NewItemMover*>(mover);
    return moving ? moving->getItem().get() : nullptr;
}

} // namespace cannonusecode

void useCannon(UsecodeArgs* args)
{
    UsecodeWorld* world = usecodeWorld();
    Item* gun = args->item.get();
    if (!world || !Item::isLive(gun))
        return;
    Item* ball = cannonusecode::chooseBall(*world, gun);
    if (!ball) {
        fireMechanismTrigger(gun, 1);
        return;
    }
    ball->setFlagWord((ball->flags() | cannon::flagFlying) & ~Item::flagSolid);
    // The cannon's own position serves as the muzzle when it is not shown or has no such attach
    // face.
    Vector3 muzzle = Vector3::fromPosition(world->position(gun));
    if (world->isShown(gun)) {
        const MeshAttachPoint face(gun, 42, 0);
        if (face.isValid())
            muzzle = face.getPosition();
    }
    world->place(ball, WorldPoint(muzzle), world->orientation(ball), false);
    // The half turn makes the shot leave along the cannon's -y side: with rotation 0, a is pi and
    // the direction comes out as (0, -1, 0).
    const float a = world->orientation(gun).getRotationZ() + cannonusecode::pi;
    const Vector3 direction(-std::sin(a), std::cos(a), 0.0f);
    // The target lies level with the muzzle, so the flight starts out horizontal; the fall is
    // added in cannonBallStep().
    const WorldPoint target(muzzle + direction * 2000.0f);
    NewItemMover* mover = startItemMover(ball, target, cannon::speed, 0x302);
    // Stays 0 when there is no registry; cannonBallStep() tests the registry again before using
    // the group.
    std::int32_t group = 0;
    if (itemGroupRegistry) {
        group = itemGroupRegistry->createGroup(20, 255, 0x4000);
        itemGroupRegistry->spawnAtItem(group, ItemHandle(ball), Vector3(1.0f, 1.0f, 1.0f), 160, false);
    }
    if (mover) {
        mover->setName("CannonBall");
        // These two values come back in cannonBallStep() as finishValueA(), the group, and
        // finishValueB(), the trail time still left.
        mover->setCallback(cannon::landedCallback, group, cannon::trailMs);
        mover->setStepCallback(cannon::stepCallback, 0, 0);
    }
    if (world->isShown(gun)) {
        float words[12] = {3.0f, 20.0f, 20.0f, 0.0f};
        for (int i = 4; i < 12; ++i)
            words[i] = -1.0f;
        createWorldEffectAtItem(8, 0, gun, words);
    }
    gun->playSound("Spell FX 1", nullptr, 0);
    fireMechanismTrigger(gun, 0);
}

void cannonBallStep(Process* mover, int, int)
{
    auto* moving = dynamic_cast<NewItemMover*>(mover);
    Item* ball = cannonusecode::moverItem(mover);
    UsecodeWorld* world = usecodeWorld();
    if (!moving || !world || !Item::isLive(ball) || !world->isShown(ball))
        return;
    if (itemGroupRegistry)
        itemGroupRegistry->spawnAtItem(moving->finishValueA(), ItemHandle(ball), Vector3(1.0f, 1.0f, 1.0f), 160, false);
    // Counts the trail time down to exactly 0, which then marks it as done. From 2000 with frames
    // of 33, 60 steps leave 20 and the 61st stops the effects.
    if (const std::int32_t left = moving->finishValueB(); left != 0) {
        const auto step = static_cast<std::int32_t>(world->frameStep());
        if (step >= left) {
            moving->setFinishValueB(0);
            Poof::stopEffectsOnItem(ItemHandle(ball));
        } else {
            moving->setFinishValueB(left - step);
        }
    }
    LinearMotion& motion = moving->motion();
    // Putting the remaining distance back to 300 keeps the mover from finishing just because its
    // path is used up. Gravity acts in the same branch, so a shot of 2000 units flies level for
    // about 1700 before it starts to drop.
    if (motion.remaining < cannonusecode::keptDistance) {
        motion.remaining = cannonusecode::keptDistance;
        motion.velocity.z -= cannonusecode::gravityStep * static_cast<float>(world->frameStep()) /
                             cannonusecode::gravityFrameMs;
    }
}

// The effects, the flag and the velocity are dealt with before the explosion, so the blast meets a
// ball at rest that chooseBall() can pick again.
void cannonBallLanded(Process* mover, int, int, int)
{
    UsecodeWorld* world = usecodeWorld();
    Item* ball = cannonusecode::moverItem(mover);
    if (!world || !Item::isLive(ball))
        return;
    Poof::stopEffectsOnItem(ItemHandle(ball));
    ball->setFlags(ball->flags() & ~cannon::flagFlying);
    world->setVelocity(ball, Vector3(), Vector3());
    applyExplosion(1, world->position(ball), 50.0f);
}

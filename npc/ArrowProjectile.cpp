/*
 * Flies an arrow item in steps toward a fixed point and settles what happens when it meets
 * something. Each run computes the next step, has sweep test the path through the hooks of
 * ArrowWorld, and then moves the arrow on, ends the flight or passes the contact to hit. sweep
 * leaves its contact in hitElement_, hitNode_ and hitItem_, which run and hit read straight
 * afterwards, so they are valid only within that run. Hooks that are not installed are skipped,
 * and without a sweep hook the arrow meets nothing.
 */
#include "npc/ArrowProjectile.h"

#include "core/SaveFields.h"
#include "core/WorldPoint.h"
#include "npc/ArrowWorld.h"
#include "npc/CombatSystem.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace {

// An item of this type stops the arrow but is not recorded as hit, so it takes no damage and a
// plain arrow that strikes no combatant is left lying.
constexpr int StopsWithoutElement = 5774;
constexpr std::uint32_t Solid = 0x2;

} // namespace

ArrowProjectile::ArrowProjectile()
{
    procType = ProcType;
    setRunMask(63);
    setName("Arrow Projectile");
}

ArrowProjectile::ArrowProjectile(int shooterIndex, int bowType, const ItemHandle& arrowItem,
                                 const Vector3& targetPoint, std::int32_t reserved, float speedFactor, int arrowKind)
    : ArrowProjectile()
{
    shooterIndex_ = static_cast<std::int16_t>(shooterIndex);
    bowType_ = static_cast<std::int16_t>(bowType);
    arrowItem_ = arrowItem;
    targetPoint_ = targetPoint;
    reserved_ = reserved;
    speedFactor_ = speedFactor;
    arrowKind_ = arrowKind;
    // The flight starts where the item is shown. A handle without an item leaves the position at
    // its default, and the first run then ends the process.
    if (Item* item = arrowItem_.get()) {
        addItem(item);
        position_ = item->getElementPosition();
    }
}

ArrowProjectile* ArrowProjectile::launch(int shooterIndex, int bowType, const ItemHandle& arrowItem,
                                         const Vector3& targetPoint, int arrowKind)
{
    return new ArrowProjectile(shooterIndex, bowType, arrowItem, targetPoint, 0, DefaultSpeed, arrowKind);
}

bool ArrowProjectile::isArrowType(int type)
{
    return type == 1298 || type == 5686 || type == 5687;
}

// Pitch is the angle between the direction and its horizontal part, yaw the angle of that part
// from +y. Direction (1, 0, 0) gives pitch 0 and yaw -1.5708; (0, 1, -1) gives pitch -0.785 and
// yaw 0.
Quaternion ArrowProjectile::orientationFor(const Vector3& direction)
{
    Vector3 d = direction;
    d.normalize();
    Vector3 h(d.x, d.y, 0.0f);
    float pitch = 0.0f;
    float yaw = 0.0f;
    if (h.length() > 0.0f) {
        h.normalize();
        // Rounding can push the product of two unit vectors slightly past 1, where acos gives no
        // number; the clamp prevents that.
        pitch = std::acos(std::clamp(d.dot(h), -1.0f, 1.0f));
        yaw = std::acos(std::clamp(h.y, -1.0f, 1.0f));
    } else {
        // Straight up or down has no heading, so yaw stays 0 and pitch is a quarter turn.
        pitch = 1.5707963f;
    }
    // acos gives no sign, so the sides are restored here: negative pitch for downward flight and
    // negative yaw toward +x.
    if (d.z < 0.0f)
        pitch = -pitch;
    if (h.x > 0.0f)
        yaw = -yaw;
    return Quaternion::fromEuler(pitch, 0.0f, yaw);
}

bool ArrowProjectile::sweep(const Vector3& from, const Vector3& to, Vector3& reached)
{
    // Cleared first, so that a contact from an earlier sweep cannot be taken for this one.
    hitElement_ = nullptr;
    hitNode_ = nullptr;
    hitItem_ = nullptr;
    const ArrowWorld& world = ArrowWorld::get();
    if (!world.sweep) {
        reached = to;
        return false;
    }
    const ArrowSweep result = world.sweep(arrowItem_, from, to);
    reached = result.reached;
    if (!result.hit)
        return false;
    Item* met = Item::isLive(result.item) ? result.item : nullptr;
    // A contact without a live item still stops the arrow, but leaves no item or element for hit
    // to damage.
    if (!met)
        return true;
    // The contact is dropped and the full step is granted, overriding the point where the sweep
    // stopped.
    if (isArrowType(met->type())) {
        // Flies on through the other arrow.
        reached = to;
        return false;
    }
    if (met->type() == StopsWithoutElement)
        return true;
    hitItem_ = met;
    hitElement_ = result.element;
    hitNode_ = result.node;
    return true;
}

float ArrowProjectile::arrowRadius() const
{
    Item* item = arrowItem_.get();
    const Element* element = item ? item->getElement() : nullptr;
    return element ? element->radius : 0.0f;
}

void ArrowProjectile::run()
{
    Item* arrow = arrowItem_.get();
    if (!Item::isLive(arrow)) {
        terminate();
        return;
    }
    // An arrow that is no longer shown is removed along with its process.
    if (!(arrow->flags() & Item::flagShown)) {
        arrowItem_.destroy();
        terminate();
        return;
    }
    if (positionPending_) {
        position_ = arrow->getElementPosition();
        positionPending_ = false;
    }
    const Vector3 toTarget = targetPoint_ - position_;
    const float remaining = toTarget.length();
    // A target at the arrow's point gives no direction: the flight is over.
    if (!(remaining > 0.0f)) {
        endAt(position_);
        return;
    }
    const Vector3 dir = toTarget * (1.0f / remaining);
    const ArrowWorld& world = ArrowWorld::get();
    // Without a frame clock the step is 0 and the arrow stays in place.
    const float frame = world.frameMs ? static_cast<float>(world.frameMs()) : 0.0f;
    // A step past the target stops at it, so a fast arrow cannot fly by its end.
    const float step = std::min(frame * speedFactor_ * UnitsPerMs, remaining);
    const Vector3 next = position_ + dir * step;
    Vector3 reached;
    const bool struck = sweep(position_, next, reached);
    const Quaternion orientation = orientationFor(dir);
    if (!struck) {
        // Measured from the point actually reached. With 70 units left and a step of 64 the arrow
        // ends 6 short, which is within ArriveDistance, so the flight is over.
        if ((reached - targetPoint_).length() <= ArriveDistance) {
            endAt(reached);
            return;
        }
        position_ = reached;
        arrowItem_.place(WorldPoint(reached), orientation, true);
        return;
    }
    // With an element struck, collision with its item is switched off before the arrow is placed
    // at the contact point.
    if (hitElement_) {
        if (hitItem_)
            arrowItem_.ignoreCollisionWith(ItemHandle(hitItem_));
    } else {
        arrowItem_.place(WorldPoint(reached), orientation, false);
    }
    arrowItem_.place(WorldPoint(reached), orientation, true);
    position_ = reached;
    hit(reached, dir);
    // Needed for the paths of hit that damage an item or leave the arrow lying, as only endAt
    // terminates the process itself.
    terminate();
}

void ArrowProjectile::endAt(const Vector3& point)
{
    const ArrowWorld& world = ArrowWorld::get();
    // With a burst hook the arrow item is handed over and not destroyed here. Without one a magic
    // arrow goes like a plain one.
    if ((arrowKind_ == Fire || arrowKind_ == Storm) && world.burst)
        world.burst(arrowItem_, point, arrowKind_);
    else
        arrowItem_.destroy();
    terminate();
}

void ArrowProjectile::hit(const Vector3& reached, const Vector3& direction)
{
    Combatant* shooter = combatSystem ? combatSystem->getCombatant(shooterIndex_) : nullptr;
    // Combatants come before the item that was met. Without a combat system or a combatant for the
    // shooter nobody is struck, and the arrow is treated as having met an item.
    const bool struck = shooter && combatSystem->arrowStrike(*shooter, arrowItem_, bowType_, arrowKind_);
    const ArrowWorld& world = ArrowWorld::get();
    // Magic kinds end here whether or not they struck, so only a plain arrow that struck nobody
    // goes on to damage an item or lie down.
    if (struck || arrowKind_ == Fire || arrowKind_ == Storm) {
        endAt(reached);
        return;
    }
    WeaponRecord row;
    // A bow type without a weapon record, such as the -1 of a version 1 save, has no damage to
    // roll, so the arrow is just left lying.
    if (!hitElement_ || !getWeaponRecord(bowType_, row) || !Item::isLive(hitItem_)) {
        lie(reached, direction);
        return;
    }
    Item* target = hitItem_;
    // Damage may destroy the item or change it into another, so what it was is noted first and it
    // is looked up again through a handle; target must not be used after the damage call.
    const int type = target->type();
    const int appearance = target->appearance();
    const ItemHandle held(target);
    if (world.damageItem)
        world.damageItem(target, arrowItem_, std::min(rollWeaponDamage(bowType_), 255));
    Item* after = held.get();
    // Only the same item, still alive with its type and appearance unchanged, can take the arrow.
    if (Item::isLive(after) && after->type() == type && after->appearance() == appearance) {
        if (Item* arrow = arrowItem_.get())
            arrow->setFlagWord(arrow->flags() & ~Solid);
        if (world.stick)
            world.stick(arrowItem_, hitElement_, hitNode_, direction * (arrowRadius() / 3.0f));
    }
    arrowItem_.destroy();
}

// Does not end the process; run does that after hit returns.
void ArrowProjectile::lie(const Vector3& reached, const Vector3& direction)
{
    Item* arrow = arrowItem_.get();
    if (!arrow)
        return;
    arrow->setFlagWord(arrow->flags() & ~Solid);
    // Pushed a third of the arrow's radius along the flight: a radius of 30 moves it 10 units past
    // the contact point.
    const Vector3 at = reached + direction * (arrowRadius() / 3.0f);
    arrowItem_.place(WorldPoint(at), orientationFor(direction), false);
    if (const ArrowWorld& world = ArrowWorld::get(); world.fadeOut)
        world.fadeOut(arrowItem_);
}

int ArrowProjectile::save(std::FILE* file)
{
    // The order has to match load field by field. The first failed write skips the rest and makes
    // the result 0.
    const bool ok = ItemProcess::save(file) == 1 && writeInt(file, SaveVersion) && writeShort(file, shooterIndex_) &&
                    writeWord(file, arrowItem_.save()) && writeVector(file, targetPoint_) &&
                    writeInt(file, reserved_) && writeFloat(file, speedFactor_) && writeInt(file, arrowKind_) &&
                    writeShort(file, bowType_) && writeVector(file, position_);
    return ok ? 1 : 0;
}

int ArrowProjectile::load(std::FILE* file)
{
    // The fields are read into locals and checked before any member of this class changes, so a
    // refused record leaves them as they were.
    std::int32_t version = 0;
    std::int16_t shooter = 0;
    std::uint32_t arrow = 0;
    Vector3 target;
    std::int32_t reserved = 0;
    float speed = 0.0f;
    std::int32_t kind = 0;
    if (ItemProcess::load(file) != 1 || !readInt(file, version) || (version != 1 && version != SaveVersion) ||
        !readShort(file, shooter) || !readWord(file, arrow) || !readVector(file, target) ||
        !readInt(file, reserved) || !readFloat(file, speed) || !readInt(file, kind))
        return 0;
    std::int16_t bow = -1;
    Vector3 position;
    // Version 1 has neither bow nor position: the bow stays -1 and run takes the position from the
    // arrow item.
    const bool positioned = version >= 2;
    if (positioned && (!readShort(file, bow) || !readVector(file, position)))
        return 0;
    // A point that is no number would be placed in the world: refused.
    if (!isFinite(target) || !std::isfinite(speed) || (positioned && !isFinite(position)))
        return 0;
    shooterIndex_ = shooter;
    arrowItem_.load(arrow);
    targetPoint_ = target;
    reserved_ = reserved;
    speedFactor_ = speed;
    arrowKind_ = kind;
    bowType_ = bow;
    position_ = position;
    // An old record flies on from where its arrow is shown.
    positionPending_ = !positioned;
    return 1;
}

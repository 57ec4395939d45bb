// Following the ground and water: probes, the acceptance of a target, the travel type a move
// leads to, placement of the controller and its model, orientation and teleporting.

#include "motion/supports/MovingSupport.h"
#include "motion/movement/QOMovementCon.h"

#include "motion/movement/MovementBody.h"
#include "motion/animation/QOAnimCon.h"

#include <algorithm>
#include <cmath>

namespace qomovementconground {

constexpr float Pi = 3.14159265358979f;

bool tinyHeight(float h)
{
    return h != 0.0f && std::fabs(h) <= 0.0001f;
}

} // namespace qomovementconground

// Outside the fast area just the water level is set, to 0; the other fields keep their defaults,
// and callers must test the height before using it.
void QOMovementCon::probeGround(GroundRecord& record, const Vector3& point)
{
    record = GroundRecord();
    if (!body_ || !body_->inFastArea()) {
        record.water = 0.0f;
        return;
    }
    if (body_->isSolid()) {
        // The controller stands at the point for the query: a contact test the floor query asks
        // of the combat system measures the character from there.
        const Vector3 kept = cylinderPos_;
        cylinderPos_ = point;
        std::uint32_t flags = 0;
        record.height = body_->findFloor(point, record.slope, record.normal, flags);
        cylinderPos_ = kept;
        record.onNpc = (flags & MovementBody::FloorIsNpc) ? 1 : 0;
        ++probeCount_;
    } else {
        record.height = cylinderPos_.z;
    }
    record.water = body_->waterHeight(point.x, point.y);
    record.surfaceKind = body_->surfaceKind(point.x, point.y);
}

bool QOMovementCon::canMoveTo(const Vector3& from, const Vector3& to, GroundRecord& record)
{
    Vector3 candidate = to;
    return canStandAt(from, candidate, record);
}

// Tests a step without taking it. The record is written on success alone, so a refused candidate
// leaves the caller's record as it was. Drops are not refused on foot; classifyMove deals with
// them.
bool QOMovementCon::canStandAt(const Vector3& from, Vector3& candidate, GroundRecord& record)
{
    Vector3 target = body_ ? body_->wrap(candidate) : candidate;
    GroundRecord probe;
    probeGround(probe, target);
    float h = probe.height;
    collisionLog("    Checking %7.1f,%7.1f,%7.1f: z=%7.1f, slope=%7.1f\n", target.x, target.y, target.z, h, probe.slope);
    if (qomovementconground::tinyHeight(h) || !isValidHeight(h))
        return false;
    // From ordinary ground a step onto a character is refused. A body already on a character, or
    // without a valid ground height, may take it.
    if (probe.onNpc && isValidHeight(ground_.height) && ground_.onNpc == 0)
        return false;
    // The height at which a swimmer floats: water at 100 with a scaled depth of 30 gives 70.
    float swimLevel = probe.water - scaled(swimDepth_);
    bool flying = travelType_ == FLY;
    if (!flying && hasAbility(AvoidWater) && h < probe.water)
        return false;
    if (!flying && hasAbility(AvoidLand) && h > swimLevel)
        return false;
    bool afloat = travelType_ == SWIM || travelType_ == TREADWATER;
    // A body that is not solid reads its own height as the ground: nothing lies above it then.
    const bool floorRead = body_ && body_->isSolid();
    if ((flying || afloat) && floorRead && h > target.z) {
        if (groundAboveCandidate(target, h))
            candidate.z = target.z;
        else if (travelType_ != TREADWATER)
            return false;
    }
    if ((flying || afloat) && h < swimLevel) {
        if (hasAbility(AvoidWater) && probe.water - swimLevel > scaled(swimDepth_))
            return false;
    } else if (flying || afloat) {
        // Over land a flyer flies on and a swimmer reaches the shore (the avoidLand rule above keeps
        // the swimmers that must stay in the water there).
    } else {
        // Rises alone are limited. With a scaled step of 40, going from 100 to 141 is refused and
        // going from 100 to 60 passes.
        float rise = h - from.z;
        if (rise > scaled(maxStep_))
            return false;
        // The slope is a tangent, so 1 means 45 degrees. Steep ground stops an ascent but not a
        // descent, and a stuck body may climb it to get free.
        if (rise > 0.0f && std::atan(probe.slope) > slideAngle_ && !hasState(Stuck))
            return false;
    }
    record = probe;
    return true;
}

// Returns true when the move must break off into a slide or a fall, with the details in interrupt.
// False means that to.z and travelType hold the outcome, or that no ground was found. Some paths
// leave travelType untouched, so the caller must set it to the current type first.
bool QOMovementCon::classifyMove(const Vector3& from, Vector3& to, GroundRecord& record, InterruptRecord& interrupt,
                                 std::int16_t& travelType)
{
    if (!isValidHeight(record.height))
        probeGround(record, to);
    if (!isValidHeight(record.height))
        return false;
    float swimLevel = record.water - scaled(swimDepth_);
    bool deep = swimLevel > record.height;
    bool canTread = hasAbility(TreadWater), canSwim = hasAbility(Swim);
    bool slideOk = std::atan(record.slope) <= slideAngle_;
    // The position is copied as it stands, so to.z has to be settled before this is called.
    auto fill = [&](std::int16_t type) {
        interrupt.travelType = type;
        interrupt.position = to;
        interrupt.ground = record;
        return true;
    };
    switch (travelType_) {
    case TREADWATER:
        if (deep) {
            to.z = std::min(to.z, swimLevel);
            // With a scaled depth of 30 and water at 0, treading turns into swimming below -130.
            if (record.water - to.z > 100.0f + scaled(swimDepth_) && canSwim)
                travelType = SWIM;
        } else {
            to.z = record.height;
            travelType = walkOrRun();
        }
        return false;
    case SWIM:
        if (deep) {
            if (to.z > swimLevel) {
                to.z = swimLevel;
                if (canTread)
                    travelType = TREADWATER;
            }
        } else {
            to.z = record.height;
            travelType = walkOrRun();
        }
        return false;
    case FLY:
    case JUMP:
        return false;
    case FALL:
        // Deep water ends a fall at the floating height for a body that can stay afloat; others go
        // down to the bottom.
        if (deep && (canTread || canSwim)) {
            to.z = swimLevel;
            travelType = canTread ? TREADWATER : SWIM;
            return false;
        }
        to.z = record.height;
        if (slideOk) {
            travelType = walkOrRun();
            return false;
        }
        return fill(SLIDE);
    case LADDER:
        travelType = walkOrRun();
        return false;
    default:
        break;
    }
    // A slide tolerates five times the usual drop before it becomes a fall: 200 where walking
    // allows 40.
    float drop = scaled(maxDrop_) * (travelType_ == SLIDE ? 5.0f : 1.0f);
    if (from.z - record.height > drop) {
        // The bottom is too far down, but the water surface may be near. From 100, with a floating
        // height of 70 and a drop of 40, the 30 down is accepted and the body enters the water
        // instead of falling.
        if (deep && from.z - swimLevel <= drop && (canTread || canSwim)) {
            to.z = swimLevel;
            travelType = canTread ? TREADWATER : SWIM;
            return false;
        }
        if (hasAbility(FallWalk))
            to.z -= scaled(maxDrop_) * 0.5f;
        return fill(FALL);
    }
    if (!deep || !(canTread || canSwim)) {
        to.z = record.height;
        if (slideOk) {
            travelType = walkOrRun();
            return false;
        }
        return fill(SLIDE);
    }
    // When the floating height is more than a step above, a body that can swim starts under water
    // at the height it has, rather than being lifted to the surface.
    if (swimLevel - from.z <= scaled(maxStep_) || !canSwim) {
        to.z = swimLevel;
        travelType = canTread ? TREADWATER : SWIM;
    } else {
        travelType = SWIM;
    }
    return false;
}

void QOMovementCon::applyGround(const Vector3& point, const GroundRecord* record)
{
    // Cleared before the test for a record, so no water flag outlives the ground it came from.
    state_ &= ~(DeepWater | WaterKind1 | WaterKind2);
    if (record) {
        ground_ = *record;
        if (isValidHeight(ground_.height)) {
            if (ground_.water - ground_.height > deepWater_)
                state_ |= DeepWater;
            if (ground_.height < ground_.water && ground_.surfaceKind == 2)
                state_ |= WaterKind2;
            if (ground_.height < ground_.water && ground_.surfaceKind == 1)
                state_ |= WaterKind1;
            // Where the shadow lies at the step's end: placeModel carries it there from where it
            // lay at the last one as the step is covered.
            shadowPos_ = Vector3(point.x, point.y, ground_.height);
        }
    } else {
        ground_.height = -1.0f;
    }
    setPosition(point, true, true);
    state_ |= Moving;
    if (targetYaw_ != yaw_)
        state_ |= Turning;
}

// Runs classifyMove on the spot the body already occupies. The result is an interrupt, a change of
// travel type, a short fixup move, or a new placement through cacheIn when the ground is a step or
// more above.
void QOMovementCon::checkGround()
{
    if (!body_)
        return;
    Vector3 to = cylinderPos_;
    GroundRecord record;
    InterruptRecord interrupt;
    std::int16_t type = travelType_;
    bool interrupted = classifyMove(cylinderPos_, to, record, interrupt, type);
    if (record.height == MovementBody::NoFloor)
        return;
    // A floor on a character while the body stands on none is a combatant's reach touching it (its
    // own top): no ground to settle on, as no step onto it is taken.
    if (record.onNpc && isValidHeight(ground_.height) && ground_.onNpc == 0)
        return;
    if (isValidHeight(record.height)) {
        ground_ = record;
        if (!hasAbility(NoShadow) && record.height - cylinderPos_.z < scaled(maxStep_)) {
            shadowPos_ = shadowPrevPos_ = Vector3(cylinderPos_.x, cylinderPos_.y, record.height);
            shadowOrient_ = shadowPrevOrient_ = orientationFromNormal(record.normal);
        }
    }
    if (interrupted && !(record.height - cylinderPos_.z >= scaled(maxStep_))) {
        interrupt_ = interrupt;
        state_ |= Interrupt;
        return;
    }
    // Differences up to 0.05 count as already in place, which keeps tiny errors from starting a
    // fixup each time.
    if ((to - cylinderPos_).length() <= 0.05f) {
        if (type != travelType_)
            setTravelType(type, true);
        return;
    }
    if (to.z < cylinderPos_.z || to.z - cylinderPos_.z < scaled(maxStep_)) {
        movement_ = FIXUP;
        selectAnimation(-1);
        applyGround(to, &record);
        returnTravelType_ = type;
        return;
    }
    // Inside something more than a step high: cached in again, at home when that is near.
    Vector3 home;
    // The search starts at home only for a nonzero baseType_ whose home is less than 1000 away;
    // otherwise it starts where the body is.
    const bool nearHome = baseType_ != 0 && body_->homePosition(home) && (home - cylinderPos_).length() < 1000.0f;
    cacheIn(nearHome ? home : cylinderPos_, targetYaw_, false);
}

// Silently keeps the old position when the body is outside the active cells or the height is
// invalid, so callers can't take the move for granted.
void QOMovementCon::setPosition(const Vector3& point, bool updateCollision, bool contacts)
{
    if (!body_ || !body_->inActiveCells())
        return;
    if (!isValidHeight(point.z))
        return;
    cylinderPos_ = body_->wrap(point);
    if (!hasAbility(NoCollis))
        body_->setCollisionPosition(cylinderPos_, updateCollision, contacts);
    if (hasState(OnSupport)) {
        const ItemHandle item = body_->handle();
        if (!support_)
            support_ = MovingSupport::findCarrying(item.get());
        if (support_)
            support_->riderMoved(item.get(), cylinderPos_);
    }
}

void QOMovementCon::placeModel(const Vector3& point)
{
    if (!body_ || !body_->inFastArea())
        return;
    Vector3 offset;
    if (QOAnimCon* anim = body_->animController()) {
        offset = bodyTurned(anim->getRootMotion() * scale_);
        // An offset beyond 1000 on at least one axis is dropped as unusable, so the model can't be
        // flung far from its cylinder.
        if (std::fabs(offset.x) > 1000.0f || std::fabs(offset.y) > 1000.0f || std::fabs(offset.z) > 1000.0f)
            offset = Vector3();
    }
    Vector3 position = point + offset;
    if (hasState(Slaved) && hasState(SlaveRate)) {
        // Just the length of the animation's horizontal travel counts here; it is laid along the
        // slave line. Root motion of 50 at a rate of 1.2 puts the model 60 from slaveStart_, with
        // the height following slaveSlope_.
        const float along = Vector3(offset.x, offset.y, 0.0f).length() * slaveRate_;
        position = slaveStart_ + slaveDirection_ * along;
        position.z = slaveStart_.z + slaveSlope_ * along;
        if (travelType_ == JUMP) {
            // Over the jump the cylinder and model ride 25 above the higher of its two ends.
            const float lifted = std::max(slaveStart_.z, slaveTargetHeight_) + 25.0f;
            position.z = lifted;
            body_->setCollisionPosition(Vector3(cylinderPos_.x, cylinderPos_.y, lifted), true, false);
        }
    } else if (hasState(Slaved)) {
        if (hasAbility(PlayerCon))
            offset.x = 0.0f;
        position = body_->wrap(point) + offset;
    }
    Vector3 extra;
    if (getModelOffset(extra))
        position += extra;
    body_->moveModel(position);
    if (shadow_.getIndex() != 0 && isValidHeight(ground_.height) && movement_ != CLIMB) {
        // The fraction of the step covered carries the shadow from its previous to its current height.
        const float total = (shadowPos_ - shadowPrevPos_).lengthXY();
        const float f =
            total > 0.0f ? std::clamp((position - shadowPrevPos_).lengthXY() / total, 0.0f, 1.0f) : 1.0f;
        float h = hasState(OnSupport) ? ground_.height : shadowPrevPos_.z + (shadowPos_.z - shadowPrevPos_.z) * f;
        // Lowered on a slope: a tangent of 1 with a radius of 20 takes off about 14.1. The final 1
        // lifts the shadow slightly.
        h = h - std::sin(std::atan(ground_.slope)) * radiusScaled_ + 1.0f;
        // Grows by one for every two units of the model's height above the shadow and stops at
        // 255.
        shadowStrength_ =
            std::min(static_cast<int>(std::lround(shadowValue_ + 64 + (position.z - h) * 0.5f)), 255);
        body_->placeShadow(shadow_, Vector3(position.x, position.y, h), shadowStrength_);
    }
}

void QOMovementCon::showShadow()
{
    abilities_ &= ~NoShadow;
    if (shadow_.getIndex() != 0 || !body_)
        return;
    shadow_ = body_->createShadow(cylinderPos_, shadowScale_);
    shadowStrength_ = 64;
    shadowPos_ = shadowPrevPos_ = cylinderPos_;
    shadowOrient_ = shadowPrevOrient_ = Quaternion::identity;
}

void QOMovementCon::hideShadow()
{
    abilities_ |= NoShadow;
    if (body_ && shadow_.getIndex() != 0)
        body_->destroyShadow(shadow_);
    // Dropped even without a body, so that showShadow can create a new one later.
    shadow_ = ItemHandle();
}

void QOMovementCon::applyOrientation(float dt)
{
    if (!body_)
        return;
    const Quaternion turn = Quaternion::fromAxisAngle(Vector3(0, 0, 1), yaw_ + qomovementconground::Pi);
    if (hasAbility(GroundAligned) && isValidHeight(ground_.height)) {
        Quaternion target = Quaternion::product(orientationFromNormal(ground_.normal), turn);
        // The turn towards the ground's slope is spread out: a dt of 0.1 covers half of what
        // remains, and 0.2 or more covers all of it.
        float f = 5.0f * dt;
        orientation_ = f >= 1.0f ? target : Quaternion::slerp(orientation_, target, f);
    } else {
        orientation_ = Quaternion::product(
            Quaternion::product(turn, Quaternion::fromAxisAngle(Vector3(1, 0, 0), -pitch_)),
            Quaternion::fromAxisAngle(Vector3(0, 1, 0), roll_));
    }
    body_->setOrientation(orientation_);
}

// Tries one place. Bodies without collision are placed unchecked; others must pass the drop,
// slope, height and character tests before ground_ and the positions change, so a failed test
// leaves the body where it was. The tolerance widens the height limits, not the slope limit.
bool QOMovementCon::teleport(const Vector3& point, float yaw, float tolerance, bool keepHeight)
{
    if (!body_)
        return false;
    Vector3 target = body_->wrap(point);
    collisionLog("  Teleporting to %7.1f %7.1f %7.1f\n", target.x, target.y, target.z);
    if (!body_->isSolid()) {
        abilities_ |= NoCollis;
        meshPos_ = lastPos_ = cylinderPos_ = target;
        placeModel(target);
        setYaw(yaw);
        collisionLog("  Success (nonsolid)\n");
        return true;
    }
    if (hasAbility(NoCollis)) {
        meshPos_ = lastPos_ = target;
        placeModel(target);
        setPosition(target, true, false);
        setYaw(yaw);
        collisionLog("  Success (noCollision)\n");
        return true;
    }
    Vector3 old = cylinderPos_;
    GroundRecord record;
    probeGround(record, target);
    // FallWalk bodies may be put high in the air or on a steep slope. For others, a scaled drop of
    // 40 and a tolerance of 90 allow up to 130 above the ground.
    if (!hasAbility(FallWalk)) {
        if (isValidHeight(record.height) && target.z - record.height > scaled(maxDrop_) + tolerance) {
            setPosition(old, true, false);
            collisionLog("  Failed (fall)\n");
            return false;
        }
        if (std::atan(record.slope) > slideAngle_) {
            setPosition(old, true, false);
            collisionLog("  Failed (slide)\n");
            return false;
        }
    }
    if (record.height - target.z > tolerance) {
        collisionLog("  Failed (too high)\n");
        return false;
    }
    if (!isValidHeight(record.height)) {
        collisionLog("  Failed (isBadHeight)\n");
        return false;
    }
    if (record.onNpc) {
        collisionLog("  Failed (isOnNpc)\n");
        return false;
    }
    if (!keepHeight) {
        // A swimmer keeps the point's height: it may be placed anywhere in the water.
        if (record.water > record.height + scaled(swimDepth_) + scaled(maxStep_) && hasAbility(Swim))
            setTravelType(SWIM, true);
        else if (onFoot() &&
                   (target.z < record.height || target.z - record.height < scaled(maxDrop_) + tolerance)) {
            target.z = record.height;
        }
    }
    ground_ = record;
    meshPos_ = lastPos_ = target;
    placeModel(target);
    setPosition(target, !keepHeight, !keepHeight);
    setYaw(yaw);
    collisionLog("  Success\n");
    return true;
}

// Tries the point itself first, then square rings around it at one to five radii. True is also
// returned, without placing anything, for a body that is never cached in.
bool QOMovementCon::cacheIn(const Vector3& point, float yaw, bool keepHeight)
{
    if (!body_)
        return false;
    if (body_->neverCachedIn())
        return true;
    Vector3 p = body_->wrap(point);
    collisionLog("Caching in at %7.1f %7.1f %7.1f\n", p.x, p.y, p.z);
    float t = scaled(maxStep_);
    if (teleport(p, yaw, t + 50.0f, keepHeight))
        return true;
    float r = radiusScaled_ > 0.0f ? radiusScaled_ : 1.0f;
    for (int k = 1; k <= 5; ++k) {
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = -k; i <= k; ++i) {
                // Pass 0 walks the two sides at constant y and pass 1 those at constant x. Ring 1
                // makes up to 12 tries, its corners coming up in both passes. The tolerance grows
                // with the ring.
                for (int side : {-k, k}) {
                    Vector3 q = pass == 0 ? Vector3(p.x + i * r, p.y + side * r, p.z)
                                          : Vector3(p.x + side * r, p.y + i * r, p.z);
                    if (body_->hasCellAt(q.x, q.y) && teleport(q, yaw, k * t, keepHeight))
                        return true;
                }
            }
        }
    }
    // When all tries fail, just the model is moved; cylinderPos_ and ground_ don't follow it, and
    // the result is still false.
    if (body_->hasCellAt(p.x, p.y))
        body_->moveModel(p);
    return false;
}

// Moves a swimmer up or down by a fifth of swimSpeed_: 100 raises it by 20 and a negative speed
// sinks it.
void QOMovementCon::swimRise()
{
    Vector3 to(cylinderPos_.x, cylinderPos_.y, cylinderPos_.z + swimSpeed_ * 0.2f);
    GroundRecord record;
    if (!canStandAt(cylinderPos_, to, record))
        return;
    InterruptRecord interrupt;
    std::int16_t type = travelType_;
    if (classifyMove(cylinderPos_, to, record, interrupt, type)) {
        interrupt_ = interrupt;
        state_ |= Interrupt;
        return;
    }
    if (to.z == cylinderPos_.z)
        return;
    movement_ = FIXUP;
    selectAnimation(-1);
    // Set after selectAnimation, whose updateSpeed would otherwise overwrite it with the speed of
    // the default stride.
    targetSpeed_ = std::fabs(swimSpeed_);
    applyGround(to, &record);
    returnTravelType_ = type;
}

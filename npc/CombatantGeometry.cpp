// The combatant's measures of the world around it: distances, bearings, facing, line of sight and
// the sphere and contact tests of its body cylinder.

#include "npc/Combatant.h"

#include <cmath>
#include <numbers>

#include "core/ScalarMath.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/physics/GlobalPhysics.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace combatantgeometry {

constexpr float twoPi = 2.0f * std::numbers::pi_v<float>;

// Null covers both a missing combat system and an NPC without a combatant, so the callers below
// need only one test.
Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

// to - from, the short way across the seam of a wrapping map.
Vector3 folded(const Vector3& to, const Vector3& from)
{
    const GameMap* map = currentGameMap();
    return map ? map->wrapDelta(to, from) : to - from;
}

// Heading 0 points along +y and grows toward -x: (0, 1) gives 0, (-1, 0) gives pi/2 and (1, 0)
// gives -pi/2. The result lies in -pi..pi and height plays no part.
float headingOf(const Vector3& d)
{
    return std::atan2(-d.x, d.y);
}

} // namespace combatantgeometry

// Answers noScore when the NPC has no combatant. With lessReach the result is the gap between the
// two reaches and goes negative when they overlap: 50 apart with reaches of 30 each gives -10.
float Combatant::distanceTo(int npc, bool lessReach, bool ignoreHeight) const
{
    const Combatant* other = combatantgeometry::combatantOf(npc);
    if (!other)
        return noScore;
    Vector3 d = other->position() - position();
    if (ignoreHeight)
        d.z = 0.0f;
    float distance = d.length();
    if (lessReach)
        distance -= reach() + other->reach();
    return distance;
}

float Combatant::distanceToPoint(const Vector3& point) const
{
    return combatantgeometry::folded(point, position()).length();
}

// An NPC without a combatant gives 0, which is also the bearing straight along +y, so a caller has
// to check that the other exists, as isFacing does.
float Combatant::bearingTo(int npc) const
{
    const Combatant* other = combatantgeometry::combatantOf(npc);
    return other ? combatantgeometry::headingOf(combatantgeometry::folded(other->position(), position())) : 0.0f;
}

float Combatant::bearingFrom(int npc) const
{
    const Combatant* other = combatantgeometry::combatantOf(npc);
    return other ? combatantgeometry::headingOf(combatantgeometry::folded(position(), other->position())) : 0.0f;
}

float Combatant::bearingToPoint(const Vector3& point) const
{
    return normalizeAngle(combatantgeometry::headingOf(combatantgeometry::folded(point, position())));
}

// The controller's yaw wins over the stored facing, which serves only a body without a controller.
float Combatant::yaw() const
{
    const QOMovementCon* c = controller();
    return c ? c->getYaw() : facing();
}

// The bearing is lifted into 0..2 pi and the difference folded once into -pi..pi, which is enough
// for a heading between -pi and 2 pi. Bearing -0.1 becomes 6.183; against heading 0.1 the
// difference 6.083 folds to -0.2, so a tolerance of 0.25 accepts it.
bool Combatant::headingWithin(float bearing, float heading, float tolerance)
{
    if (bearing < 0.0f)
        bearing += combatantgeometry::twoPi;
    float difference = bearing - heading;
    if (difference > std::numbers::pi_v<float>)
        difference -= combatantgeometry::twoPi;
    else if (difference < -std::numbers::pi_v<float>)
        difference += combatantgeometry::twoPi;
    return std::fabs(difference) <= tolerance;
}

bool Combatant::isFacing(int npc, float tolerance) const
{
    if (!combatantgeometry::combatantOf(npc))
        return false;
    return headingWithin(bearingTo(npc), yaw(), tolerance);
}

// The mirror of isFacing: the bearing runs from the other to this body and is held against the
// other's yaw.
bool Combatant::isFacedBy(int npc, float tolerance) const
{
    const Combatant* other = combatantgeometry::combatantOf(npc);
    if (!other)
        return false;
    return headingWithin(bearingFrom(npc), other->yaw(), tolerance);
}

// Does nothing unless both sides have a controller, since the point to face is the other's mesh
// position.
void Combatant::turnToward(int npc)
{
    const Combatant* other = combatantgeometry::combatantOf(npc);
    QOMovementCon* c = controller();
    const QOMovementCon* o = other ? other->controller() : nullptr;
    if (c && o)
        c->facePoint(o->getMeshPositionRef(), -1);
}

// An untargetable NPC is never seen, and a body that is not solid sees every other one without a
// sweep. Otherwise this body's own collision object is swept toward the other, and the first thing
// touched must be that NPC's body.
bool Combatant::canSee(int npc) const
{
    const Combatant* other = combatantgeometry::combatantOf(npc);
    if (!other || (other->record().flags & NPCFlag::Untargetable))
        return false;
    Item* own = bodyItem();
    if (!own || !(own->flags() & Item::flagSolid))
        return true;
    CollisionObject* body = CollisionObject::ofShownItem(own);
    if (!body)
        return false;
    // position() is the foot of the body, so both ends are raised by half a body height and the
    // sweep runs from middle to middle instead of along the ground.
    Vector3 from = position(), to = other->position();
    from.z += bodyHeight() * 0.5f;
    to.z += other->bodyHeight() * 0.5f;
    Vector3 stop;
    // A sweep that reaches the other's chest unobstructed touched nothing: the body is not there.
    if (body->sweep(stop, from, to, 0.0f, 0) == 1.0f)
        return false;
    const Item* touched = body->hitItem.get();
    return touched && touched->type() == npc;
}

// NPC bodies never block the path, nor do the items in ignore, a list that ends with a null
// pointer and may itself be null. Without physics every path counts as clear.
bool Combatant::isPathClear(const Vector3& a, const Vector3& b, const Item* const* ignore) const
{
    if (!globalPhysics)
        return true;
    const std::vector<CollisionObject*> hits = globalPhysics->collisionWorld().findObjectsOnSegment(a, b, true, false);
    for (const CollisionObject* hit : hits) {
        // A part of a larger object is judged by its root's item. A hit without an item can match
        // neither exception, so it blocks.
        const Item* item = hit->root ? hit->root->item : hit->item;
        if (item && item->type() < NPCRecord::tableSize)
            continue;
        bool ignored = false;
        for (const Item* const* i = ignore; item && i && *i; ++i)
            ignored = ignored || *i == item;
        if (!ignored)
            return false;
    }
    return true;
}

// The body's height span, widened by 32 units at both ends, must touch the sphere's. A body at z
// 100 and 60 high spans 68..192, so a sphere centred at 210 with radius 20 still counts, as its
// bottom is 190.
bool Combatant::verticallyNear(const Sphere& sphere) const
{
    const float z = position().z;
    return !(z - 32.0f > sphere.centre.z + sphere.radius || z + bodyHeight() + 32.0f < sphere.centre.z - sphere.radius);
}

bool Combatant::isInStrikeSphere(const Sphere& sphere) const
{
    const Item* item = bodyItem();
    const GameMap* map = currentGameMap();
    if (!item || (map && record().mapNumber != map->number) || !verticallyNear(sphere))
        return false;
    const Vector3 p = position();
    const float dx = sphere.centre.x - p.x, dy = sphere.centre.y - p.y;
    return dx * dx + dy * dy < reach() * reach() + sphere.radius;
}

// Passes the same gates as isInStrikeSphere (a body, the current map, the height span) but
// measures with the body's radius instead of its reach.
bool Combatant::isBodyInSphere(const Sphere& sphere) const
{
    const Item* item = bodyItem();
    const GameMap* map = currentGameMap();
    if (!item || (map && record().mapNumber != map->number) || !verticallyNear(sphere))
        return false;
    const Vector3 p = position();
    const float dx = sphere.centre.x - p.x, dy = sphere.centre.y - p.y;
    const float r = bodyRadius();
    return dx * dx + dy * dy < r * r + sphere.radius;
}

// Only this body has to be solid; the other's flag is not asked, so the answer can differ when the
// two are swapped. Each body's height is stretched by a quarter: one standing at 0 and 80 high
// meets another whose foot is at 100 or lower.
bool Combatant::isInContactWith(const Combatant& other) const
{
    const Item* own = bodyItem();
    if (!own || !(own->flags() & Item::flagSolid))
        return false;
    const Vector3 a = position(), b = other.position();
    if (b.z + 1.25f * other.bodyHeight() < a.z || b.z > a.z + 1.25f * bodyHeight())
        return false;
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy) <= reach() + other.reach();
}

namespace combatantgeometry {

Vector3 modelPosition(const Combatant& combatant)
{
    const QOMovementCon* c = combatant.controller();
    return c && c->body() ? c->getMeshPositionRef() : combatant.position();
}

} // namespace combatantgeometry

Vector3 Combatant::getTargetPosition()
{
    // decideAction must run first: target is read only once it has answered true.
    const Combatant* other = decideAction(true, true) ? combatantgeometry::combatantOf(target) : nullptr;
    return other ? combatantgeometry::modelPosition(*other) : Vector3();
}

bool Combatant::isTargetWithin(float distance)
{
    const Combatant* other = decideAction(true, true) ? combatantgeometry::combatantOf(target) : nullptr;
    return other && (combatantgeometry::modelPosition(*other) - combatantgeometry::modelPosition(*this)).length() <= distance;
}

// The way is flattened before it is scaled, so the offset (3, 4, 9) with length 10 gives (6, 8,
// 0). When one point lies straight above the other there is no direction, and +y stands in to
// avoid dividing by zero.
Vector3 Combatant::horizontalWay(const Vector3& from, const Vector3& to, float length)
{
    Vector3 way = combatantgeometry::folded(to, from);
    way.z = 0.0f;
    const float had = way.length();
    if (had <= 0.0f)
        return Vector3(0.0f, length, 0.0f);
    return way * (length / had);
}

// A positive angle turns the way headings grow: (0, 1) turned by pi/2 becomes (-1, 0).
Vector3 Combatant::turnedAboutVertical(const Vector3& v, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    return Vector3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// CombatSystem: requests to every combatant and the queries of the usecode and the physics.
#include "npc/CombatSystemQueries.h"

#include <algorithm>
#include <cmath>

#include "core/CrashBox.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "core/WorldPoint.h"
#include "motion/collision/CollisionObject.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

// Passes orders to the active combatants and answers questions about them. The orders and the
// contact query walk the linked list from activeHead through nextActive, while questions about one
// NPC start at getCombatant and take a null result as an ordinary case with its own answer.
// hasCandidates also changes state: it rebuilds that combatant's candidate list.
void requestCombatForAll(CombatSystem& combat)
{
    for (Combatant* c = combat.activeHead(); c; c = c->nextActive)
        combat.requestCombat(c->npcIndex, 0);
}

void withdrawAll(CombatSystem& combat)
{
    for (Combatant* c = combat.activeHead(); c; c = c->nextActive) {
        c->withdraw();
        if (c->withdrawing)
            logMessage("combat: NPC %d withdraws", c->npcIndex);
    }
}

void clearWithdrawAll(CombatSystem& combat)
{
    for (Combatant* c = combat.activeHead(); c; c = c->nextActive)
        c->withdrawing = 0;
}

bool hasCandidates(CombatSystem& combat, int npc)
{
    Combatant* c = combat.getCombatant(npc);
    if (!c)
        return false;
    // The radius -1 stands for the NPC's own sight range, and true asks for foes rather than
    // friends.
    c->scanForTargets(true, -1.0f);
    return c->candidates != nullptr;
}

namespace {

// The physics object of the combatant's body while the body is shown; null otherwise.
CollisionObject* bodyObject(const Combatant& combatant)
{
    return CollisionObject::ofShownItem(combatant.bodyItem());
}

} // namespace

bool contactTopHeight(const CombatSystem& combat, int npc, float& height)
{
    height = -1.0f;
    const Combatant* queried = combat.contactCheckEnabled != 0 ? combat.getCombatant(npc) : nullptr;
    if (!queried)
        return true;
    // This may be null while no body is shown; contacts still count then, and just the marking
    // below is skipped.
    CollisionObject* body = bodyObject(*queried);
    bool clear = true;
    for (const Combatant* other = combat.activeHead(); other; other = other->nextActive) {
        if (other == queried || !other->isInContactWith(*queried))
            continue;
        clear = false;
        height = std::max(height, queried->position().z + queried->bodyHeight());
        // The body's watched type names the partner its walk goes to: touching it ends the walk.
        const Item* partner = other->bodyItem();
        if (body && partner && partner->type() == body->watchedType)
            body->flags |= CollisionObject::FlagWatchedOverlap;
    }
    return clear;
}

Combatant* findCombatantAhead(const CombatSystem& combat, const Item* item, const Combatant* excluded, float step,
                              int count)
{
    if (!item)
        return nullptr;
    Sphere sphere{Vector3::fromPosition(item->getWorldPosition()), 1.0f};
    const float a = item->getOrientation().getRotationZ();
    // The sphere is tested before the count is checked, so count + 1 places are tried: step 10 and
    // count 2 test 0, 10 and 20 units ahead, and count 0 tests the start alone.
    for (int moved = 0;; ++moved) {
        if (Combatant* found = combat.findCombatantInSphere(sphere, excluded))
            return found;
        if (moved >= count)
            return nullptr;
        // Heading 0 points along +y, hence the sine for x and the cosine for y.
        sphere.centre.x += step * std::sin(a);
        sphere.centre.y += step * std::cos(a);
    }
}

bool isAvatarPlayerControlled(const CombatSystem& combat)
{
    const Combatant* avatar = combat.getCombatant(0);
    const QOMovementCon* c = avatar ? avatar->controller() : nullptr;
    return c && (c->abilities() & QOMovementCon::PlayerCon) != 0;
}

/*
 * Keeps the fighting state of one NPC and decides whom it fights. Damage fills the attackers and
 * opponents lists, which the friend test and the choice of a target read back. acquireTarget asks
 * the combat system for a fight; combatStep then runs the stun clock, rescans, weights the scores,
 * picks a target and attacks when ready. Record, body and controller are looked up by NPC index at
 * each use and may be missing. The candidate list is linked through the listed combatants
 * themselves, score included, so it holds only until another combatant scans.
 */
#include "npc/Combatant.h"

#include <algorithm>
#include <cmath>

#include "core/CrashBox.h"
#include "core/Quaternion.h"
#include "core/SaveStream.h"
#include "core/ScalarMath.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/ContinuousBloodSpurt.h"
#include "npc/NPCActivityManager.h"
#include "core/Random.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/StrikeKind.h"
#include "scene/Element.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/Type.h"
#include "world/GameMap.h"
#include "world/ItemProcessLookup.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "npc/NPCActivityManager.h"

#include <vector>

namespace combatant {

constexpr float Pi = 3.14159265358979f;
// A charm chain longer than this (a mutual or self charm) is no friend.
constexpr int MaxCharmDepth = 8;
// Compared with the creature type, not the item type: isFriendOf counts such a combatant as a
// friend before it looks at charms or past attacks.
constexpr int LightBearerType = 54;
constexpr float DefaultRadius = 16.0f;
constexpr float DefaultHeight = 64.0f;
constexpr int BloodSplats[] = {1322, 1324, 1325};
// The pathfinder's and the straight walk's item processes.
constexpr int PathWalkProcTypes[] = {1, 17};
// The fades of nodes on the body (a stuck arrow), ended with the combatant.
constexpr int FadeOutElementProcType = 165;
// Height a dead body's belongings fall from.
constexpr float DropHeight = 30000.0f;

// Null both without a combat system and without a combatant for the number, so callers need a
// single check.
Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

// The search type the allegiance compares: the type's base type.
int searchTypeOf(const Item* item)
{
    const Type* type = item ? Type::get(item->type()) : nullptr;
    return type ? type->baseType : -1;
}

bool writeBytes(std::FILE* stream, const void* data, std::size_t size)
{
    // The whole value goes out as one element, so a partial write gives 0 and counts as a failure.
    return SaveStream::write(data, size, 1, stream) == 1;
}

bool readBytes(std::FILE* stream, void* data, std::size_t size)
{
    return SaveStream::read(data, size, 1, stream) == 1;
}

// Writes the raw bytes of T, so the size of the argument's type is part of the save format.
// Changing a member's type shifts all that follows it, unless the call names the type, as
// put<std::int32_t> does.
template <typename T> bool put(std::FILE* stream, T value)
{
    return writeBytes(stream, &value, sizeof value);
}

template <typename T> bool get(std::FILE* stream, T& value)
{
    return readBytes(stream, &value, sizeof value);
}

// A list of NPC numbers: the count, then the numbers.
bool putList(std::FILE* stream, const IntArray& list)
{
    bool ok = put<std::int32_t>(stream, list.getCount());
    for (int i = 0; ok && i < list.getCount(); ++i)
        ok = put(stream, list[i]);
    return ok;
}

// Reads a list putList wrote; numbers outside the NPC table are dropped. False for a count no list
// can hold or a short read.
bool getList(std::FILE* stream, IntArray& list)
{
    std::int32_t count = 0;
    if (!get(stream, count) || count < 0 || count > NPCRecord::tableSize)
        return false;
    for (std::int32_t n = 0; n < count; ++n) {
        std::int32_t npc = 0;
        if (!get(stream, npc))
            return false;
        // The number has been read by now even when it is dropped, so the stream stays in step for
        // the next one.
        if (npc >= 0 && npc < NPCRecord::tableSize)
            list.add(npc);
    }
    return true;
}

} // namespace combatant

Combatant::Combatant(int npc) : npcIndex(npc)
{
    weaponVulnerability.fill(1.0f);
    // A body without a controller is logged, not refused: size and position then come from their
    // fallbacks.
    if (Item* body = bodyItem(); body && !controller())
        logNoMovesys(*body);
    // With the default radius of 16 this gives a reach of 24.
    reach_ = 1.5f * bodyRadius();
    anchor = WorldPoint(position());
    if (const NPCRecord* r = getNpcRecord(npc))
        getDamageResistances(r->creatureType, resistances);
}

Combatant::~Combatant()
{
    // This comes before the controller is looked up, because the destructor returns early when
    // there is none.
    if (const Item* body = bodyItem())
        killItemProcesses(body, combatant::FadeOutElementProcType);
    QOMovementCon* c = controller();
    if (!c)
        return;
    // The controller can outlive this object, so both callbacks set by armControllerCallbacks are
    // taken back here.
    c->clearDoneCallback();
    c->clearCollisionCallback();
    // No marker of the animation it started may reach it once it is gone.
    const Element* model = c->getModel();
    if (currentAnimation != -1 && model && model->animController) {
        const std::int32_t entries[4] = {13, 15, 14, 0};
        model->animController->clearCallbacks(currentAnimation, entries);
    }
}

void Combatant::armControllerCallbacks()
{
    if (QOMovementCon* c = controller()) {
        // The collision callback is handed the NPC number rather than a pointer to this object.
        c->setDoneCallback(moveDoneCallback, 0, 0);
        c->setCollisionCallback(moveCollisionCallback, npcIndex, 0);
    }
}

NPCRecord& Combatant::record() const
{
    // The clamp keeps the reference inside the table for a bad index, but it then names another
    // NPC's record: -1 gives record 0, the avatar's. Code that must tell a bad index apart has to
    // test it before.
    return npcTable[std::clamp(npcIndex, 0, NPCRecord::tableSize - 1)];
}

Item* Combatant::bodyItem() const
{
    return npcData ? npcData->liveItem(npcIndex) : nullptr;
}

QOMovementCon* Combatant::controller() const
{
    Item* item = bodyItem();
    return item ? QOMovementCon::controllerOf(ItemHandle(item)) : nullptr;
}

Vector3 Combatant::position() const
{
    // The sources are tried from the most to the least direct: the controller's body, the item in
    // the world, then the position kept in the record for an NPC with no live body.
    if (const QOMovementCon* c = controller(); c && c->body())
        return c->getPositionRef();
    if (const Item* item = bodyItem()) {
        const WorldPoint p = item->getWorldPosition();
        return Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    return Vector3(static_cast<float>(record().positionX), static_cast<float>(record().positionY),
                   static_cast<float>(record().positionZ));
}

float Combatant::facing() const
{
    const Item* item = bodyItem();
    return item ? normalizeAngle(item->getOrientation().getRotationZ()) : 0.0f;
}

float Combatant::bodyRadius() const
{
    if (const QOMovementCon* c = controller()) {
        float radius = 0.0f, height = 0.0f;
        c->getCylinder(radius, height);
        // A radius of 0 or less, also when there is no cylinder to report, falls through to the
        // default of 16.
        if (radius > 0.0f)
            return radius;
    }
    return combatant::DefaultRadius;
}

float Combatant::bodyHeight() const
{
    if (const QOMovementCon* c = controller()) {
        float radius = 0.0f, height = 0.0f;
        c->getCylinder(radius, height);
        // The upper bound turns away a height so large that it means no real limit; the default of
        // 64 is used for it.
        if (height > 0.0f && height < 1e30f)
            return height;
    }
    return combatant::DefaultHeight;
}

void Combatant::attack()
{
    struckThisSwing.clear();
}

void Combatant::stun(std::int32_t ms)
{
    // A stun during a stun is ignored, neither adding time nor starting afresh, so each override
    // begun below is matched by one endStun. The time given has to be positive, since tickStun
    // calls endStun only when a positive time runs out.
    if (stunTime > 0)
        return;
    stunTime = std::max(stunTime, 0) + ms;
    if (QOMovementCon* c = controller()) {
        c->resetCommands(false);
        c->beginAnimationOverride();
    }
}

void Combatant::endStun()
{
    stunTime = 0;
    // A dead body keeps its animation override, so ending the stun does not hand it back to
    // ordinary movement animation.
    if (record().flags & NPCFlag::Dead)
        return;
    if (QOMovementCon* c = controller())
        c->endAnimationOverride();
}

void Combatant::endPathWalks() const
{
    if (const Item* body = bodyItem())
        for (int kind : combatant::PathWalkProcTypes)
            killItemProcesses(body, kind);
}

void Combatant::logNoMovesys(const Item& body) const
{
    const NPCRecord& npc = record();
    const Type* type = Type::get(body.type());
    const WorldPoint at = body.getWorldPosition();
    logMessage("No movesys for:\ncreatureType: %d\ntype: %d\nsearchType: %d\nname: %s\nlocation (%d,%d,%d)\nin "
               "fastarea: %cfad: %p",
               npc.creatureType, body.type(), type ? type->baseType : -1, npc.name[0] ? npc.name : "not specified",
               at.x, at.y, at.z, (body.flags() & Item::flagShown) ? 'Y' : 'N',
               static_cast<const void*>(currentItemStore ? currentItemStore->getFastAreaEntry(&body) : nullptr));
}

bool Combatant::canBlock(int strikeKind, int hitDirection) const
{
    return isBlocking() && isStrikeBlockable(strikeKind) && hitDirection == 0;
}

// Unlike canBlock this leaves the kind of strike out of account: blocking and a hit from direction
// 0 are enough.
bool Combatant::canBlockAttack(int /*weaponClass*/, int /*attack*/, int hitDirection) const
{
    return isBlocking() && hitDirection == 0;
}

void Combatant::die()
{
    endPathWalks();
    record().flags |= NPCFlag::Dead;
    if (QOMovementCon* c = controller())
        c->hideShadow();
    Item* body = bodyItem();
    // The avatar, creature type 0 and an NPC without a body stop here, dead but with their
    // belongings untouched.
    if (npcIndex == 0 || creatureType == 0 || !body)
        return;
    // Every NPC but the avatar leaves what it carried: what it wore is destroyed, the rest falls
    // from high above the body, then its treasure.
    const Vector3 at = position();
    const Vector3 drop(at.x, at.y, combatant::DropHeight);
    body->setFlagWord(body->flags() | Item::flagSolid);
    body->setFlagWord(body->flags() & ~Item::flagSolid);
    NPCRecord& npc = record();
    // The worn items are noted and their slots emptied before anything is moved, so the record no
    // longer refers to items destroyed below and the loop can still tell them from the rest.
    std::vector<Item*> worn;
    for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot)
        if (Item* held = npc.getEquipped(slot)) {
            worn.push_back(held);
            npc.equipment[slot] = 0;
        }
    // Each pass takes the first content again, since moving an item out shortens the list. If an
    // item cannot be moved out the loop has to stop, or it would meet the same one forever.
    while (Item* inside = body->getFirstContent()) {
        // Flag 0x80 marks an item to be destroyed like the worn ones, even if no slot held it.
        const bool wornItem = std::find(worn.begin(), worn.end(), inside) != worn.end() || (inside->flags() & 0x80);
        Item* out = inside->moveOutOfContainer(WorldPoint(at));
        if (!out)
            break;
        if (wornItem)
            destroyItemInMap(out, 0);
        else if (itemFades.placeDropped)
            itemFades.placeDropped(out, drop);
    }
    if (itemFades.dropTreasure)
        itemFades.dropTreasure(body, drop);
}

void Combatant::noteAttacker(const Combatant* attacker)
{
    if (attacker && attacker->npcIndex == 0)
        attackedByAvatar = 1;
}

void Combatant::onDamaged(Combatant* attacker, int /*hitDirection*/, int amount, int /*value*/, int /*kind*/,
                          int bleed)
{
    endPathWalks();
    // This is worked out before the attacker is added, because isFriendOf answers false for nearly
    // anyone in attackers. A blow from a friend therefore leaves the lists and the target as they
    // are.
    const bool foe = attacker && !isFriendOf(attacker);
    if (foe)
        attackers.add(attacker->npcIndex);
    NPCRecord& npc = record();
    // Recovery starts only when none is running, so quick further hits do not lengthen it.
    // tickRecovery counts it down, and isInvulnerable holds meanwhile.
    if (!(npc.flags & NPCFlag::Invulnerable) && !(npc.stateFlags & NPCStateFlag::Recovering)) {
        npc.stateFlags |= NPCStateFlag::Recovering;
        recoveryTime = npc.recoveryTime;
    }
    if (amount > 0 && bleeds) {
        // A body that is not in the world has nothing to spray from: no spurt process is made.
        if (const int steps = randomInRange(3, 5); bodyItem())
            new ContinuousBloodSpurt(this, 1.0f, steps);
        // The 3 has to match the number of entries in BloodSplats, which it indexes from 0 to 2.
        if (randomInRange(0, 1) != 0 && leavesBloodPools && bleed)
            if (Item* splat = spawnScatteredItem(combatant::BloodSplats[randomBelow(3)], WorldPoint(position()), 0).get()) {
                splat->setScale(Vector3(deathSplatScale, deathSplatScale, deathSplatScale), true);
                splat->setFlagWord(splat->flags() | Item::flagSolid);
            }
    }
    // A born hostile NPC keeps no opponents, as decideAction lets it fight without a grudge. For
    // others this entry outlasts attackers, which combatStep empties after each choice of a
    // target.
    if (foe) {
        if (!(npc.flags & NPCFlag::BornHostile))
            opponents.add(attacker->npcIndex);
        target = attacker->npcIndex;
    }
}

bool Combatant::isFriendOf(const Combatant* other) const
{
    return isFriendOf(other, 0);
}

// The first rule that applies decides, so the order of the tests is the ranking: charm, then the
// avatar exemption, then past blows, then allegiance, then the defaults. The answer is one-sided:
// this body may count the other as a friend without the reverse being true.
bool Combatant::isFriendOf(const Combatant* other, int depth) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    if (other->creatureType == combatant::LightBearerType)
        return true;
    const NPCRecord& npc = record();
    if (npc.flags & NPCFlag::Charmed) {
        // A charmed body takes its charmer's side. Without a charmer number c becomes other
        // itself, so the body is a friend to everyone.
        const Combatant* c = charmer >= 0 ? combatant::combatantOf(charmer) : other;
        if (!c)
            return false;
        if (c == other)
            return true;
        // Two bodies that charm each other would recurse without end; asked about a third, they
        // pass the question back and forth until depth 8 and then answer false.
        if (c == this || depth >= combatant::MaxCharmDepth)
            return false;
        return c->isFriendOf(other, depth + 1);
    }
    // Standing before the attackers test, this keeps such an NPC friendly even after the avatar
    // has struck it.
    if (other->npcIndex == 0 && (npc.stateFlags & NPCStateFlag::AvatarNeverHostile))
        return true;
    // A blow outranks allegiance: a body of the same tag or type is a foe while it is in
    // attackers.
    if (attackers.contains(other->npcIndex))
        return false;
    const Item* mine = bodyItem();
    const Item* theirs = other->bodyItem();
    if (allegiance == Allegiance::Avatar && other->npcIndex == 0)
        return true;
    // The group number is cut to 16 bits to match the width of an item tag.
    if (allegiance == Allegiance::Group && theirs && theirs->tag() == static_cast<std::uint16_t>(group))
        return true;
    if (allegiance == Allegiance::Tag && mine && theirs && mine->tag() == theirs->tag())
        return true;
    if (allegiance == Allegiance::Type && mine && theirs && combatant::searchTypeOf(mine) == combatant::searchTypeOf(theirs))
        return true;
    // For a body with item flag 0x100 this block is final: others with that flag or of the four
    // listed base types are friends, the rest are foes, and the defaults below are not reached.
    if (mine && (mine->flags() & 0x100)) {
        if (!theirs)
            return false;
        const int search = combatant::searchTypeOf(theirs);
        return (theirs->flags() & 0x100) || search == 61 || search == 74 || search == 81 || search == 302;
    }
    if (npcIndex == 0 && (other->record().flags & NPCFlag::BornHostile))
        return false;
    // What no rule has settled ends here: the avatar is no friend, and another body is one only if
    // its item carries tag 0.
    if (other->npcIndex == 0)
        return false;
    return theirs && theirs->tag() == 0;
}

float Combatant::reach() const
{
    const QOMovementCon* c = controller();
    // The scale is applied at each call, so reach_ stays unscaled in memory and in the save: 24 at
    // scale 2 gives 48.
    return reach_ * (c ? c->getScale() : 1.0f);
}

bool Combatant::isPathing() const
{
    return record().moverCount != 0;
}

bool Combatant::controllerBusy() const
{
    const QOMovementCon* c = controller();
    return c && (c->state() & QOMovementCon::Executing);
}

void Combatant::resetAttacks(bool count)
{
    armControllerCallbacks();
    strikeLanded = 0;
    // True adds one attack to the running series, false starts it again: from 2 the count goes to
    // 3 or to 0.
    attackCount = count ? attackCount + 1 : 0;
}

bool Combatant::save(std::FILE* stream) const
{
    const NPCRecord& npc = record();
    (void)npc;
    // The order and width of these values are the record format, and load reads them back one for
    // one. The constants fill places that load reads and discards; leaving one out would shift
    // everything behind it. The chain stops at the first write that fails.
    bool ok = combatant::put<std::int32_t>(stream, saveVersion) && combatant::put(stream, npcIndex) && combatant::put(stream, stunTime) &&
              combatant::put(stream, fighting) && combatant::put<std::int32_t>(stream, attackedByAvatar) && combatant::put(stream, recoveryTime) &&
              combatant::put(stream, currentAnimation) && combatant::put(stream, attackIndex) && combatant::put(stream, reach_) && combatant::put(stream, engaged) &&
              combatant::put(stream, anchor.x) && combatant::put(stream, anchor.y) && combatant::put(stream, anchor.z) && combatant::put<std::int16_t>(stream, 0) &&
              combatant::put(stream, inActiveRange) && combatant::put<std::int32_t>(stream, 1000) && combatant::put<std::int32_t>(stream, 0) &&
              combatant::put(stream, arriveDistance) && combatant::put(stream, attackCount) && combatant::put(stream, maxAttacks) &&
              combatant::put(stream, strikeLanded) && combatant::put(stream, frozen) && combatant::put(stream, poisonAmount) && combatant::put(stream, poisonTimer);
    for (const TimedAttachment& slot : timedAttachments)
        ok = ok && combatant::put(stream, slot.id) && combatant::put(stream, slot.msLeft);
    ok = ok && combatant::put(stream, target) && combatant::put(stream, static_cast<std::uint8_t>(allegiance)) && combatant::put(stream, group) &&
         combatant::put(stream, static_cast<std::uint8_t>(savedAllegiance)) && combatant::put(stream, savedGroup) &&
         combatant::put<std::int32_t>(stream, -1) && combatant::put<std::int32_t>(stream, 0) && combatant::put(stream, useBeeLine) &&
         combatant::put<std::int32_t>(stream, 0) && combatant::put(stream, withdrawing) && combatant::put(stream, wanderPoint.x) &&
         combatant::put(stream, wanderPoint.y) && combatant::put(stream, wanderPoint.z) && combatant::put(stream, wanderStuckCount) &&
         combatant::put(stream, wanderTurnRun) && combatant::put(stream, charmer);
    // The lists stand at the very end, so load can read a record from before version 8 by simply
    // not looking for them.
    return ok && combatant::putList(stream, attackers) && combatant::putList(stream, opponents);
}

// Reads straight into the members and checks them afterwards, so after a false return the object
// may be partly overwritten and should not be used as it stands.
bool Combatant::load(std::FILE* stream)
{
    std::int32_t version = 0;
    // A record newer than this code has an unknown layout and is refused; older ones go on, with
    // differences handled by version further down.
    if (!combatant::get(stream, version) || version > saveVersion)
        return false;
    loadedVersion_ = version;
    std::int32_t index = 0, reserved = 0, struckByAvatar = 0;
    std::int16_t pad = 0;
    std::uint8_t allegianceByte = 0, savedAllegianceByte = 0;
    bool ok = combatant::get(stream, index) && combatant::get(stream, stunTime) && combatant::get(stream, fighting) && combatant::get(stream, struckByAvatar) &&
              combatant::get(stream, recoveryTime) && combatant::get(stream, currentAnimation) && combatant::get(stream, attackIndex) &&
              combatant::get(stream, reach_) && combatant::get(stream, engaged) && combatant::get(stream, anchor.x) && combatant::get(stream, anchor.y) &&
              combatant::get(stream, anchor.z) && combatant::get(stream, pad) && combatant::get(stream, inActiveRange) && combatant::get(stream, reserved) &&
              combatant::get(stream, reserved) && combatant::get(stream, arriveDistance) && combatant::get(stream, attackCount) &&
              combatant::get(stream, maxAttacks) && combatant::get(stream, strikeLanded) && combatant::get(stream, frozen) && combatant::get(stream, poisonAmount) &&
              combatant::get(stream, poisonTimer);
    for (TimedAttachment& slot : timedAttachments)
        ok = ok && combatant::get(stream, slot.id) && combatant::get(stream, slot.msLeft);
    ok = ok && combatant::get(stream, target) && combatant::get(stream, allegianceByte) && combatant::get(stream, group) &&
         combatant::get(stream, savedAllegianceByte) && combatant::get(stream, savedGroup) && combatant::get(stream, reserved) &&
         combatant::get(stream, reserved) && combatant::get(stream, useBeeLine) && combatant::get(stream, reserved) && combatant::get(stream, withdrawing) &&
         combatant::get(stream, wanderPoint.x) && combatant::get(stream, wanderPoint.y) && combatant::get(stream, wanderPoint.z) &&
         combatant::get(stream, wanderStuckCount) && combatant::get(stream, wanderTurnRun) && combatant::get(stream, charmer);
    // From version 8 on the fight memory follows: whom the body fights and who struck it. Without
    // it a loaded body that was provoked, not born hostile, had no foe left and stood down.
    attackers.clear();
    opponents.clear();
    if (!ok || (version >= 8 && !(combatant::getList(stream, attackers) && combatant::getList(stream, opponents))))
        return false;
    // Records before version 7 hold 0 in this slot: the body has not been struck by the avatar.
    attackedByAvatar = version >= 7 && struckByAvatar != 0 ? 1 : 0;
    // Names from the record that point outside the table are dropped, not followed.
    const auto npcNumber = [](std::int32_t n) { return n >= 0 && n < NPCRecord::tableSize; };
    // A mismatch is only logged: the object keeps its own npcIndex and takes over the rest of the
    // record.
    if (index != npcIndex)
        logMessage("combat: record of NPC %d read for NPC %d", index, npcIndex);
    if (!npcNumber(target))
        target = -1;
    if (!npcNumber(charmer))
        charmer = -1;
    // A byte above 3 names no allegiance, so it falls back to Type instead of becoming an enum
    // value no rule tests for.
    allegiance = allegianceByte <= 3 ? static_cast<Allegiance>(allegianceByte) : Allegiance::Type;
    savedAllegiance = savedAllegianceByte <= 3 ? static_cast<Allegiance>(savedAllegianceByte) : Allegiance::Type;
    // Group needs a usable number to compare with tags; without one the body falls back to Type.
    if (allegiance == Allegiance::Group && !npcNumber(group))
        allegiance = Allegiance::Type;
    if (savedAllegiance == Allegiance::Group && !npcNumber(savedGroup))
        savedAllegiance = Allegiance::Type;
    // An attachment id is the number a body model gives an attached subtree; one no model gives,
    // or one named twice, would detach something else when its time runs out: its slot is freed.
    const auto attachmentNumber = [](std::int32_t id) {
        // Seen as unsigned, negative ids can be tested against the upper range: -2147483647 is
        // 0x80000001 and passes, while -1 is 0xFFFFFFFF and fails.
        const auto n = static_cast<std::uint32_t>(id);
        return (n >= 1 && n <= 0x40000000u) || (n >= 0x80000001u && n <= 0xC0000000u);
    };
    for (std::size_t i = 0; i < timedAttachments.size(); ++i) {
        TimedAttachment& slot = timedAttachments[i];
        if (slot.id == 0)
            continue;
        // Only earlier slots are searched, so of two slots with id 5 the first stays and the
        // second is freed.
        const bool named = std::any_of(timedAttachments.begin(), timedAttachments.begin() + static_cast<std::ptrdiff_t>(i),
                                       [&](const TimedAttachment& other) { return other.id == slot.id; });
        if (!attachmentNumber(slot.id) || named) {
            logMessage("combat: NPC %d's timed attachment %d is no attachment; dropped", npcIndex, slot.id);
            slot = TimedAttachment{};
        }
    }
    return true;
}

// Resets wandering, scanning and the charmer, but leaves the target and the lists of attackers and
// opponents alone.
void Combatant::resetCombatState()
{
    wanderPoint = Vector3();
    wanderStuckCount = 0;
    wanderTurnRun = 0;
    scanThrottled = 1;
    // With no cooldown the first acquireTarget may test its sight at once; it then loads the
    // cooldown from scanReload, 5.
    scanCooldown = 0;
    scanReload = 5;
    charmer = -1;
}

void Combatant::engage(bool rally)
{
    if (!engaged) {
        // The mark is set before the allies are called, so a nested engage on this body would not
        // rally a second time.
        engaged = 1;
        if (rally && combatSystem)
            if (Combatant* other = combatant::combatantOf(target))
                combatSystem->rallyAllies(*this, *other);
    }
    // This is cleared at each call, also when the body was already engaged.
    attackedByAvatar = 0;
}

void Combatant::disengage()
{
    // A body that is not engaged keeps its target and lists; callers that need the lists emptied
    // regardless use clearTargets.
    if (!engaged)
        return;
    engaged = 0;
    attackers.clear();
    opponents.clear();
    NPCRecord& npc = record();
    // An NPC that was only provoked loses its hostility, so acquireTarget turns it down until it
    // is struck again. A born hostile one stays ready to look for foes.
    if (!(npc.flags & NPCFlag::BornHostile))
        npc.flags &= ~NPCFlag::Hostile;
    target = -1;
    NPCActivityManager::releaseCombatHold(npcIndex);
}

bool Combatant::isNearAnchor(float distance) const
{
    const Vector3 p = position();
    const float dx = p.x - anchor.x, dy = p.y - anchor.y, dz = p.z - anchor.z;
    // Height counts as well and the limit is included: offsets of 3, 4 and 12 make 13, which is
    // near for a distance of 13.
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= distance;
}

void Combatant::removeTarget(Combatant* candidate)
{
    // The walk holds the address of the link rather than the element, so the head needs no case of
    // its own. A candidate that is not in the list changes nothing.
    for (Combatant** link = &candidates; *link; link = &(*link)->nextCandidate) {
        if (*link == candidate) {
            *link = candidate->nextCandidate;
            // The removed combatant must keep no link into this list, since the same field serves
            // the next list it joins.
            candidate->nextCandidate = nullptr;
            return;
        }
    }
}

// True means the body may act this frame. While it is dead or a mover holds it, the answer is
// false and the stun clock stands still.
bool Combatant::tickStun(std::uint32_t frameStep)
{
    if ((record().flags & NPCFlag::Dead) || record().moverCount != 0)
        return false;
    if (stunTime < 1)
        return true;
    // The step is capped so that the cast cannot turn it negative and lengthen the stun. With 30
    // ms left and steps of 16 the time goes to 14, then -2, which ends the stun.
    stunTime -= static_cast<std::int32_t>(std::min<std::uint32_t>(frameStep, 0x7fffffff));
    if (stunTime < 1)
        endStun();
    // The frame in which the stun ends still counts as stunned; the body acts from the next call
    // on.
    return false;
}

bool Combatant::decideAction(bool rescan, bool makeHostile)
{
    NPCRecord& npc = record();
    // Held by a script, or in the fog: no fight.
    if ((npc.flags & NPCFlag::ScriptHeld) || (combatSystem && combatSystem->isFogged(npcIndex))) {
        fighting = 0;
        return false;
    }
    if (rescan) {
        if (!(npc.flags & NPCFlag::Hostile)) {
            // An NPC that is not hostile needs a grudge to fight; without attackers or opponents
            // it stops before the scan.
            if (attackers.getCount() == 0 && opponents.getCount() == 0) {
                fighting = 0;
                return false;
            }
            if (makeHostile)
                npc.flags |= NPCFlag::Hostile;
        }
        scanForTargets(true, -1.0f);
        if (!candidates) {
            fighting = 0;
            return false;
        }
        fighting = 1;
        // Scores start as distances and a lower one is preferred, so factors below 1 favour known
        // foes. An opponent at 400 scores 30 and goes before a stranger at 100; if it is also an
        // attacker and the present target, it scores 7.5.
        scaleTargetScores(0.5f, 0.075f, 0.5f);
    }
    // Each round either takes the best candidate or removes it, so the loop ends. Without a rescan
    // it works on the list and scores left by the last one.
    while (Combatant* c = nearestTarget()) {
        const NPCRecord& other = c->record();
        const bool passive = (other.stateFlags & NPCStateFlag::Passive) || (other.flags & NPCFlag::ScriptHeld);
        // Born hostile NPCs and the avatar may pick any foe; others only those who struck them or
        // are already in a fight with them.
        const bool unprovoked = !(npc.flags & NPCFlag::BornHostile) && npcIndex != 0 &&
                                !attackers.contains(c->npcIndex) && !opponents.contains(c->npcIndex);
        if (!passive && !unprovoked && acceptsTarget(c)) {
            if (target != c->npcIndex)
                logMessage("combat: NPC %d targets NPC %d", npcIndex, c->npcIndex);
            target = c->npcIndex;
            // The chosen body gets this one as an opponent, which lets an NPC that is not hostile
            // pass the grudge tests above and fight back before it is hit.
            c->opponents.add(npcIndex);
            return true;
        }
        removeTarget(c);
    }
    fighting = 0;
    return false;
}

Combatant* Combatant::nearestTarget() const
{
    Combatant* best = nullptr;
    // Despite its walk by score this follows distance only until scaleTargetScores has run. Scores
    // from noScore up are passed over, and on a tie the one found first stays.
    for (Combatant* c = candidates; c; c = c->nextCandidate)
        if (c->score < noScore && (!best || c->score < best->score))
            best = c;
    return best;
}

void Combatant::clearTargets()
{
    attackers.clear();
    opponents.clear();
}

void Combatant::withdraw()
{
    // The mark outlasts the disengage: acquireTarget refuses while it is set, even if the body is
    // struck.
    withdrawing = 1;
    disengage();
}

void Combatant::scanForTargets(bool foes, float radius)
{
    if (radius == -1.0f)
        radius = static_cast<float>(record().sightRange);
    // The old list is taken apart first, since its links sit in other combatants. The next one is
    // read before the link is cleared, or the walk would end at the first.
    for (Combatant* c = candidates; c;) {
        Combatant* next = c->nextCandidate;
        c->nextCandidate = nullptr;
        c = next;
    }
    candidates = nullptr;
    if (!combatSystem)
        return;
    for (Combatant* c = combatSystem->activeHead(); c; c = c->nextActive) {
        if (c == this || (c->record().flags & NPCFlag::Dead))
            continue;
        // One test serves both uses: with foes true a friend is skipped, with foes false a foe is.
        if (foes == isFriendOf(c))
            continue;
        if (c->npcIndex == 0 && CombatSystem::cameraOverride && CombatSystem::cameraOverride())
            continue;
        const float d = distanceTo(c->npcIndex, false, true);
        // An attacker is listed however far away it is, so a body can answer a blow from beyond
        // its sight. The distance becomes the score that the later steps compare.
        if (d <= radius || attackers.contains(c->npcIndex)) {
            c->score = d;
            c->nextCandidate = candidates;
            candidates = c;
        }
    }
}

// Multiplies the scores in place, so it should run once per scan. The factors add up for a
// combatant named in more than one way, and numbers without a combatant are skipped.
void Combatant::scaleTargetScores(float attackerFactor, float opponentFactor, float targetFactor)
{
    for (int i = 0; i < attackers.getCount(); ++i)
        if (Combatant* c = combatant::combatantOf(attackers[i]))
            c->score *= attackerFactor;
    for (int i = 0; i < opponents.getCount(); ++i)
        if (Combatant* c = combatant::combatantOf(opponents[i]))
            c->score *= opponentFactor;
    if (target >= 0)
        if (Combatant* c = combatant::combatantOf(target))
            c->score *= targetFactor;
}

void Combatant::tickTimers(std::uint32_t frameStep)
{
    for (TimedAttachment& slot : timedAttachments) {
        if (slot.id == 0)
            continue;
        // Comparing before subtracting keeps msLeft from passing below zero: 40 ms with steps of
        // 16 goes to 24, then 8, and the third step detaches.
        if (slot.msLeft <= frameStep) {
            record().detachBodyAttachment(static_cast<std::uint32_t>(slot.id));
            slot = TimedAttachment{};
        } else
            slot.msLeft -= frameStep;
    }
}

bool Combatant::acquireTarget()
{
    if (withdrawing || (combatSystem && combatSystem->isFogged(npcIndex)))
        return false;
    // A body that has been struck needs neither the Hostile flag nor sight of the attacker to ask
    // for combat.
    if (attackers.getCount() != 0) {
        if (combatSystem)
            combatSystem->requestCombat(npcIndex, 0);
        return true;
    }
    const NPCRecord& npc = record();
    if (!(npc.flags & NPCFlag::Hostile))
        return false;
    scanForTargets(true, -1.0f);
    if (!candidates)
        return false;
    const float range = static_cast<float>(npc.sightRange);
    // The percentage gives the range within which facing does not matter: sight 800 and 25 percent
    // make 200.
    const float nearRange = range * npc.nearSightPercent * 0.01f;
    for (Combatant* c = candidates; c; c = c->nextCandidate) {
        const NPCRecord& other = c->record();
        if ((other.stateFlags & NPCStateFlag::Passive) || (other.flags & NPCFlag::ScriptHeld))
            continue;
        // An avatar busy in an open container is let be.
        if (c->npcIndex == 0 && containerGumpOpen && containerGumpOpen())
            continue;
        if (scanThrottled) {
            // The throttle allows one sight test per cooldown. A running cooldown or a blocked
            // view ends the whole search for this call instead of moving on to the next candidate.
            if (scanCooldown > 0)
                return false;
            scanCooldown = scanReload;
            if (!canSee(c->npcIndex))
                return false;
        }
        // The scan also admits a distance equal to the sight range; here it has to be less.
        if (!(c->score < range))
            continue;
        // The view angle spans both sides, so half of it is compared: 120 degrees allow 60 either
        // way, about 1.047 radians. An angle of 0 means the body notices all round.
        const bool noticed = c->score < nearRange || npc.viewAngle == 0 ||
                             isFacing(c->npcIndex, npc.viewAngle * 0.5f * combatant::Pi / 180.0f);
        if (noticed) {
            if (combatSystem)
                combatSystem->requestCombat(npcIndex, 0);
            return true;
        }
    }
    return false;
}

bool Combatant::combatStep(std::uint32_t frameStep)
{
    if (!tickStun(frameStep))
        return false;
    // This is kept because decideAction overwrites target; -1 here means the fight has only just
    // begun.
    const std::int32_t previous = target;
    if (!decideAction(true, true)) {
        // Both calls are needed, as disengage leaves the lists alone when the body was not
        // engaged.
        clearTargets();
        disengage();
        return false;
    }
    if (previous == -1)
        onTargetAcquired();
    // The blows have done their work in this choice, so they weigh in one step only; a lasting
    // grudge is kept in opponents.
    attackers.clear();
    if (record().flags & NPCFlag::BornHostile)
        opponents.clear();
    if (readyToAttack()) {
        attack();
        return true;
    }
    return false;
}

bool Combatant::isInvulnerable() const
{
    const NPCRecord& npc = record();
    return (npc.flags & NPCFlag::Invulnerable) || (npc.stateFlags & NPCStateFlag::Recovering);
}

void Combatant::tickRecovery(std::uint32_t ms)
{
    NPCRecord& npc = record();
    if (!(npc.stateFlags & NPCStateFlag::Recovering))
        return;
    // The subtraction is done in 64 bits, so an unsigned step larger than the time left cannot
    // wrap round: 10 ms less 16 gives -6, which is raised to 0 and ends the recovery.
    recoveryTime = static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{recoveryTime} - ms));
    if (recoveryTime == 0)
        npc.stateFlags &= ~NPCStateFlag::Recovering;
}

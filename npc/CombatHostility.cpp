// CombatSystem: hostility, rallying, poison, mana drain, charm and freezing.
#include "npc/CombatSystem.h"

#include <algorithm>

#include "core/CrashBox.h"
#include "core/Process.h"
#include "core/Random.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/cameras/PoisonCamCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace combathostility {

// World milliseconds between two hit points taken by poison.
constexpr std::int32_t PoisonPeriod = 8000;
constexpr int UncharmableNpc = 160;
// This list and RallyByChance hold item types, while AlwaysAllies is compared with creature types,
// so a number means different things in the two kinds of list.
constexpr int NeverRally[] = {28, 37, 86, 87, 103, 106, 108, 183, 293, 297, 327, 328, 329};
constexpr int RallyByChance[] = {144, 145, 298, 304};
constexpr int AlwaysAllies[] = {35, 42, 57, 62};

template <std::size_t N> bool listed(const int (&list)[N], int value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// An NPC's item type is its index in the NPC table. Null, dead and other items give -1, which
// getCombatant turns into null, so callers can pass the result on unchecked.
int npcOf(const Item* item)
{
    return item && Item::isLive(item) && item->type() < NPCRecord::tableSize ? item->type() : -1;
}

} // namespace combathostility

// Makes a hostile to b in one direction: b gets no target here. Both need combatants, and that
// test comes before npcTable is indexed, since either index may be -1.
void CombatSystem::setEnemy(Item* a, Item* b)
{
    const int na = combathostility::npcOf(a), nb = combathostility::npcOf(b);
    Combatant* ca = getCombatant(na);
    if (!ca || !getCombatant(nb))
        return;
    if (na == 0 && (npcTable[nb].stateFlags & NPCStateFlag::AvatarNeverHostile))
        return;
    npcTable[na].flags |= NPCFlag::Hostile;
    if (ca->target != nb)
        logMessage("combat: NPC %d targets NPC %d", na, nb);
    ca->target = nb;
    ca->attackers.add(nb);
}

void CombatSystem::rallyAllies(Combatant& victim, Combatant& attacker)
{
    const Item* item = victim.bodyItem();
    if (!item)
        return;
    const int a = item->tag();
    const int c = item->type();
    const NPCRecord& npc = victim.record();
    const int k = npc.creatureType;
    // A born hostile NPC skips the three tests below and rallies whatever its type.
    const bool bornHostile = npc.flags & NPCFlag::BornHostile;
    if (!bornHostile) {
        if (combathostility::listed(combathostility::NeverRally, c))
            return;
        if (combathostility::listed(combathostility::RallyByChance, c) && randomInRange(0, 1) != 0)
            return;
        if (!(npc.stateFlags & NPCStateFlag::ManaDrainer))
            return;
    }
    // A sight range of 500 gives a radius of 2000; a sight range of 0 falls back to 4000.
    const float radius = npc.sightRange != 0 ? 4.0f * npc.sightRange : 4000.0f;
    victim.scanForTargets(false, radius);
    std::vector<Combatant*> allies;
    for (Combatant* s = victim.candidates; s; s = s->nextCandidate) {
        const Item* other = s->bodyItem();
        if (!other)
            continue;
        const int e = other->tag();
        const int f = other->type();
        const int g = s->record().creatureType;
        // An ally shares the victim's nonzero tag. When both tags are 0, the same item type or
        // creature type is enough. A tagged victim is therefore not joined by untagged NPCs of its
        // own type, unless AlwaysAllies lets them in.
        if ((!bornHostile && combathostility::listed(combathostility::AlwaysAllies, g)) || (a != 0 && e == a) || (a == 0 && e == 0 && (f == c || g == k)))
            allies.push_back(s);
    }
    for (Combatant* s : allies)
        setEnemy(s->bodyItem(), attacker.bodyItem());
}

void CombatSystem::poison(Combatant& combatant, int amount)
{
    if (amount <= 0)
        return;
    NPCRecord& npc = combatant.record();
    // Pending poison never exceeds the hit points left. With 10 hit points and 7 pending, a dose
    // of 5 adds only 3.
    const int room = npc.hitPoints - combatant.poisonAmount;
    if (room <= 0)
        return;
    npc.flags |= NPCFlag::Poisoned;
    // Tested before the dose is added, so the camera effect starts with the avatar's first dose
    // and not again while poison is pending.
    if (combatant.npcIndex == 0 && combatant.poisonAmount == 0)
        new PoisonCamCon;
    combatant.poisonAmount += std::min(room, amount);
    // A timer of 0 means no countdown is running. A further dose leaves a running countdown alone,
    // so repeated doses cannot put off the next hit.
    if (combatant.poisonTimer == 0)
        combatant.poisonTimer = combathostility::PoisonPeriod;
}

void CombatSystem::tickPoison(Combatant& combatant, std::uint32_t frameStep)
{
    NPCRecord& npc = combatant.record();
    // Other damage may have lowered the hit points since the dose was given.
    if (npc.hitPoints < combatant.poisonAmount)
        combatant.poisonAmount = npc.hitPoints;
    if (combatant.poisonAmount == 0 || (cameraOverride && cameraOverride()))
        return;
    // In 64 bits: a long frame cannot wrap the timer around.
    const std::int64_t timer = std::int64_t{combatant.poisonTimer} - frameStep;
    // The floor of one period limits the debt a long frame leaves, as one call takes one hit point
    // at most. From 3000, a step of 20000 is held at -8000, and the hit brings the timer back to
    // 0.
    combatant.poisonTimer = static_cast<std::int32_t>(std::max<std::int64_t>(timer, -combathostility::PoisonPeriod));
    if (combatant.poisonTimer < 1) {
        npc.receiveDamage(1, Vector3(), 0, DamageInfo::Unfelt, -1);
        --combatant.poisonAmount;
        // Adding the period instead of setting it carries the overshoot into the next wait: -16
        // becomes 7984.
        combatant.poisonTimer += combathostility::PoisonPeriod;
    }
    if (combatant.poisonAmount <= 0)
        curePoison(combatant);
}

// Clearing the timer as well lets the next dose start a full period.
void CombatSystem::curePoison(Combatant& combatant)
{
    combatant.record().flags &= ~NPCFlag::Poisoned;
    combatant.poisonAmount = 0;
    combatant.poisonTimer = 0;
}

void CombatSystem::drainMana(Combatant& combatant, int amount)
{
    if (amount > 0)
        combatant.record().mana = subtractClamped(combatant.record().mana, amount);
}

void CombatSystem::charm(Item* charmer, Item* charmed)
{
    const int n = combathostility::npcOf(charmed);
    const int by = combathostility::npcOf(charmer);
    Combatant* c = getCombatant(n);
    if (n == combathostility::UncharmableNpc || !c || by < 0)
        return;
    // The old side must be saved before it is overwritten. restoreAllegiance puts it back, and so
    // does destroyCombatant when the charmer's combatant goes.
    c->savedAllegiance = c->allegiance;
    c->savedGroup = c->group;
    c->allegiance = Allegiance::Group;
    c->group = static_cast<std::int16_t>(by);
    c->charmer = by;
    c->record().flags |= NPCFlag::Charmed;
}

// Fills the caller's array with the live bodies of a fresh scan and returns how many were written,
// at most capacity.
int CombatSystem::collectTargets(int npc, Item** out, int capacity)
{
    Combatant* c = getCombatant(npc);
    if (!c || !out)
        return 0;
    c->scanForTargets(true, -1.0f);
    int count = 0;
    for (Combatant* t = c->candidates; t && count < capacity; t = t->nextCandidate)
        if (Item* body = t->bodyItem(); Item::isLive(body))
            out[count++] = body;
    return count;
}

void CombatSystem::restoreAllegiance(Item* charmed)
{
    Combatant* c = getCombatant(combathostility::npcOf(charmed));
    if (!c)
        return;
    c->charmer = -1;
    // Must run before the saved values are put back, because group still names the charmer here.
    // The former charmer is set against the charmed NPC, not the other way round.
    if (c->allegiance == Allegiance::Group)
        if (Combatant* former = getCombatant(c->group))
            setEnemy(former->bodyItem(), charmed);
    c->allegiance = c->savedAllegiance;
    c->group = c->savedGroup;
    c->record().flags &= ~NPCFlag::Charmed;
}

// A frozen combatant still has its timers and poison ticked by update; it just takes no combat
// step. Thawing resumes both controllers whatever pauseControllers says.
void freezeCombatant(Combatant* combatant, bool freeze, bool pauseControllers)
{
    if (!combatant)
        return;
    QOMovementCon* controller = combatant->controller();
    Item* body = combatant->bodyItem();
    QOAnimCon* animation = body ? body->getAnimController() : nullptr;
    if (freeze) {
        combatant->frozen = 1;
        if (pauseControllers) {
            if (controller)
                controller->suspend();
            if (animation)
                animation->suspend();
        }
    } else {
        combatant->frozen = 0;
        if (controller)
            controller->resume();
        if (animation)
            animation->resume();
    }
}

void CombatSystem::beginFog()
{
    for (Combatant* c = activeHead_; c; c = c->nextActive) {
        // The check keeps each NPC in the list once if fog begins again before it ends.
        if (!isFogged(c->npcIndex))
            fogged_.push_back(c->npcIndex);
        c->clearTargets();
        c->target = -1;
    }
}

// Targets cleared by beginFog are not given back; combatants have to find new ones.
void CombatSystem::endFog()
{
    fogged_.clear();
}

bool CombatSystem::isFogged(int npc) const
{
    return std::find(fogged_.begin(), fogged_.end(), npc) != fogged_.end();
}

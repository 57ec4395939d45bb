/*
 * Runs a spell-casting flyer whose hit points are tied to an orb. The constructor adds the orb's
 * 30 points to the character record and the destructor takes them out again; in between, tendOrb
 * compares the hit points with lastHitPoints on each combat step, charges losses to the orb and
 * brings a destroyed one back. An attack only starts the casting clip: the clip's contact event
 * casts the spell and sets the cooldown, and its end event frees the animation. Saving and loading
 * share one versioned record, whose field order and sizes must agree in both.
 */
#include "creatures/flying/Slasher.h"

#include "core/TickCount.h"
#include "core/CrashBox.h"
#include "core/Random.h"
#include "core/SaveStream.h"
#include "creatures/flying/SlasherMovementController.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint16_t SlasherMana = 1000;
constexpr std::int32_t OrbHitPoints = 30;
constexpr int KnownSpellsLow = 114;
constexpr int KnownSpellsHigh = 115;
constexpr int SpellCount = 47;
// The orb's multipliers for the eleven damage types in table order.
constexpr std::array<float, DamageResistances::typeCount> OrbResistances = {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 1};

// Taking a 64-bit value lets callers add and subtract without wrapping in the 16-bit record: 65520
// + 30 becomes 65535, and anything negative becomes 0.
std::uint16_t clampHitPoints(std::int64_t value)
{
    return static_cast<std::uint16_t>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint16_t>::max()));
}

// Writes the raw bytes of T, so the argument's type fixes the field's size in the record. Changing
// a member's type changes the format, which is why save casts some values to a fixed width.
template <typename T> bool put(std::FILE* stream, const T& value)
{
    return SaveStream::write(&value, sizeof value, 1, stream) == 1;
}

template <typename T> bool get(std::FILE* stream, T& value)
{
    return SaveStream::read(&value, sizeof value, 1, stream) == 1;
}

// Milliseconds left before a deadline (0 once passed).
std::uint32_t remaining(std::uint32_t deadline, std::uint32_t now)
{
    return ticksLeft(now, deadline);
}

} // namespace

SlasherCombatant::SlasherCombatant(int npc) : StrafingFlyer(npc)
{
    flightOptions = 0;
    roamRadius = 2000.0f;
    perchType = -1;
    afterTakeOffIdle = 1049;
    hurtAnimation = 1051;
    stateTimeMin = 16000;
    stateTimeMax = 40000;
    headingTimeMin = 1500;
    headingTimeMax = 3000;
    startleState = Circle;
    flightState = Circle;
    reach_ = 1.5f * bodyRadius();
    takeSightRange();
    alertDistance = 0.8f * sightRange;
    engaged = 1;
    bleeds = 0;
    NPCRecord& self = record();
    // The orb's points go on both the maximum and the current value: 100 of 100 becomes 130 of
    // 130. The destructor relies on exactly this amount having been added.
    self.maxHitPoints = self.baseMaxHitPoints = clampHitPoints(std::int64_t{self.maxHitPoints} + OrbHitPoints);
    self.hitPoints = std::min(clampHitPoints(std::int64_t{self.hitPoints} + OrbHitPoints), self.maxHitPoints);
    self.maxMana = self.baseMaxMana = SlasherMana;
    self.mana = std::min(self.mana, SlasherMana);
    // Taken after the bonus, so the first tendOrb sees no loss.
    lastHitPoints = self.hitPoints;
    makeOrb();
    // Though virtual, this runs the version of this class when called from the constructor; an
    // override in a derived class is not reached.
    buildSpellLists();
}

SlasherCombatant::~SlasherCombatant()
{
    NPCRecord& self = record();
    // The maximum always gives back its 30 points, orb or not, but never falls below 1.
    const std::uint16_t maximum =
        self.maxHitPoints <= OrbHitPoints ? std::uint16_t{1} : static_cast<std::uint16_t>(self.maxHitPoints - OrbHitPoints);
    self.maxHitPoints = self.baseMaxHitPoints = maximum;
    // Current points lose the bonus only while the orb lives. Once it has been shot down, its 30
    // points were already spent on the damage it took, and taking them again would charge the
    // character twice.
    if (Item::isLive(orb.get())) {
        destroyOrb();
        self.hitPoints = self.hitPoints <= OrbHitPoints ? std::uint16_t{1}
                                                        : static_cast<std::uint16_t>(self.hitPoints - OrbHitPoints);
    }
    self.hitPoints = std::min(self.hitPoints, self.maxHitPoints);
}

SlasherMovementController* SlasherCombatant::slasherController() const
{
    // Null when there is no controller or it is of another kind, so callers must check.
    return dynamic_cast<SlasherMovementController*>(controller());
}

void SlasherCombatant::wearOrbResistances()
{
    // Replaces the whole resistance row; the way back is getDamageResistances with the creature
    // type, as tendOrb and load do when the orb is gone.
    DamageResistances row;
    row.set(OrbResistances);
    copyDamageResistances(resistances, row);
}

void SlasherCombatant::makeOrb()
{
    Item* body = bodyItem();
    if (!body)
        return;
    const Vector3 at = itemPosition(*body) + Vector3(0.0f, 0.0f, 64.0f);
    orb = createItemOfType(OrbType, WorldPoint(at), 0);
    wearOrbResistances();
}

void SlasherCombatant::destroyOrb()
{
    // Does nothing to the map when no live orb is held, so it can be called at any time. Hit
    // points and resistances are left alone: a caller that fights on has to restore them.
    if (Item* made = orb.get(); Item::isLive(made))
        destroyItemInMap(made, currentItemStore ? currentItemStore->getMapNumber() : 0);
    orb = ItemHandle();
}

void SlasherCombatant::buildSpellLists()
{
    for (auto& list : spellLists)
        list.clear();
    counters.fill(0);
    cheapestMana = 1000;
    Item* body = bodyItem();
    const std::uint32_t low = body ? static_cast<std::uint32_t>(body->getProperty(KnownSpellsLow)) : 0;
    const std::uint32_t high = body ? static_cast<std::uint32_t>(body->getProperty(KnownSpellsHigh)) : 0;
    for (int n = 0; n < SpellCount && spellRow; ++n) {
        // The known spells are one bit each across two 32-bit words: spell 10 is bit 10 of the low
        // word, spell 40 is bit 8 of the high word.
        const bool known = n < 32 ? (low >> n) & 1u : (high >> (n - 32)) & 1u;
        CreatureSpellRow row;
        // The target mode indexes spellLists, so a row with a mode outside the array is dropped
        // here.
        if (!known || !spellRow(n, row) || row.targetMode < 0 || row.targetMode >= static_cast<int>(spellLists.size()))
            continue;
        spellLists[static_cast<std::size_t>(row.targetMode)].push_back(row);
        cheapestMana = std::min<std::int32_t>(cheapestMana, row.manaCost);
    }
    // rankSpells reads list 0 alone, so an empty one is filled with the fallback spell. Its cost
    // then replaces the minimum found so far, even if another list holds a cheaper spell.
    if (spellLists[0].empty()) {
        CreatureSpellRow row;
        if (spellRow && spellRow(CastSpellNumber, row)) {
            spellLists[0].push_back(row);
            cheapestMana = row.manaCost;
        }
    }
}

void SlasherCombatant::tendOrb()
{
    NPCRecord& self = record();
    Item* made = orb.get();
    const bool hasOrb = Item::isLive(made);
    // Damage is noticed by comparing with the previous step, so several hits between two steps
    // count as one loss.
    if (self.hitPoints < lastHitPoints) {
        const std::int32_t d = lastHitPoints - self.hitPoints;
        if (hasOrb) {
            // Raw draws taken modulo the span, not scaled.
            auto jitter = [](int span) { return static_cast<float>(random15() % (2 * span + 1) - span); };
            // A hit knocks the orb off its place: the remainder of 101 less 50 gives an offset
            // from -50 to 50 on each axis, and the drift likewise from -25 to 25.
            orbOffset.x = jitter(50);
            orbOffset.y = jitter(50);
            orbOffset.z = jitter(50);
            orbDrift.x = jitter(25);
            orbDrift.y = jitter(25);
            orbDrift.z = jitter(25);
            playCreatureSound(CreatureSound::Reserved0);
            orbCharge -= d;
            if (orbCharge <= 0) {
                // The charge is now zero or negative, and subtracting it returns the damage beyond
                // what the orb could take. With 130 points and a charge of 30, a blow of 40 leaves
                // 90 and a charge of -10, so the points go back to 100.
                self.hitPoints = std::min(self.maxHitPoints, clampHitPoints(std::int64_t{self.hitPoints} - orbCharge));
                destroyOrb();
                std::uint32_t time = 0;
                std::int32_t day = 0;
                if (worldTime && worldTime(time, day)) {
                    // A day has 12960000 units, 9000 to the minute. A respawn time past midnight
                    // moves to the next day: 12900000 + 90000 becomes 30000 on day + 1.
                    const std::uint64_t later = std::uint64_t{time} + OrbRespawnUnits;
                    orbRespawnTime = static_cast<std::uint32_t>(later % 12960000u);
                    orbRespawnDay = day + static_cast<std::int32_t>(later / 12960000u);
                }
                // The immunities end with the orb, so the creature's own row is put back.
                getDamageResistances(creatureType, resistances);
            }
        }
    }
    // Recorded after any refund, so the next step measures from the corrected value.
    lastHitPoints = self.hitPoints;
    // The handle is read again because the block above may have destroyed the orb.
    made = orb.get();
    if (Item::isLive(made)) {
        if (Item* body = bodyItem()) {
            const Vector3 at = itemPosition(*body) + Vector3(0.0f, 0.0f, 64.0f) + orbOffset;
            orb.slideTo(WorldPoint(at), -1.0f);
        }
        // Together these two lines swing the orb back to its place in shrinking arcs. On one axis,
        // offset 40 and drift 20 give offsets of 60, 40, 10 and -10 on the next steps.
        orbOffset = orbOffset + orbDrift;
        orbDrift = (orbDrift - orbOffset) * 0.5f;
        return;
    }
    std::uint32_t time = 0;
    std::int32_t day = 0;
    // The day must match exactly, so the chance lapses when that day ends.
    if (worldTime && worldTime(time, day) && day == orbRespawnDay && time >= orbRespawnTime) {
        makeOrb();
        if (Item::isLive(orb.get())) {
            orbCharge = OrbCharge;
            self.hitPoints = std::min(self.maxHitPoints, clampHitPoints(std::int64_t{self.hitPoints} + OrbHitPoints));
            // The gain is recorded at once; otherwise a hit before the next step would be hidden
            // behind the 30 added points and cost the orb nothing.
            lastHitPoints = self.hitPoints;
        }
    }
}

bool SlasherCombatant::combatStep(std::uint32_t frameStep)
{
    if (flightFlags & HomePending) {
        initHome();
        flightFlags &= ~HomePending;
    }
    // Runs before the readiness test, so the orb follows the body and takes damage even on steps
    // that decide nothing.
    tendOrb();
    if (!readyToDecide(frameStep))
        return false;
    decided = tickReached(now(), stateDeadline) || forceDecision ? 1 : 0;
    if (!decided)
        return true;
    // Cleared before decide, so a request raised during the decision survives to the next step.
    forceDecision = 0;
    decide();
    return true;
}

int SlasherCombatant::chooseNextState()
{
    const bool near = (flightFlags & AvatarNear) != 0;
    const bool seen = target != -1 && canSee(target);
    // An always hostile slasher skips the circling and attacks from any state, but still needs the
    // avatar near and a target in sight.
    if (alwaysHostile && near && seen)
        return AttackRun;
    switch (flightState) {
    case Roam:
        if (near)
            return Circle;
        // With nobody near, about one decision in five turns roaming into circling.
        return randomInRange(0, 4) == 0 ? Circle : int{Roam};
    case AttackRun:
        return near && seen ? int{AttackRun} : Circle;
    case Dead:
        return Dead;
    case Circle:
        if (near && seen) {
            circlingDeadline = 0;
            return AttackRun;
        }
        // The avatar was near and has just left, so circling ends at once instead of waiting for
        // its deadline. Each way out of circling zeroes that deadline, so no old one is carried
        // into the next round.
        if ((flightFlags & AvatarWasNear) && !near) {
            circlingDeadline = 0;
            return Roam;
        }
        if (!tickReached(now(), circlingDeadline))
            return Circle;
        circlingDeadline = 0;
        return Roam;
    default:
        logMessage("Unknown slasher state");
        return flightState;
    }
}

void SlasherCombatant::attack()
{
    struckThisSwing.clear();
    // Below the cheapest known cost nothing could be paid for, so no clip is started.
    if (record().mana < cheapestMana)
        return;
    if (!breathReady(spellCooldown))
        return;
    if (!decideAction(true, true))
        return;
    playCreatureSound(CreatureSound::Attack);
    // Without a shown body there is no clip whose end the slasher could wait for.
    if (playSpecialAnimation(CastAnimation, 100, 0, 1.0f, -1))
        flightFlags |= SpecialAnimation;
}

int SlasherCombatant::rankSpells(int mana)
{
    const auto& list = spellLists[0];
    int choice = -1;
    float best = 0.0f;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        // With at least two spells, the one chosen last time is passed over in about six of ten
        // rankings, which varies the choice.
        if (i == lastChosen[0] && list.size() >= 2 && randomInRange(0, 100) > 40)
            continue;
        const CreatureSpellRow& info = list[static_cast<std::size_t>(i)];
        // A spell that costs nothing ranks by its damage alone.
        const float cost = info.manaCost > 0 ? static_cast<float>(info.manaCost) : 1.0f;
        // Cost counts twice, so cheap spells are strongly favoured. At 100 mana, damage 10 to 30
        // for 20 mana scores 20 / 20 * 5 = 5; the same damage for 40 mana scores 0.5 * 2.5 = 1.25.
        const float value = (static_cast<float>(info.minDamage + info.maxDamage) * 0.5f / cost) *
                            (static_cast<float>(mana) / cost);
        // A clear lead of 0.05 wins outright and a lead from 0.025 wins half the time. Otherwise a
        // weaker spell may still slip in about one time in six, without lowering the score that
        // later ones must beat.
        if (value - best >= 0.05f || (value - best >= 0.025f && randomInRange(0, 1) == 1)) {
            choice = i;
            best = value;
        } else if (randomInRange(0, 5) == 0) {
            choice = i;
        }
    }
    // This is -1 when the list is empty or no entry was taken, and then no spell is held back next
    // time.
    lastChosen[0] = choice;
    return choice;
}

void SlasherCombatant::onAnimContact(int animation, int /*marker*/)
{
    if (animation != CastAnimation)
        return;
    rankSpells(record().mana);
    // The upper 16 bits carry the node the spell leaves from, and the lowest bit is set beside it.
    castFlags |= (nodeId("SPELL") << 16) | 1;
    Combatant* foe = target != -1 && combatSystem ? combatSystem->getCombatant(target) : nullptr;
    Item* to = foe ? foe->bodyItem() : nullptr;
    castTarget = to ? ItemHandle(to) : ItemHandle();
    if (castSpell)
        castSpell(bodyItem(), CastSpellNumber, to, static_cast<std::uint32_t>(castFlags), -1, 0);
    // The wait of 3 to 5 seconds starts when the spell is released, not when the clip begins, so a
    // clip broken off before this point costs no cooldown.
    spellCooldown = now() + static_cast<std::uint32_t>(randomInRange(3000, 5000));
}

void SlasherCombatant::onAnimEnd(int /*animation*/)
{
    flightFlags &= ~SpecialAnimation;
}

bool SlasherCombatant::playSpecialAnimation(int animation, int blendMs, int startFrame, float speed, int /*followIdle*/)
{
    return playClip(animation, blendMs, startFrame, speed, 3);
}

void SlasherCombatant::die()
{
    // Removing the orb before the crash means the destructor finds none alive and takes its 30
    // points from the maximum only.
    destroyOrb();
    crash();
}

bool SlasherCombatant::save(std::FILE* stream) const
{
    const NPCRecord& self = record();
    // One reading of the clock serves both deadlines. The writes below are chained, so the first
    // failure ends the save and returns false.
    const std::uint32_t t = now();
    // The deadlines go as the time left, so a game loaded in a later run keeps them.
    return Combatant::save(stream) && put(stream, std::int32_t{saveVersion}) && put(stream, orbCharge) &&
           put(stream, orbRespawnTime) && put(stream, flightState) && put(stream, lastHitPoints) &&
           put(stream, decided) && put(stream, forceDecision) && put(stream, remaining(spellCooldown, t)) &&
           put(stream, reserved) && put(stream, remaining(circlingDeadline, t)) && put(stream, sightRange) &&
           put(stream, alertDistance) && put(stream, alwaysHostile) && put(stream, circlingParity) &&
           put(stream, orb.save()) && put(stream, std::int32_t{self.maxHitPoints}) &&
           put(stream, std::int32_t{self.hitPoints}) && put(stream, orbRespawnDay) &&
           saveWandering(stream, flightState, flightFlags);
}

bool SlasherCombatant::load(std::FILE* stream)
{
    if (!Combatant::load(stream))
        return false;
    // Such a record ends here, so the values from the constructor stand.
    if (loadedVersion() < firstBaseVersionWithOwnFields)
        return true;
    // Everything is read into locals first, so a short or damaged record fails before the
    // assignments further down are made.
    std::int32_t version = 0, state = 0, lastSeen = 0, spare = 0;
    std::uint32_t respawn = 0, cooldownLeft = 0, circlingLeft = 0, orbIndex = 0;
    std::int32_t charge = 0;
    std::uint8_t decidedByte = 0, force = 0, hostile = 0, parity = 0;
    float sight = 0.0f, alert = 0.0f;
    if (!get(stream, version) || version > saveVersion || version < 1)
        return false;
    if (!get(stream, charge) || !get(stream, respawn) || !get(stream, state) || !get(stream, lastSeen) ||
        !get(stream, decidedByte) || !get(stream, force) || !get(stream, cooldownLeft) || !get(stream, spare) ||
        !get(stream, circlingLeft) || !get(stream, sight) || !get(stream, alert) || !get(stream, hostile) ||
        !get(stream, parity))
        return false;
    std::int32_t maxHit = 0, hit = 0, respawnDay = 0;
    // Later versions only added fields at the end, so each group is read when the record is new
    // enough; a new field belongs after these, with a higher version.
    if (version >= 2 && !get(stream, orbIndex))
        return false;
    if (version >= 3 && (!get(stream, maxHit) || !get(stream, hit)))
        return false;
    if (version >= 4 && !get(stream, respawnDay))
        return false;
    // The wandering's record repeats the flight state.
    std::int32_t wanderingState = 0;
    // Starts from the current flags, so a record older than version 5 leaves them as they are.
    std::uint32_t flags = flightFlags;
    if (version >= 5 && (!loadWandering(stream, wanderingState, flags) || wanderingState != state))
        return false;
    if (version < 4) {
        // The day was not kept: the orb may come back on the day the game was loaded.
        std::uint32_t time = 0;
        if (!worldTime || !worldTime(time, respawnDay))
            respawnDay = orbRespawnDay;
    }
    const std::uint32_t t = now();
    orbCharge = charge;
    orbRespawnTime = respawn;
    orbRespawnDay = respawnDay;
    flightState = state;
    // The home is not in the record: it is taken again from the character's, loaded before the
    // combat block, and the flags stay as saved.
    flightFlags = flags;
    initHome();
    lastHitPoints = lastSeen;
    decided = decidedByte;
    forceDecision = force;
    // The time left is added to the present clock: 1200 ms left at saving means ready at t + 1200.
    // Zero stays zero, for a wait that was already over.
    spellCooldown = cooldownLeft ? t + cooldownLeft : 0;
    reserved = spare;
    circlingDeadline = circlingLeft ? t + circlingLeft : 0;
    sightRange = sight;
    alertDistance = alert;
    alwaysHostile = hostile;
    circlingParity = parity;
    if (version >= 2) {
        // The constructor already made an orb. It has to go before the handle is overwritten, or
        // it would stay in the map with nothing pointing to it.
        destroyOrb();
        orb.load(orbIndex);
        // A saved orb that no longer names an item is dropped; the immunities go with the orb.
        if (!Item::isLive(orb.get())) {
            orb = ItemHandle();
            getDamageResistances(creatureType, resistances);
        } else {
            wearOrbResistances();
        }
    }
    if (version >= 3) {
        NPCRecord& self = record();
        // The saved figures already contain the orb's 30 points, so they replace the constructor's
        // sums instead of adding to them. The maximum is set first because it caps the current
        // value.
        self.maxHitPoints = self.baseMaxHitPoints = clampHitPoints(maxHit);
        self.hitPoints = std::min(clampHitPoints(hit), self.maxHitPoints);
    }
    return true;
}

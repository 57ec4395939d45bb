/*
 * Drives a fighter that prefers spells and falls back on its weapon. combatStep runs the delays,
 * rebuilds the spell lists when asked to and clears effects that have ended; fightStep then
 * requests a cast or an attack through actionStep, and carryOut performs it in a later frame. For
 * a cast, chooseSpell weighs the lists and aimAndCast finds the target and starts the spell
 * process. onCastDone ends the cast, or dropRunningSpell on a hit or death; both set castDelay.
 */
#include "creatures/humanoid/SpellcasterCombatant.h"

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "core/Random.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"
#include "world/ItemCreation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float FacingTolerance = 0.0873f;
constexpr float RadiansPerDegree = 3.14159265f / 180.0f;
constexpr std::uint32_t AimedAtCreature = 0x10;
constexpr std::uint32_t AimedAtPlace = 0x4;
constexpr std::uint32_t NoTarget = 0x2;
constexpr std::uint32_t MarkerFlags = 0x400;
constexpr int HighestSpell = 46;
constexpr int Scatter = 192;

Combatant* combatantOf(int npc)
{
    return combatSystem ? combatSystem->getCombatant(npc) : nullptr;
}

Vector3 meshPosition(const Combatant& combatant)
{
    const QOMovementCon* c = combatant.controller();
    return c && c->body() ? c->getMeshPositionRef() : combatant.position();
}

// A cost of 0 would divide the scores: such a spell counts as costing 1.
float costOf(const CreatureSpellRow& row)
{
    return static_cast<float>(std::max(row.manaCost, 1));
}

} // namespace

SpellcasterCombatant::SpellcasterCombatant(int npc) : HumanoidCombatant(npc)
{
    // -1 stands for no spell, since 0 is a valid place in a list.
    inEffect.fill(-1);
    lastCast.fill(-1);
}

Process* SpellcasterCombatant::runningSpell() const
{
    // The stored pointer may outlive its process, so it is compared with what the table holds
    // under the pid before hasFlag reads through it. The order of these tests matters.
    if (!spell_ || spellPid_ < 0 || getProcess(spellPid_) != spell_ || spell_->hasFlag(Process::FlagTerminated))
        return nullptr;
    return spell_;
}

void SpellcasterCombatant::dropRunningSpell()
{
    if (static_cast<std::int32_t>(action) != Casting || !spell_)
        return;
    if (Process* running = runningSpell())
        running->terminate();
    spell_ = nullptr;
    spellPid_ = -1;
    castDelay = randomInRange(2000, 4000);
    action = HumanoidAction::None;
}

void SpellcasterCombatant::die()
{
    dropRunningSpell();
    HumanoidCombatant::die();
}

void SpellcasterCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind,
                                     int /*bleed*/)
{
    dropRunningSpell();
    HumanoidCombatant::onDamaged(attacker, hitDirection, amount, value, kind, 0);
}

void SpellcasterCombatant::onCastDone(int /*status*/, int /*value*/)
{
    // Ignores a report that comes after the cast was dropped, so it cannot clear an action begun
    // since or restart the delay.
    if (static_cast<std::int32_t>(action) != Casting)
        return;
    action = HumanoidAction::None;
    castDelay = randomInRange(2000, 4000);
    spell_ = nullptr;
    spellPid_ = -1;
    if (!(record().flags & NPCFlag::Dead))
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
}

bool SpellcasterCombatant::shouldPursue(const Combatant* other) const
{
    if (hasAffordableSpell() && castDelay <= 0)
        return false;
    return HumanoidCombatant::shouldPursue(other);
}

void SpellcasterCombatant::resetCombatState()
{
    Combatant::resetCombatState();
    rebuild = 1;
    const Item* body = bodyItem();
    stationary = body && (body->flags() & StationaryFlag) ? 1 : 0;
}

bool SpellcasterCombatant::combatStep(std::uint32_t frameStep)
{
    // Both delays run on during a stun, because they are counted before tickStun can end the
    // frame.
    if (attackDelay > 0)
        attackDelay -= static_cast<std::int32_t>(frameStep);
    if (castDelay > 0)
        castDelay -= static_cast<std::int32_t>(frameStep);
    if (!tickStun(frameStep))
        return false;
    if (rebuild) {
        buildSpellLists();
        rebuild = 0;
    }
    const std::int32_t previous = target;
    if (!decideAction(true, true) || target == -1) {
        standDown();
        return false;
    }
    if (target != previous)
        noticeTarget();
    // Frees a list once its spell has worn off; until then categoryWeights gives that list a
    // weight of 0. Without an isSpellActive hook no effect counts as lasting.
    for (int list = 0; list < listCount; ++list) {
        const int node = inEffect[static_cast<std::size_t>(list)];
        if (node < 0)
            continue;
        const int spell = lists[static_cast<std::size_t>(list)][static_cast<std::size_t>(node)].number;
        if (!CreatureSpellCaster::isSpellActive || !CreatureSpellCaster::isSpellActive(spell, bodyItem()))
            inEffect[static_cast<std::size_t>(list)] = -1;
    }
    if (isFree() && actionStep != 0) {
        carryOut(actionStep);
        return false;
    }
    if (action == HumanoidAction::None && isFree())
        fightStep();
    return false;
}

void SpellcasterCombatant::carryOut(std::int32_t pending)
{
    if (pending != Casting) {
        HumanoidCombatant::carryOut(pending);
        return;
    }
    if (const Choice choice = chooseSpell()) {
        castChosenSpell(choice);
        return;
    }
    // canCast ignores sight and running effects, while chooseSpell drops lists for them, so the
    // choice can come back empty. The wait keeps that from repeating in each frame.
    action = HumanoidAction::None;
    actionStep = 0;
    castDelay = randomInRange(2000, 4000);
}

bool SpellcasterCombatant::isReadyToAttack()
{
    if (static_cast<std::int32_t>(action) == Casting)
        return false;
    return HumanoidCombatant::isReadyToAttack() && targetInReach();
}

void SpellcasterCombatant::fightStep()
{
    if (!isFacing(target, FacingTolerance))
        turnToward(target);
    // Casting comes before the weapon, even with the target in reach.
    if (canCast()) {
        actionStep = Casting;
    } else if (isArmed()) {
        if (targetInReach()) {
            if (isReadyToAttack())
                actionStep = static_cast<std::int32_t>(HumanoidAction::Attack);
        } else if (!stationary) {
            approachTarget(target, 0.0f, 0, false, false);
        }
    } else {
        drawWeapon(1.0f);
    }
}

bool SpellcasterCombatant::chooseAttack(bool keep)
{
    if (!keep)
        attackIndex = 0;
    return keep;
}

bool SpellcasterCombatant::canCast()
{
    // Uses the base test, because this class's own isReadyToAttack also demands weapon reach,
    // which a spell does not need. With 0 mana nothing is cast, not even a spell that costs
    // nothing.
    return static_cast<std::int32_t>(action) != Casting && HumanoidCombatant::isReadyToAttack() &&
           record().mana > 0 && hasAffordableSpell() && castDelay <= 0;
}

bool SpellcasterCombatant::hasAffordableSpell() const
{
    const int mana = record().mana;
    return std::any_of(lists.begin(), lists.end(), [mana](const std::vector<CreatureSpellRow>& list) {
        return std::any_of(list.begin(), list.end(), [mana](const CreatureSpellRow& row) { return row.manaCost <= mana; });
    });
}

void SpellcasterCombatant::buildSpellLists()
{
    for (auto& list : lists)
        list.clear();
    const Item* body = bodyItem();
    // Two 32-bit properties form one mask in which bit n stands for spell n: spell 34 is bit 2 of
    // the high word. The casts to unsigned keep a set top bit from spreading as a sign into the
    // upper half.
    const std::uint64_t low = body ? static_cast<std::uint32_t>(body->getProperty(KnownSpellsLow)) : 0;
    const std::uint64_t high = body ? static_cast<std::uint32_t>(body->getProperty(KnownSpellsHigh)) : 0;
    const std::uint64_t known = low | (high << 32);
    for (int spell = 1; spell <= HighestSpell; ++spell) {
        CreatureSpellRow row;
        if (!(known & (std::uint64_t{1} << spell)) || !CreatureSpellCaster::spellRow ||
            !CreatureSpellCaster::spellRow(spell, row) || row.targetMode < 0 || row.targetMode >= listCount)
            continue;
        lists[static_cast<std::size_t>(row.targetMode)].push_back(row);
    }
    // Both hold positions in the lists, which mean nothing after a rebuild.
    inEffect.fill(-1);
    lastCast.fill(-1);
}

// Rates the four categories. With the target at 300 units and a sight range of 1200 the share is
// 0.25: attack 0.25, close 0.75, escape 1.33 - 0.67 = 0.66. Escape is 1 up to about an eighth of
// the range and 0 from about half of it. Healing follows the health lost, 0.25 at 30 of 40 points.
std::array<float, 4> SpellcasterCombatant::categoryWeights()
{
    const NPCRecord& npc = record();
    const float range = static_cast<float>(npc.sightRange);
    const float distance = std::clamp(distanceTo(target, true, true), 0.0f, std::max(range, 0.0f));
    // Without a sight range every target counts as at its edge.
    const float share = range > 0.0f ? distance / range : 1.0f;
    std::array<float, 4> weights{};
    weights[AttackSpells] = share;
    weights[CloseSpells] = 1.0f - share;
    weights[EscapeSpells] = std::clamp(1.33f - (8.0f / 3.0f) * share, 0.0f, 1.0f);
    weights[HealingSpells] = npc.baseMaxHitPoints > 0
                                 ? 1.0f - static_cast<float>(npc.hitPoints) / static_cast<float>(npc.baseMaxHitPoints)
                                 : 0.0f;
    const bool sees = canSee(target);
    // An empty list, or one whose spell still works, is out. Without sight so are attack and close
    // spells, while escape and healing stay open.
    for (int list = 0; list < 4; ++list) {
        auto& weight = weights[static_cast<std::size_t>(list)];
        if (lists[static_cast<std::size_t>(list)].empty() || inEffect[static_cast<std::size_t>(list)] >= 0)
            weight = 0.0f;
        if (!sees && (list == AttackSpells || list == CloseSpells))
            weight = 0.0f;
    }
    return weights;
}

int SpellcasterCombatant::chooseInList(int list)
{
    const auto& nodes = lists[static_cast<std::size_t>(list)];
    const float mana = static_cast<float>(record().mana);
    int chosen = -1;
    float best = 0.0f;
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        const CreatureSpellRow& row = nodes[n];
        if (static_cast<float>(row.manaCost) > mana)
            continue;
        // With others in the list, the spell cast last is passed over about three times in five.
        // If nothing else is affordable, the result is then -1.
        if (static_cast<int>(n) == lastCast[static_cast<std::size_t>(list)] && nodes.size() > 1 &&
            randomInRange(0, 100) > 40)
            continue;
        if (list == EscapeSpells) {
            if (chosen < 0 || row.manaCost < nodes[static_cast<std::size_t>(chosen)].manaCost ||
                (row.manaCost == nodes[static_cast<std::size_t>(chosen)].manaCost && randomInRange(0, 1) != 0))
                chosen = static_cast<int>(n);
            continue;
        }
        const float cost = costOf(row);
        const float average = static_cast<float>(row.minDamage + row.maxDamage) / 2.0f;
        // With 60 mana, cost 10 and average damage 6, a close spell scores 6 + 6 = 12, one from
        // another list 6 * 0.6 = 3.6. In the second formula cost counts twice, so a cost of 20
        // cuts 3.6 to 0.9.
        const float score = list == CloseSpells ? mana / cost + average : (mana / cost) * (average / cost);
        // A lead of 0.05 replaces the choice, one from 0.025 up to that does so on a draw, and a
        // smaller one leaves the earlier spell.
        if (score - best >= 0.05f || (score - best >= 0.025f && randomInRange(0, 1) != 0)) {
            chosen = static_cast<int>(n);
            best = score;
        }
    }
    return chosen;
}

SpellcasterCombatant::Choice SpellcasterCombatant::chooseSpell()
{
    const std::array<float, 4> w = categoryWeights();
    std::array<int, 4> found{};
    for (int list = 0; list < 4; ++list)
        found[static_cast<std::size_t>(list)] = w[static_cast<std::size_t>(list)] > 0.0f ? chooseInList(list) : -1;
    auto take = [&](int list) { return Choice{list, found[static_cast<std::size_t>(list)]}; };
    auto usable = [&](int list) { return w[static_cast<std::size_t>(list)] > 0.0f && found[static_cast<std::size_t>(list)] >= 0; };
    // The order of the tests settles equal weights: attack, close, escape, healing.
    if (usable(AttackSpells) && w[AttackSpells] >= w[CloseSpells] && w[AttackSpells] >= w[EscapeSpells] &&
        w[AttackSpells] >= w[HealingSpells])
        return take(AttackSpells);
    if (usable(CloseSpells) && w[CloseSpells] >= w[EscapeSpells] && w[CloseSpells] >= w[HealingSpells])
        return take(CloseSpells);
    if (usable(EscapeSpells) && w[EscapeSpells] >= w[HealingSpells])
        return take(EscapeSpells);
    if (usable(HealingSpells))
        return take(HealingSpells);
    return Choice{};
}

// Picks a point at 66 to 80 percent of the sight range from the target, 660 to 800 units at a
// range of 1000, swung 45 to 135 degrees to either side of the direction in which the caster
// stands.
Vector3 SpellcasterCombatant::escapePoint()
{
    const Combatant* other = combatantOf(target);
    const Vector3 from = other ? meshPosition(*other) : position();
    const float reachOut = static_cast<float>(randomInRange(66, 80)) * 0.01f * static_cast<float>(record().sightRange);
    float angle = static_cast<float>(randomInRange(45, 135)) * RadiansPerDegree;
    if (randomInRange(0, 1) == 0)
        angle = -angle;
    return from + turnedAboutVertical(horizontalWay(from, meshPosition(*this), reachOut), angle);
}

void SpellcasterCombatant::castChosenSpell(const Choice& choice)
{
    aimAndCast(choice, false);
}

void SpellcasterCombatant::aimAndCast(const Choice& choice, bool wild)
{
    const CreatureSpellRow row = lists[static_cast<std::size_t>(choice.list)][static_cast<std::size_t>(choice.index)];
    inEffect[static_cast<std::size_t>(choice.list)] = choice.index;
    lastCast[static_cast<std::size_t>(choice.list)] = choice.index;
    spell_ = nullptr;
    spellPid_ = -1;
    const Combatant* other = combatantOf(target);
    const Item* ownBody = bodyItem();
    // A wild cast scatters only against creature type 0, and only if the caster's own body lacks
    // the stationary flag.
    const bool scatter = wild && other && other->record().creatureType == 0 && ownBody &&
                         !(ownBody->flags() & StationaryFlag);
    // Shifts the target's position by up to 192 units on x and on y; the height stays.
    auto scattered = [&]() {
        Vector3 at = other ? meshPosition(*other) : position();
        at.x += static_cast<float>(randomInRange(-Scatter, Scatter));
        at.y += static_cast<float>(randomInRange(-Scatter, Scatter));
        return at;
    };
    Item* aimedAt = nullptr;
    ItemHandle marker;
    std::uint32_t value = 0;
    if (row.flags & AimedAtCreature) {
        if (scatter)
            marker = createItemOfType(MarkerType, WorldPoint(scattered()), MarkerFlags);
        else
            aimedAt = other ? other->bodyItem() : nullptr;
    } else if (row.flags & AimedAtPlace) {
        Vector3 destination;
        if (row.targetMode == EscapeSpells) {
            destination = escapePoint();
            if (!wild) {
                QOMovementCon* c = controller();
                if (!c || !c->cacheIn(destination, c->getYaw(), false))
                    return;
            }
            value = static_cast<std::uint32_t>(randomInRange(15, 25));
        } else {
            destination = scatter ? scattered() : (other ? meshPosition(*other) : position());
        }
        marker = createItemOfType(MarkerType, WorldPoint(destination), MarkerFlags);
    } else if (!(row.flags & NoTarget)) {
        return;
    }
    if (marker.get())
        aimedAt = marker.get();
    const CreatureCast cast =
        CreatureSpellCaster::castSpell(bodyItem(), row.number, aimedAt, value, -1, CastDoneCallback);
    if (!cast.spell) {
        // A refused cast leaves no marker behind, and the caster waits as after a cast instead of
        // asking again every frame.
        marker.destroy();
        actionStep = 0;
        castDelay = randomInRange(2000, 4000);
        return;
    }
    spell_ = cast.spell;
    spellPid_ = cast.spell->getPid();
    action = static_cast<HumanoidAction>(Casting);
    actionStep = 0;
    if (wild)
        return;
    if (QOMovementCon* c = controller()) {
        c->beginAnimationOverride();
        c->resetCommands(false);
    }
}

// Casts with scatter, takes an escape point without asking cacheIn, and leaves the caster's
// movement commands as they are.
void WildSpellcasterCombatant::castChosenSpell(const Choice& choice)
{
    aimAndCast(choice, true);
}

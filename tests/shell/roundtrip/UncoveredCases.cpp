// Round-trip cases of the processes usecode, combat and the game start on their own (a walk or a
// turn ordered by usecode, a mill's turning parts, a missile launcher, a skeleton's reform, an
// arrow, a creeper's growth, the avatar's own processes and its torch), and the classes no step of
// the game makes alone, each with the reason.

#include "tests/shell/roundtrip/RoundTripCases.h"

#include "core/Vector3.h"
#include "creatures/humanoid/SkeletonReform.h"
#include "creatures/monsters/CreeperGrowProcess.h"
#include "npc/ArrowProjectile.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "usecode/FireMissleProcess.h"
#include "usecode/ItemFades.h"
#include "usecode/NpcWalks.h"
#include "usecode/TurnToAngleProcess.h"
#include "world/Item.h"
#include "core/ProcessTable.h"

#include <memory>

namespace roundtrip {

namespace {

// The empty state list is what makes the class count as uncovered: the reason lands in notCovered,
// and openFault and creatureType keep their defaults.
ClassCases without(int procType, std::string why)
{
    return {procType, {}, std::move(why)};
}

// The processes of the class the game runs already, watched by the case.
StateCase running(int procType)
{
    // Starts nothing of its own. It walks the whole process table, picks out the class by its type
    // and hands the pids to the case. Terminated processes are passed over, as they may still be
    // in the table without running any more. When none matches, the watched list stays empty.
    return {"running", [procType](CaseWorld& w) {
                for (Process* p = firstProcess(-1); p; p = nextProcess())
                    if (p->getProcType() == procType && !p->hasFlag(Process::FlagTerminated))
                        w.watch(p->getPid());
            }};
}

// A case whose process is started once a frame has shown its item or character (start answers
// whether it did), saved once it runs.
StateCase onceShown(std::string state, int procType, std::function<void(CaseWorld&)> furnish,
                    std::function<bool(CaseWorld&)> start, std::string openFault = {})
{
    // Both lambdas are copied into std::function objects, and the StateCase may be copied again.
    // The flag is therefore held through a shared pointer, so that each copy sees the same one; a
    // plain captured bool would give start and reached separate values.
    auto started = std::make_shared<bool>(false);
    return {std::move(state),
            [furnish, started](CaseWorld& w) {
                *started = false;
                // The flag is cleared before furnishing, so a case run a second time starts its
                // process again instead of taking the earlier run's answer.
                furnish(w);
            },
            [procType, start, started](CaseWorld& w) {
                // Asked again on each frame until start answers true, and not after that, so the
                // process is ordered once. A start that finds its body or model not ready just
                // answers false and gets another try on the next frame.
                if (!*started)
                    *started = start(w);
                // A successful start is not enough: the process must also be in the table at this
                // check. With early set, the save may come on the very frame the order succeeds.
                return *started && processRuns(procType);
            },
            true,
            std::move(openFault)};
}

constexpr std::uint16_t ArrowType = 1298;
constexpr std::uint16_t BowType = 1297;
constexpr std::uint16_t WaistBoneType = 1530;
constexpr std::uint16_t LitTorchType = 575;
// The equipment slot of the weapon hand.
constexpr int TorchHand = 1;

} // namespace

std::vector<ClassCases> uncoveredCases()
{
    // The number that opens each entry is the process type the table looks for, and it must agree
    // with the one passed to onceShown or running in the same entry, as those poll or search by
    // it.
    return {
        {17,
         {{"walking a straight line", [](CaseWorld& w) {
               const int npc = w.npc(0, 0);
               // The goal lies 400 units along x from the spot where the character stands, with y
               // unchanged, so the walk still has ground to cover when the save comes.
               const WorldPoint goal = w.at(400, 0);
               if (npc >= 0)
                   startBeeLine(npc, goal.x, goal.y, 0, nullptr, nullptr, 0, 0, 16.0f);
           }}}},
        {18,
         {onceShown(
             "turning a character about", 18, [](CaseWorld& w) { w.npc(0, 0); },
             [](CaseWorld& w) {
                 // The turn order of usecode, once the character's controller has a shown body to turn.
                 Item* body = npcData->liveItem(w.npcs().front());
                 // The character may have no live body, or one not yet shown, on the first frames;
                 // false here means another try on the next one.
                 if (!body || !(body->flags() & Item::flagShown))
                     return false;
                 // The heading is taken relative to the body's present one, so the turn has the
                 // same distance to cover however the character was placed: from 0.5 it goes to
                 // 3.5.
                 const float heading = body->getOrientation().getRotationZ() + 3.0f;
                 TurnToAngleProcess* turn = startTurnToAngle(w.npcs().front(), nullptr, heading, nullptr, 0);
                 // A turn that is refused, or that is already terminated when handed back, counts
                 // as not started.
                 return turn && !turn->hasFlag(Process::FlagTerminated);
             })}},
        without(19, "open, not reached here: the water mill's handler makes no turning part in the table's world (the mill's "
                    "parts are usecode items of the sample world)"),
        {21,
         {{"firing",
           [](CaseWorld& w) {
               // The target 300 units along x carries tag 78, the same number passed to
               // fireMissile below; the two must be changed together.
               if (Item* target = w.place(PlainType, 300, 0))
                   target->setTag(78);
               fireMissile(1, w.place(PlainType), 78, PlainType, 79);
           }}}},
        {55, {{"waiting to reform", [](CaseWorld& w) { SkeletonReform::startFor(w.place(WaistBoneType)); }}}},
        {71,
         {onceShown(
             "flying", 71, [](CaseWorld& w) { w.npc(16, 0); },
             [](CaseWorld& w) {
                 // The shooter is the character that furnish made, so npcs() has a front element
                 // by now; the arrow itself is placed only here, at the spot.
                 Item* arrow = w.place(ArrowType, 0, 0);
                 const WorldPoint to = w.at(600, 0, 40);
                 // The aim is 600 units along x and 40 above the spot, which leaves the arrow a
                 // stretch of flight to be saved in. A null result means no projectile was made.
                 return ArrowProjectile::launch(w.npcs().front(), BowType, ItemHandle(arrow),
                                                Vector3(float(to.x), float(to.y), float(to.z)), 0) != nullptr;
             })}},
        {104, {running(104)}},
        {163,
         {{"the avatar poisoned", [](CaseWorld&) {
               // Combatant 0 is the avatar's. Without a combat system or that combatant nothing is
               // started.
               if (Combatant* avatar = combatSystem ? combatSystem->getCombatant(0) : nullptr)
                   combatSystem->poison(*avatar, 5);
           }}}},
        {165,
         {onceShown(
             "fading a node", 165, [](CaseWorld& w) { w.place(PlainType); },
             [](CaseWorld& w) {
                 // The item is fetched through its handle on each try rather than kept as a
                 // pointer, and may come back null.
                 Item* item = w.items().front().get();
                 Element* model = item ? item->getElement() : nullptr;
                 // The fade works on a node of the model, so both the model and its root must
                 // exist first; until they do, the case waits.
                 return model && model->root() && startFadeOutElement(item, model->root(), 0, 20) != nullptr;
             },
             "a limitation of the record, kept: the process saves its ItemProcess record alone, as no model node "
             "can be saved, and a loaded one ends at once; the node it fades (in the game an arrow's shaft stuck "
             "in what it hit) is grafted onto the model, which a load builds afresh without it, so a stuck arrow "
             "vanishes at the load instead of fading out")}},
        without(166, "open, not reached here: the table's world has no character data (its npc.flx is made anew "
                     "without records), so the avatar's record is not in use and its body takes no controllers; the "
                     "whole-game save tests carry the avatar's across a load"),
        without(195, "open, no case yet: the underwater camera, started when the avatar dives, which needs water; the "
                     "table's world has none"),
        {212,
         {{"burning in the avatar's hand", [](CaseWorld& w) {
               // No process is started by name here: equipping the torch in the avatar's hand is
               // the only step, and the burning process has to come from that.
               npcTable[0].equipItem(TorchHand, w.place(LitTorchType, 40, 0));
           }}}},
        without(213, "open, not reached here: the avatar's animation controller comes with its movement "
                     "controller, which the table's avatar does not take (see AvatarMovementCon); the whole-game save "
                     "tests carry the avatar's across a load"),
        {215,
         {{"growing", [](CaseWorld& w) {
               // plantAt takes a float vector, so the spot's integer coordinates are converted one
               // by one.
               const WorldPoint at = w.at(0, 0);
               CreeperGrowProcess::plantAt(Vector3(float(at.x), float(at.y), float(at.z)));
           }}}},
        without(6, "the base of the master activities: no step of the game makes one alone; each master's case "
                   "carries its layer"),
        {15,
         {{"standing", [](CaseWorld& w) {
               // The character is made before the manager is checked; the activity is started only
               // with a valid number, as npc answers -1 on failure.
               if (const int npc = w.npc(0, 0); npc >= 0 && npcActivityManager)
                   npcActivityManager->startActivity(npc, 1, 0, 0);
           }}}},
        without(82, "not reached: every movement type of the game's characters makes a controller of its own "
                    "class; the common controller is the base of them all and their cases carry its layer"),
    };
}

} // namespace roundtrip

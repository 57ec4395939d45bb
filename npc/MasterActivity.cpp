/*
 * Keeps an NPC busy by making one leaf activity after another, as its table row says. startNext
 * makes the next leaf and sets its time, and childRunning does the timed work of the beggar and
 * the humanoid loiter while a leaf runs. The two halves talk through the subclass block words and
 * the timers in the NPC record: setting leafActivityTimer to 0 cuts the leaf short, and setting
 * activityTimer to 0 ends the master. lastPick_ carries the previous choice into the next one.
 */
#include "npc/MasterActivity.h"

#include "core/Random.h"
#include "npc/ActivityBase.h"
#include "npc/ActivityFurniture.h"
#include "npc/ActivityGestures.h"
#include "npc/ActivityWalkers.h"
#include "npc/ActivityWorld.h"
#include "npc/ActivityWorldQueries.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

#include <array>

namespace masteractivity {

// Subclass block words.
constexpr int doneWord = 0;        // one-shot: the leaf was made
constexpr int mayLeanWord = 1;     // beggar and humanoid loiter
constexpr int beggeeWord = 2;      // beggar
constexpr int lastBeggeeWord = 3;  // beggar
constexpr int scanTimerWord = 4;   // beggar
constexpr int forgetTimerWord = 5; // beggar
// Words 2 and 3 hold other things for a beggar, so they must be read according to the kind of the
// row.
constexpr int variantWord = 2;     // humanoid loiter
constexpr int lookTimerWord = 3;   // humanoid loiter

constexpr int lookMarkerType = 5531;

// The second argument is ignored, so leaves that need no variant fit the same LeafMaker type.
// startNext drops the returned pointer, so a leaf is not owned by the master that made it.
template <class Leaf>
ActivityBase* leaf(int npc, int)
{
    return new Leaf(npc);
}

ActivityBase* standLeaf(int npc, int)
{
    return new ActivityBase(npc);
}
ActivityBase* patrolLeaf(int npc, int noLoiter)
{
    return new ActivityPatrol(npc, noLoiter != 0);
}
// The variant tells sleeping (0) from dying (1); both rows share this maker.
ActivityBase* sleepLeaf(int npc, int dying)
{
    return new ActivitySleepInBed(npc, dying != 0);
}
ActivityBase* touchLeaf(int npc, int variant)
{
    return new ActivityTouchGetPut(npc, variant);
}

using K = MasterRow::Kind;

// Activity types are unique here but procTypes are not: 157 stands in three rows and 75 in two.
// The order therefore decides what rowForProcType finds. A firstPick of 1 rules turn 1 out of the
// first choice, so the shopkeeper begins by reading and the drinker by drinking. row_ points into
// this array, which lives as long as the program.
const std::array masterRows = {
    MasterRow{1, "MasterActivityStand", 31, K::Single, 0, standLeaf},
    MasterRow{2, "MasterActivityLoiter", 30, K::Single, 0, leaf<ActivityLoiter>},
    MasterRow{3, "MasterActivityWander", 28, K::Single, 0, leaf<ActivityWander>},
    MasterRow{4, "MasterActivityPatrol", 24, K::Single, 0, patrolLeaf},
    MasterRow{5, "MasterActivityPace", 29, K::Single, 0, leaf<ActivityPace>},
    MasterRow{13, "MasterActivityHumanoidLoiter", 75, K::HumanoidLoiter, 0},
    MasterRow{16, "MasterActivityBlacksmith", 36, K::Alternating, 0, nullptr,
              {{leaf<ActivityLoiter>, 5000, 15000}, {leaf<ActivityHammerAtAnvil>, 10000, 30000}}, -1, true},
    MasterRow{17, "MasterActivityBeggar", 27, K::Beggar, 0},
    MasterRow{18, "MasterActivityShopKeeper", 78, K::Alternating, 0, nullptr,
              {{leaf<ActivityReadBook>, 30000, 60000}, {leaf<ActivityLoiter>, 5000, 15000}}, 1, true},
    MasterRow{20, "MasterActivityPraying", 32, K::Single, 0, leaf<ActivityPray>},
    MasterRow{23, "MasterActivityListener", 34, K::Single, 0, leaf<ActivityListener>},
    MasterRow{24, "MasterActivityGesture", 99, K::OneShot, 0, leaf<ActivityGesture>},
    MasterRow{25, "MasterActivityTouchGetPutItem", 157, K::OneShot, 0, touchLeaf},
    MasterRow{26, "MasterActivityTouchGetPutItem", 157, K::OneShot, 1, touchLeaf},
    MasterRow{27, "MasterActivityTouchGetPutItem", 157, K::OneShot, 2, touchLeaf},
    MasterRow{28, "MasterActivityTurnToFace", 159, K::Single, 0, leaf<ActivityTurnToFace>},
    MasterRow{29, "MasterActivityCreatureIdle", 160, K::Single, 0, leaf<ActivityCreatureIdle>},
    MasterRow{30, "MasterActivityShipPatrol", 179, K::Single, 0, leaf<ActivityShipPatrol>},
    MasterRow{31, "MasterActivitySitInChair", 180, K::Single, 0, leaf<ActivitySitInChair>},
    MasterRow{32, "MasterActivitySleepInBed", 188, K::Single, 0, sleepLeaf},
    MasterRow{33, "MasterActivityRandomGestures", 187, K::Single, 0, leaf<ActivityRandomGestures>},
    MasterRow{34, "MasterActivityDrink", 189, K::Alternating, 0, nullptr,
              {{leaf<ActivityDrink>, 3000, 20000}, {leaf<ActivityRandomGestures>, 2000, 7000}}, 1, true},
    MasterRow{35, "MasterActivityPausingPatrol", 190, K::Single, 0, leaf<ActivityPausingPatrol>},
    MasterRow{36, "MasterActivityPatrolNoLoiter", 196, K::Single, 1, patrolLeaf},
    MasterRow{37, "MasterActivityDying", 198, K::Single, 1, sleepLeaf},
    MasterRow{38, "MasterActivityHumanoidLoiter", 75, K::HumanoidLoiter, 1},
};

bool modelShown(Item* body)
{
    return Item::isLive(body) && body->isShown();
}

} // namespace masteractivity

// Sets the row, name and procType but none of the starting words the other constructor writes, as
// this one is for an activity about to be loaded.
MasterActivity::MasterActivity(std::int32_t procType)
{
    applyRow(rowForProcType(procType));
}

MasterActivity::MasterActivity(int npc, const MasterRow& row) : ActivityCoordinator(npc)
{
    applyRow(&row);
    releaseHandsAtEnd_ = row.releaseHands ? 1 : 0;
    lastPick_ = row.firstPick;
    if (row.kind == masteractivity::K::Beggar) {
        setBlockWord(masteractivity::mayLeanWord, 1);
        setBlockWord(masteractivity::beggeeWord, -1);
        // -1 stands for nobody, as NPC numbers from 0 up count as a person in the tests below.
        setBlockWord(masteractivity::lastBeggeeWord, -1);
        setBlockWord(masteractivity::scanTimerWord, 3000);
        setBlockWord(masteractivity::forgetTimerWord, -1);
    } else if (row.kind == masteractivity::K::HumanoidLoiter) {
        setBlockWord(masteractivity::variantWord, row.variant);
        setBlockWord(masteractivity::mayLeanWord, 1);
        // The first look around comes after 10000 to 19999 ms.
        setBlockWord(masteractivity::lookTimerWord, 10000 + randomBelow(10000));
    }
}

void MasterActivity::applyRow(const MasterRow* row)
{
    row_ = row;
    // With no row the name and procType stay as they were, and startNext and childRunning do
    // nothing.
    if (row) {
        setName(row->className);
        procType = row->procType;
    }
}

int MasterActivity::load(std::FILE* file)
{
    // The base load must come first, since the saved starting type is needed to settle the row. A
    // saved TouchGetPutItem of type 27 is built with the row of type 25, the first with procType
    // 157, and gets its variant 2 back here. A type whose row has another procType is ignored.
    if (ActivityCoordinator::load(file) != 1)
        return 0;
    // Types sharing a class (the three TouchGetPutItem, the two HumanoidLoiter) differ by variant.
    if (const MasterRow* row = rowForType(startActivityType_); row && row->procType == procType)
        row_ = row;
    return 1;
}

const MasterRow* MasterActivity::rowForType(int activityType)
{
    for (const MasterRow& row : masteractivity::masterRows)
        if (row.activityType == activityType)
            return &row;
    return nullptr;
}

const MasterRow* MasterActivity::rowForProcType(std::int32_t procType)
{
    for (const MasterRow& row : masteractivity::masterRows)
        if (row.procType == procType)
            return &row;
    return nullptr;
}

void MasterActivity::startNext()
{
    if (!row_ || !npcRecord_)
        return;
    switch (row_->kind) {
    case masteractivity::K::Single:
        // The leaf gets all the time the master has left.
        npcRecord_->leafActivityTimer = npcRecord_->activityTimer;
        row_->makeLeaf(npcIndex_, row_->variant);
        break;
    case masteractivity::K::OneShot:
        // The second call comes after the one leaf has ended, so it ends the master instead of
        // making another.
        if (blockWord(masteractivity::doneWord) != 0) {
            npcRecord_->activityTimer = 0;
            return;
        }
        npcRecord_->leafActivityTimer = npcRecord_->activityTimer;
        row_->makeLeaf(npcIndex_, row_->variant);
        setBlockWord(masteractivity::doneWord, 1);
        break;
    case masteractivity::K::Alternating: {
        // With two turns and the last one excluded, the leaves alternate.
        const MasterRow::Turn& turn = row_->turns[pickRandomExcept(2)];
        setRandomLeafTime(turn.minMs, turn.maxMs);
        turn.makeLeaf(npcIndex_, 0);
        break;
    }
    case masteractivity::K::Beggar:
        startBeggarLeaf();
        break;
    case masteractivity::K::HumanoidLoiter:
        startHumanoidLeaf();
        break;
    }
}

void MasterActivity::childRunning()
{
    if (!row_)
        return;
    if (row_->kind == masteractivity::K::Beggar)
        beggarChildRunning();
    else if (row_->kind == masteractivity::K::HumanoidLoiter)
        humanoidChildRunning();
}

// Loitering allows leaning again and leaning forbids it, while gestures leave the word alone. So
// an NPC that leaned and then gestured must loiter before a random pick may send it back to the
// wall.
void MasterActivity::startIdleLeaf(std::int32_t state, std::int32_t loiterMin, std::int32_t loiterMax,
                                   std::int32_t gestureMax)
{
    if (state == 0) {
        setBlockWord(masteractivity::mayLeanWord, 1);
        setRandomLeafTime(loiterMin, loiterMax);
        new ActivityLoiter(npcIndex_);
    } else if (state == 1) {
        setRandomLeafTime(3000, gestureMax);
        new ActivityRandomGestures(npcIndex_);
    } else {
        setBlockWord(masteractivity::mayLeanWord, 0);
        setRandomLeafTime(10000, 30000);
        new ActivityLeanOnWall(npcIndex_);
    }
}

void MasterActivity::startBeggarLeaf()
{
    constexpr int begging = 4;
    // After begging, the beggar begs again if a new person was found meanwhile, and otherwise
    // leans on a wall whatever mayLeanWord says. The timer started here runs 10000 to 29999 ms,
    // after which the last person may be asked again.
    if (lastPick_ == begging) {
        setBlockWord(masteractivity::forgetTimerWord, 10000 + randomBelow(20000));
        lastPick_ = blockWord(masteractivity::beggeeWord) >= 0 ? begging : 2;
    } else if (blockWord(masteractivity::beggeeWord) < 0) {
        lastPick_ = pickRandomExcept(3);
        // lastPick_ is already 2 at this point, so the second draw cannot give leaning again.
        if (lastPick_ == 2 && blockWord(masteractivity::mayLeanWord) == 0)
            lastPick_ = pickRandomExcept(3);
    } else {
        lastPick_ = begging;
    }
    switch (lastPick_) {
    case 0:
    case 1:
    case 2:
        startIdleLeaf(lastPick_, 3000, 12000, 7000);
        break;
    default:
        setRandomLeafTime(30000, 60000);
        new ActivityBeg(npcIndex_, blockWord(masteractivity::beggeeWord));
        // The person is copied to lastBeggeeWord before the word is cleared. Clearing it lets
        // beggarChildRunning look for the next person during the begging, and the copy keeps it
        // from finding the same one.
        setBlockWord(masteractivity::lastBeggeeWord, blockWord(masteractivity::beggeeWord));
        setBlockWord(masteractivity::beggeeWord, -1);
        break;
    }
}

void MasterActivity::beggarChildRunning()
{
    const std::int32_t step = static_cast<std::int32_t>(frameMs());
    // The timer starts at -1 and stays at 0 or below once run out, so the forgetting happens once
    // for each begging.
    if (std::int32_t forget = blockWord(masteractivity::forgetTimerWord); forget > 0) {
        forget -= step;
        setBlockWord(masteractivity::forgetTimerWord, forget);
        if (forget < 1)
            setBlockWord(masteractivity::lastBeggeeWord, -1);
    }
    // Someone is already chosen and waits for startBeggarLeaf, so no search is needed.
    if (blockWord(masteractivity::beggeeWord) >= 0)
        return;
    // With steps of 1000 a timer of 3000 goes to 2000, 1000 and 0, and the search runs on the
    // fourth frame.
    if (const std::int32_t scan = blockWord(masteractivity::scanTimerWord); scan >= 1) {
        setBlockWord(masteractivity::scanTimerWord, scan - step);
        return;
    }
    // Set before the search, so a search that finds nobody also waits 3000 to 5999 ms for the
    // next.
    setBlockWord(masteractivity::scanTimerWord, 3000 + randomBelow(3000));
    Item* self = body();
    if (!Item::isLive(self))
        return;
    ActivityQuery query = queryFromItem(self, 0x7fffffff, ActivityQuery::needLineOfSight, nullptr);
    Item* person = findNearestNpc(ActivityQuery::needLineOfSight, npcIndex_, query, blockWord(masteractivity::lastBeggeeWord));
    if (!person)
        return;
    const WorldPoint a = self->getWorldPosition();
    const WorldPoint b = person->getWorldPosition();
    const Vector3 from(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
    const Vector3 to(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.z));
    if (distanceBetween(from, to) < 640.0f) {
        // The type of an NPC's body doubles as its number in the NPC table, which is what
        // ActivityBeg and the search take.
        setBlockWord(masteractivity::beggeeWord, person->type());
        // Cuts the present leaf short, so that startBeggarLeaf can turn to the person without
        // waiting for its time to run out.
        npcRecord_->leafActivityTimer = 0;
    }
}

void MasterActivity::startHumanoidLeaf()
{
    // Variant 1 lasts just as long as the body is shown; here no leaf is running, so ending the
    // master is enough.
    if (blockWord(masteractivity::variantWord) == 1 && !masteractivity::modelShown(body())) {
        npcRecord_->activityTimer = 0;
        return;
    }
    // Gestures follow a walk to a marker, without a draw.
    if (lastPick_ == 5) {
        lastPick_ = 1;
    } else {
        // This call stores its pick in lastPick_ itself, so the test below already sees the new
        // value.
        pickRandomExcept(6);
        if (lastPick_ == 2 && blockWord(masteractivity::mayLeanWord) == 0)
            pickRandomExcept(6);
    }
    std::int32_t state = lastPick_;
    // Sleep is kept in 30 of 100 cases: draws 0 to 69 turn it into loitering. lastPick_ changes
    // too, so the next draw excludes loitering and not sleep.
    if (state == 4 && randomBelow(100) < 70)
        state = lastPick_ = 0;
    switch (state) {
    case 0:
    case 1:
    case 2:
        startIdleLeaf(state, 5000, 20000, 15000);
        break;
    case 3:
        setRandomLeafTime(7000, 20000);
        new ActivitySitInChair(npcIndex_);
        break;
    case 4:
        // Whole seconds from 60000 to 119000 ms.
        setLeafTime(60000 + 1000 * randomBelow(60));
        new ActivitySleepInBed(npcIndex_, false);
        break;
    default:
        setRandomLeafTime(5000, 20000);
        new ActivityWalkToMarker(npcIndex_);
        break;
    }
}

void MasterActivity::humanoidChildRunning()
{
    const std::int32_t step = static_cast<std::int32_t>(frameMs());
    const std::int32_t look = blockWord(masteractivity::lookTimerWord);
    Item* self = body();
    if (step < look) {
        setBlockWord(masteractivity::lookTimerWord, look - step);
    } else {
        // Set again before the checks, so a body that is hidden or already turning its head also
        // waits a full round.
        setBlockWord(masteractivity::lookTimerWord, 10000 + randomBelow(10000));
        const ActivityWorld& world = ActivityWorld::get();
        // The head-turning hook may be missing, and the head then counts as still.
        if (masteractivity::modelShown(self) && !(world.isHeadTurning && world.isHeadTurning(self))) {
            if (Item* spot = findNearestItem(self, masteractivity::lookMarkerType, 320, 256, 6, nullptr)) {
                const WorldPoint p = spot->getWorldPosition();
                if (world.lookAtPoint)
                    world.lookAtPoint(self, 8000 + randomBelow(3000),
                                      Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z) + 64));
            } else {
                // With no marker near, the next search is put off further, to 40000 to 49999 ms in
                // all.
                setBlockWord(masteractivity::lookTimerWord, blockWord(masteractivity::lookTimerWord) + 30000);
            }
        }
    }
    if (blockWord(masteractivity::variantWord) == 1 && !masteractivity::modelShown(self)) {
        // Unlike in startHumanoidLeaf, a leaf is running here, so both timers must be cleared.
        npcRecord_->activityTimer = 0;
        npcRecord_->leafActivityTimer = 0;
    }
}

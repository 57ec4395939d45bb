/*
 * Keeps a master activity's clock and decides on each run whether to wait, start a leaf, attend to
 * the running one or end. Master and leaf communicate through the NPC record: a leaf timer of 0
 * makes the leaf wind down, and the LeafActivityRunning flag shows that it has not finished. When
 * the master's time runs out, its end is therefore spread over later runs, until the leaf has
 * cleared the flag.
 */
#include "npc/ActivityCoordinator.h"

#include "core/CrashBox.h"

#include <algorithm>
#include "core/Random.h"
#include "core/SaveFields.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/ActivityWorld.h"
#include "npc/NPCRecord.h"
#include "world/Item.h"

using namespace savefields;

ActivityCoordinator::ActivityCoordinator()
{
    setName("ActivityCoordinator");
    procType = type;
    setRunMask(63);
}

ActivityCoordinator::ActivityCoordinator(int npc) : ActivityCoordinator()
{
    npcIndex_ = npc;
    npcRecord_ = getNpcRecord(npc);
    Item* item = npcRecord_ ? npcRecord_->getItem() : nullptr;
    if (Item::isLive(item))
        npcItem_ = item;
    startActivityType_ = npcRecord_ ? npcRecord_->activityType : 0;
    // Makes a leaf left from before wind down; startNext is not reached until that leaf has
    // cleared its running flag.
    if (npcRecord_)
        npcRecord_->leafActivityTimer = 0;
    setMapToCurrent();
    if (Item::isLive(item))
        addItem(item);
}

ActivityCoordinator::~ActivityCoordinator()
{
    npcItem_.release();
}

std::uint32_t ActivityCoordinator::frameMs() const
{
    return ActivityWorld::get().stepMs();
}

bool ActivityCoordinator::isNpcItemValid() const
{
    const Item* item = npcItem_.get();
    return Item::isLive(item) && item->type() == npcIndex_;
}

// With 5000 ms of master time a t of 8000 becomes 5000; with an unlimited master t is kept. A t of
// -1 stays -1, and such a leaf is stopped when run zeroes its timer.
void ActivityCoordinator::setLeafTime(std::int32_t t)
{
    if (!npcRecord_)
        return;
    const std::int32_t master = npcRecord_->activityTimer;
    npcRecord_->leafActivityTimer = master < 0 ? t : std::min(t, master);
}

void ActivityCoordinator::setRandomLeafTime(std::int32_t a, std::int32_t b)
{
    // From 1000 to 3000 the result lies in 1000..2999.
    setLeafTime(b > a ? a + randomBelow(b - a) : a);
}

std::int32_t ActivityCoordinator::pickRandomExcept(std::int32_t n)
{
    if (n < 2) {
        lastPick_ = 0;
        return 0;
    }
    // lastPick_ starts at -1, so the first draw is free.
    std::int32_t pick = randomBelow(n);
    // Every draw but lastPick is allowed; a bounded number of redraws, then the next value.
    for (int tries = 0; pick == lastPick_ && tries < 32; ++tries)
        pick = randomBelow(n);
    // Guarantees a different value after 32 unlucky redraws: with n 3 and pick 2, the result wraps
    // to 0.
    if (pick == lastPick_)
        pick = (pick + 1) % n;
    lastPick_ = pick;
    return pick;
}

void ActivityCoordinator::run()
{
    if (!npcRecord_ || !isNpcItemValid()) {
        fail();
        return;
    }
    if (npcRecord_->activityType == 0 || npcRecord_->activityType == 0xffff) {
        fail();
        return;
    }
    const ActivityWorld& world = ActivityWorld::get();
    Item* item = npcItem_.get();
    // An NPC that is hidden or on another map gets no more time. Setting started_ skips the wait
    // for standing still, so the zero timer is handled in this same run.
    if (!(item->flags() & Item::flagShown) || npcRecord_->mapNumber != world.map()) {
        started_ = 1;
        npcRecord_->activityTimer = 0;
    }
    // The master's time is not counted while the NPC is still moving before the first leaf.
    if (started_ == 0) {
        if (QOMovementCon* con = QOMovementCon::controllerOf(npcItem_); con && !con->isIdle())
            return;
        started_ = 1;
    }
    const std::int32_t t = npcRecord_->activityTimer;
    // Time is over, but the master stays until the running leaf has finished its own winding down.
    if (t == 0) {
        if (npcRecord_->flags & NPCFlag::LeafActivityRunning)
            return;
        fail();
        return;
    }
    if (t > 0) {
        npcRecord_->activityTimer = t - static_cast<std::int32_t>(world.stepMs());
        // Clamped because a negative timer means unlimited: 20 ms left and a step of 33 would
        // leave -13.
        if (npcRecord_->activityTimer <= 0) {
            npcRecord_->activityTimer = 0;
            npcRecord_->leafActivityTimer = 0;
            return;
        }
    }
    // The leaf's constructor sets this flag and its terminate clears it.
    if (!(npcRecord_->flags & NPCFlag::LeafActivityRunning))
        startNext();
    else
        childRunning();
}

void ActivityCoordinator::terminate()
{
    if (!ended_) {
        ended_ = true;
        if (isNpcItemValid() && npcRecord_) {
            // Type 0 also makes a leaf that is still bound to this NPC fail on its next run.
            npcRecord_->activityType = 0;
            npcRecord_->activityTimer = 0;
            npcRecord_->leafActivityTimer = 0;
            if (releaseHandsAtEnd_) {
                npcRecord_->unequipSlot(0, false);
                npcRecord_->unequipSlot(1, false);
            }
        }
    }
    Process::terminate();
}

// Writes 75 four-byte fields, the block counting as 64, in the order load reads them.
int ActivityCoordinator::save(std::FILE* file)
{
    if (ItemProcess::save(file) != 1)
        return 0;
    bool ok = writeWord(file, recordVersion) && writeInt(file, npcIndex_) && writeInt(file, startActivityType_)
        && writeWord(file, npcItem_.save()) && writeInt(file, lastPick_) && writeInt(file, started_)
        && writeInt(file, releaseHandsAtEnd_) && writeBytes(file, block_.data(), block_.size());
    for (int i = 0; i < 4; ++i)
        ok = ok && writeWord(file, 0);
    return ok ? 1 : 0;
}

int ActivityCoordinator::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0, body = 0, zero = 0;
    std::int32_t npc = -1;
    bool ok = readWord(file, version) && version == recordVersion && readInt(file, npc)
        && readInt(file, startActivityType_) && readWord(file, body) && readInt(file, lastPick_)
        && readInt(file, started_) && readInt(file, releaseHandsAtEnd_) && readBytes(file, block_.data(), block_.size());
    for (int i = 0; i < 4; ++i)
        ok = ok && readWord(file, zero);
    // The NPC index, record and handle are set only after this test, so a refused record does not
    // bind the master to an NPC.
    if (!ok || !getNpcRecord(npc)) {
        logMessage("%s: saved record refused", getName());
        return 0;
    }
    npcIndex_ = npc;
    npcRecord_ = getNpcRecord(npc);
    npcItem_.load(body);
    return 1;
}

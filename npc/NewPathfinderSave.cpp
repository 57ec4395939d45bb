/*
 * Writes a running walk to a saved game and rebuilds it from one. save and readLayer go through
 * the same fields in the same order, so a change to one needs the matching change in the other.
 * Pointers into NPC records travel as offsets, and the search, when there is one, sits in the
 * middle of the layer. readLayer fills the members only after the whole layer has been read and
 * checked; postLoad must follow, since the layer holds no collision object and the walk gets its
 * walker there.
 */
#include "npc/NewPathfinder.h"

#include "core/SaveFields.h"
#include "motion/animation/FrameCallbackTable.h"
#include "npc/NPCRecord.h"
#include "npc/NpcFieldPointers.h"
#include "npc/PathSearch.h"
#include "npc/PathWalker.h"

#include <cmath>

using namespace savefields;

namespace {

// Turns -2, a pointer with no saved form, into -1, the value for no pointer. Written unchanged, -2
// would be refused by npcFieldFromSaveOffset and the whole layer with it; as -1 the walk loads
// without that countdown or watch.
std::int32_t savedOffset(const std::int32_t* word)
{
    const std::int32_t offset = npcFieldSaveOffset(word);
    return offset == -2 ? -1 : offset;
}

// Names the states one by one because their numbers have gaps: 2 to 4 and 8 are no state, and a
// plain range test would let them in.
bool knownState(std::int32_t s)
{
    switch (s) {
    case NewPathfinder::Arrived:
    case NewPathfinder::Steering:
    case NewPathfinder::Blocked:
    case NewPathfinder::CompletingSearch:
    case NewPathfinder::Chasing:
    case NewPathfinder::SteeringWhileSearching:
    case NewPathfinder::FollowingWaypoints:
    case NewPathfinder::Failed:
        return true;
    default:
        return false;
    }
}

// 0 (none) or an entry of the table.
bool knownCallback(std::int32_t index)
{
    return FrameCallbackTable::isValidIndex(index);
}

bool finite(float v)
{
    return std::isfinite(v);
}

} // namespace

int NewPathfinder::save(std::FILE* file)
{
    const Vector3 reserved;
    // The chain stops at the first write that fails. The start position goes out twice, and
    // readLayer keeps the first copy. Alternate has a word of its own besides its bit in the full
    // flag word.
    bool ok = ItemProcess::save(file) == 1 && writeWord(file, layerVersion) && writeInt(file, request_.npc)
        && writeInt(file, request_.targetNpc) && writeFloat(file, approachRadius_)
        && writeFloat(file, request_.approachAngle) && writeVector(file, startPosition_)
        && writeVector(file, startPosition_) && writeVector(file, finalGoal_) && writeVector(file, currentGoal_)
        && writeVector(file, requestGoal_) && writeVector(file, reserved) && writeVector(file, approachOffset_)
        && writeInt(file, request_.moveMode) && writeWord(file, request_.flags & PathFlag::Alternate)
        && writeInt(file, savedOffset(request_.countdownWord)) && writeInt(file, savedOffset(request_.watchWord))
        && writeInt(file, request_.watchValue) && writeFloat(file, startYaw_) && writeVector(file, direction_)
        && writeFloat(file, request_.arrivalDistance) && writeWord(file, request_.flags) && writeZeros(file, 1)
        && writeInt(file, state_) && writeInt(file, previousState_) && writeFloat(file, nearRadius_)
        && writeFloat(file, shapeRadius_) && writeZeros(file, 1) && writeVector(file, chaseGoal_)
        && writeByte(file, search_ ? 1 : 0);
    // The byte written just before tells the reader whether this record follows, so both must
    // depend on the same search_.
    if (ok && search_)
        ok = search_->save(file);
    ok = ok && writeInt(file, request_.stepCallback) && writeInt(file, request_.doneCallback)
        && writeInt(file, pendingResult) && writeInt(file, reachedWaypoints_) && writeInt(file, request_.searchBatch)
        && writeInt(file, request_.searchBudget) && writeZeros(file, 1);
    return ok ? 1 : 0;
}

int NewPathfinder::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    return readLayer(file) ? 1 : 0;
}

// Reads into locals first, so a refused layer leaves the members of this class as they were. The
// base record has been loaded by then and is not undone.
bool NewPathfinder::readLayer(std::FILE* file)
{
    std::uint32_t version = 0, alternate = 0, flags = 0;
    std::int32_t npc = 0, target = 0, moveMode = 0, countdown = 0, watch = 0, watchValue = 0;
    std::int32_t state = 0, previous = 0, stepCallback = 0, doneCallback = 0, success = 0, reached = 0;
    std::int32_t batch = 0, budget = 0;
    float approachRadius = 0, angle = 0, yaw = 0, arrival = 0, nearRadius = 0, shapeRadius = 0;
    Vector3 start, start2, finalGoal, currentGoal, requestGoal, reserved, offset, direction, chase;
    std::uint8_t hasSearch = 0;
    if (!(readWord(file, version) && version == layerVersion && readInt(file, npc) && readInt(file, target)
          && readFloat(file, approachRadius) && readFloat(file, angle) && readVector(file, start)
          && readVector(file, start2) && readVector(file, finalGoal) && readVector(file, currentGoal)
          && readVector(file, requestGoal) && readVector(file, reserved) && readVector(file, offset)
          && readInt(file, moveMode) && readWord(file, alternate) && readInt(file, countdown) && readInt(file, watch)
          && readInt(file, watchValue) && readFloat(file, yaw) && readVector(file, direction)
          && readFloat(file, arrival) && readWord(file, flags) && skipWords(file, 1) && readInt(file, state)
          && readInt(file, previous) && readFloat(file, nearRadius) && readFloat(file, shapeRadius)
          && skipWords(file, 1) && readVector(file, chase) && readByte(file, hasSearch)))
        return false;
    std::int32_t* countdownWord = nullptr;
    std::int32_t* watchWord = nullptr;
    // The walker must be an entry of the table, while the target may also be -1 for none. An
    // offset of -1 passes too and leaves its pointer null.
    if (npc < 0 || npc >= NPCRecord::tableSize || target < -1 || target >= NPCRecord::tableSize
        || !npcFieldFromSaveOffset(countdown, countdownWord) || !npcFieldFromSaveOffset(watch, watchWord)
        || !knownState(state) || !knownState(previous) || hasSearch > 1)
        return false;
    // The second start copy and the reserved vector are left out because nothing keeps them.
    for (const Vector3& v : {start, finalGoal, currentGoal, requestGoal, offset, direction, chase})
        if (!isFinite(v))
            return false;
    for (const float v : {approachRadius, angle, yaw, arrival, nearRadius, shapeRadius})
        if (!finite(v))
            return false;
    std::unique_ptr<PathSearch> search;
    if (hasSearch) {
        search = std::make_unique<PathSearch>();
        if (!search->load(file))
            return false;
    }
    // These words lie behind the search record, so they can be read only after search->load has
    // consumed exactly its own part.
    if (!(readInt(file, stepCallback) && readInt(file, doneCallback) && readInt(file, success)
          && readInt(file, reached) && readInt(file, batch) && readInt(file, budget) && skipWords(file, 1))
        || !knownCallback(stepCallback) || !knownCallback(doneCallback))
        return false;

    request_ = PathRequest{};
    request_.npc = npc;
    request_.goalX = requestGoal.x;
    request_.goalY = requestGoal.y;
    request_.goalZ = requestGoal.z;
    request_.moveMode = moveMode;
    request_.countdownWord = countdownWord;
    request_.watchWord = watchWord;
    request_.watchValue = watchValue;
    // Either source sets the bit: flags 0x2 with a nonzero alternate word gives 0x6.
    request_.flags = flags | (alternate ? PathFlag::Alternate : 0);
    request_.arrivalDistance = arrival;
    request_.targetNpc = target;
    request_.approachAngle = angle;
    request_.stepCallback = stepCallback;
    request_.doneCallback = doneCallback;
    request_.searchBatch = batch;
    request_.searchBudget = budget;
    approachRadius_ = approachRadius;
    startPosition_ = start;
    finalGoal_ = finalGoal;
    currentGoal_ = currentGoal;
    requestGoal_ = requestGoal;
    approachOffset_ = offset;
    startYaw_ = yaw;
    direction_ = direction;
    state_ = state;
    previousState_ = previous;
    nearRadius_ = nearRadius;
    shapeRadius_ = shapeRadius;
    chaseGoal_ = chase;
    search_ = std::move(search);
    pendingResult = success;
    reachedWaypoints_ = reached;
    constructed_ = 1;
    // Marks moverCount as raised and not yet lowered; the count itself is not touched here.
    busy_ = true;
    ended_ = false;
    NPCRecord* record = getNpcRecord(npc);
    if (record && record->name[0])
        setName((std::string("NewPathfinder(") + record->getName() + ")").c_str());
    return true;
}

// The walker comes first: the owner, the watch and the search all need it. When it is gone, the
// walk fails before any of them is set up.
void NewPathfinder::postLoad()
{
    ItemProcess::postLoad();
    walker_ = makeWalker(request_.npc);
    if (!walker_ || !walker_->present()) {
        fail();
        return;
    }
    walker_->setOwner(this);
    watchTarget();
    // The search borrows the walker that walker_ owns. Until it has one, PathSearch::probe finds
    // no ground and turns down each cell it tests.
    if (search_)
        search_->setWalker(walker_.get());
}

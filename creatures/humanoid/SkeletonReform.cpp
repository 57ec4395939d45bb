/*
 * Advances a re-forming by one stage at a time from run(): wait, claim the bones, set up the
 * flight, fly, swap in the NPC. The flags gathered and assembling mark the stage reached and are
 * saved with the flight data, so a loaded process goes on mid-flight. Claiming a bone clears its
 * solid flag, so the exits that leave bones behind go through restoreSolidity. Poses, movement and
 * frame time come from SkeletonBoneWorld.
 */
#include "creatures/humanoid/SkeletonReform.h"

#include "core/Random.h"
#include "core/SaveFields.h"
#include "creatures/humanoid/SkeletonBoneWorld.h"
#include "npc/CombatSystem.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemProcessLookup.h"
#include "world/ItemSearch.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace {

constexpr int MostCandidates = 32;
constexpr float RadiansPerDegree = 3.14159265f / 180.0f;
constexpr float SpeedUnit = 0.064f;

float distance(const Vector3& a, const Vector3& b)
{
    return (a - b).length();
}

std::uint32_t frameMs()
{
    const SkeletonBoneWorld& world = SkeletonBoneWorld::get();
    return world.frameMs ? world.frameMs() : 0;
}

bool finiteTurn(const Quaternion& q)
{
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// Guards load: with a NaN in a position, the distance tests in stepAssembling would stay false and
// the bone could never arrive.
bool finitePart(const SkeletonReform::Part& p)
{
    return isFinite(p.targetPosition) && isFinite(p.startPoint) && finiteTurn(p.targetOrientation)
        && finiteTurn(p.turnOrientation) && isFinite(p.spinAxis) && std::isfinite(p.spinRate)
        && isFinite(p.movingTarget);
}

} // namespace

SkeletonReform::SkeletonReform()
{
    setName("SkeletonReform");
    procType = ProcType;
    setRunMask(RunMask);
}

SkeletonReform::SkeletonReform(Item* waistBone) : SkeletonReform()
{
    timer = randomInRange(15000, 30000);
    waist = ItemHandle(waistBone);
    addItem(waistBone);
    setMapToCurrent();
}

SkeletonReform* SkeletonReform::startFor(Item* waistBone)
{
    if (!Item::isLive(waistBone) || findItemProcess(waistBone, ProcType))
        return nullptr;
    return new SkeletonReform(waistBone);
}

void SkeletonReform::run()
{
    const std::uint32_t ms = frameMs();
    // The run that uses up the timer still returns, so work begins one run later: 10 ms left and a
    // 16 ms frame give -6, and the next run passes this test.
    if (timer >= 1) {
        timer -= static_cast<std::int32_t>(ms);
        return;
    }
    if (!gathered) {
        if (gatherParts()) {
            gathered = 1;
        } else {
            // gatherParts may have claimed some rows before it failed. They must turn solid again,
            // or the next attempt's candidate test would pass over them.
            restoreSolidity();
            timer = randomInRange(6000, 18000);
        }
        return;
    }
    // Checked before each flight step, since stepAssembling merely skips a missing bone and could
    // then never count all parts as arrived.
    if (!allPartsShown()) {
        restoreSolidity();
        terminate();
        return;
    }
    if (!assembling) {
        startAssembling();
    } else if (stepAssembling(ms)) {
        finish();
        terminate();
    }
}

bool SkeletonReform::gatherParts()
{
    Item* centreBone = waist.get();
    if (!centreBone)
        return false;
    const WorldPoint around = centreBone->getWorldPosition();
    for (int row = 0; row < SkeletonPartTable::count; ++row) {
        Item* found[MostCandidates + 1] = {};
        const int count = collectItemsOfType(found, MostCandidates + 1, around, gatherRadius,
                                             SkeletonPartTable::row(row).itemType, ItemSearch::exactType);
        Item* candidate = nullptr;
        // The solid flag doubles as the free mark: a claim clears it below, so neither a later row
        // of the same type nor another re-forming can take the same bone.
        for (int n = 0; n < count && !candidate; ++n)
            if ((found[n]->flags() & Item::flagSolid) && !found[n]->isCompact())
                candidate = found[n];
        if (!candidate)
            return false;
        // A bone someone holds stays unclaimed: the next check ends the process.
        if (candidate->getProperty(busyProperty) != 0)
            continue;
        parts[static_cast<std::size_t>(row)].part = ItemHandle(candidate);
        candidate->setFlagWord(candidate->flags() & ~Item::flagSolid);
    }
    return true;
}

void SkeletonReform::startAssembling()
{
    SkeletonBoneWorld& world = SkeletonBoneWorld::get();
    Quaternion ignored;
    world.modelPose(waist.get(), centre, ignored);
    // This first body serves as a template: its nodes give the places the bones fly to. finish()
    // replaces it with a visible one.
    body = createItemOfType(reformedNpc, WorldPoint(centre), 0);
    if (combatSystem)
        combatSystem->destroyCombatant(reformedNpc);
    if (Item* target = body.get())
        world.hideBody(target);
    for (int row = 0; row < SkeletonPartTable::count; ++row) {
        Part& p = parts[static_cast<std::size_t>(row)];
        p.targetPosition = centre;
        p.targetOrientation = Quaternion();
        world.nodePose(body.get(), SkeletonPartTable::nameId(row), p.targetPosition, p.targetOrientation);
        p.startPoint = p.movingTarget = centre;
        p.secondPhase = 0;
        Item* bone = p.part.get();
        Vector3 at = centre;
        Quaternion pose;
        world.modelPose(bone, at, pose);
        // Crossing straight down with the way to the centre gives a level axis at right angles to
        // the flight: for a way of (10, 0, 5) it is (0, -10, 0). A bone exactly above or below the
        // centre gets a zero axis, which stepAssembling takes as no tumbling.
        p.spinAxis = Vector3(0.0f, 0.0f, -1.0f).cross(centre - at);
        p.spinRate = static_cast<float>(randomInRange(10, 30)) * RadiansPerDegree;
        if (bone)
            bone->playSound("Reserved 2", nullptr, 0);
    }
    assembling = 1;
    // All bones share one speed, about 0.021 to 0.064 units a millisecond. At the top speed a bone
    // 512 units away needs 8 s to the centre.
    speed = static_cast<float>(randomInRange(33, 100)) * 0.01f * SpeedUnit;
}

// Arrival is normally counted at the start of a step, so a bone that lands in this frame counts in
// the next one.
bool SkeletonReform::stepAssembling(std::uint32_t ms)
{
    SkeletonBoneWorld& world = SkeletonBoneWorld::get();
    int arrived = 0;
    for (Part& p : parts) {
        Item* bone = p.part.get();
        if (!bone)
            continue;
        Vector3 at;
        Quaternion pose;
        world.modelPose(bone, at, pose);
        if (distance(at, p.targetPosition) < arriveDistance) {
            ++arrived;
            continue;
        }
        const float secondLength = distance(p.targetPosition, p.startPoint);
        // At the centre the flight turns to the bone's place. The pose held now becomes the start
        // of the turn, and this frame's step already heads for the new target.
        if (!p.secondPhase && distance(at, p.startPoint) < arriveDistance) {
            p.movingTarget = p.targetPosition;
            p.turnOrientation = pose;
            p.secondPhase = 1;
            // A place at the centre itself leaves no second flight to share out: the bone goes there.
            if (secondLength < arriveDistance) {
                world.moveItem(p.part, p.targetPosition, p.targetOrientation);
                ++arrived;
                continue;
            }
        }
        const float longest = static_cast<float>(ms) * speed;
        const Vector3 way = p.movingTarget - at;
        const float left = way.length();
        // Never flies past the target: 16 ms at 0.032 allow 0.512 units, so a way of 2 units is
        // scaled by 0.256, while one of 0.3 is finished at once.
        const Vector3 next = left > longest ? at + way * (longest / left) : p.movingTarget;
        Quaternion turned = pose;
        if (p.secondPhase) {
            // The share of the second flight flown once this step is taken: whole at the place.
            const float share = secondLength > 0.0f
                                    ? std::clamp((secondLength - distance(p.targetPosition, next)) / secondLength, 0.0f, 1.0f)
                                    : 1.0f;
            // Tied to distance and not to time, so turn and flight end together: with 30 of 40
            // units still to go the share is 0.25.
            turned = Quaternion::slerp(p.turnOrientation, p.targetOrientation, share);
            turned.normalize();
        } else if (p.spinAxis.length() > 0.0f) {
            // Adds this frame's tumble to the present pose: at 30 degrees a second, 16 ms turn it
            // 0.48 degrees. Normalizing keeps rounding errors from building up over many frames.
            turned = Quaternion::product(
                pose, Quaternion::fromAxisAngle(p.spinAxis, p.spinRate * static_cast<float>(ms) / 1000.0f));
            turned.normalize();
        }
        world.moveItem(p.part, next, turned);
    }
    return arrived == SkeletonPartTable::count;
}

void SkeletonReform::finish()
{
    for (Part& p : parts) {
        if (Item* bone = p.part.get())
            destroyItemInMap(bone, 0);
        p.part.release();
    }
    if (Item* hidden = body.get())
        destroyItemInMap(hidden, 0);
    body = createItemOfType(reformedNpc, WorldPoint(centre), 0);
    Item* made = body.get();
    if (!made)
        return;
    made->setFlagWord(made->flags() | Item::flagSolid);
    if (!SkeletonBoneWorld::get().placeNpc(reformedNpc, centre))
        body.destroy();
}

bool SkeletonReform::allPartsShown() const
{
    return std::all_of(parts.begin(), parts.end(), [](const Part& p) {
        const Item* bone = p.part.get();
        return Item::isLive(bone) && (bone->flags() & Item::flagShown);
    });
}

void SkeletonReform::restoreSolidity()
{
    for (Part& p : parts)
        if (Item* bone = p.part.get(); Item::isLive(bone))
            bone->setFlagWord(bone->flags() | Item::flagSolid);
}

// The write order is the format: load reads the same fields in the same order, so a change here
// needs the same change there.
int SkeletonReform::save(std::FILE* file)
{
    if (ItemProcess::save(file) != 1 || !writeInt(file, saveVersion))
        return 0;
    for (const Part& p : parts)
        if (!writeWord(file, p.part.save()) || !writeVector(file, p.targetPosition) || !writeVector(file, p.startPoint)
            || !writeQuaternionWxyz(file, p.targetOrientation) || !writeQuaternionWxyz(file, p.turnOrientation)
            || !writeVector(file, p.spinAxis) || !writeFloat(file, p.spinRate) || !writeVector(file, p.movingTarget)
            || !writeByte(file, p.secondPhase))
            return 0;
    const bool written = writeInt(file, timer) && writeByte(file, gathered) && writeByte(file, assembling)
        && writeWord(file, waist.save()) && writeWord(file, body.save()) && writeVector(file, centre)
        && writeFloat(file, speed);
    return written ? 1 : 0;
}

// Reads the record into locals and assigns at the end, so a short file, a newer version or a
// non-finite number leaves this class's own fields as they were. The base record has been loaded
// by then.
int SkeletonReform::load(std::FILE* file)
{
    std::int32_t version = 0;
    if (ItemProcess::load(file) != 1 || !readInt(file, version) || version > saveVersion)
        return 0;
    std::array<std::uint32_t, SkeletonPartTable::count> rows{};
    std::array<Part, SkeletonPartTable::count> read;
    for (std::size_t n = 0; n < read.size(); ++n) {
        Part& p = read[n];
        if (!readWord(file, rows[n]) || !readVector(file, p.targetPosition) || !readVector(file, p.startPoint)
            || !readQuaternionWxyz(file, p.targetOrientation) || !readQuaternionWxyz(file, p.turnOrientation)
            || !readVector(file, p.spinAxis) || !readFloat(file, p.spinRate) || !readVector(file, p.movingTarget)
            || !readByte(file, p.secondPhase) || !finitePart(p))
            return 0;
    }
    std::int32_t readTimer = 0;
    std::uint8_t readGathered = 0, readAssembling = 0;
    std::uint32_t waistRow = 0, bodyRow = 0;
    Vector3 readCentre;
    float readSpeed = 0.0f;
    if (!readInt(file, readTimer) || !readByte(file, readGathered) || !readByte(file, readAssembling)
        || !readWord(file, waistRow) || !readWord(file, bodyRow) || !readVector(file, readCentre)
        || !readFloat(file, readSpeed) || !isFinite(readCentre) || !std::isfinite(readSpeed))
        return 0;
    for (std::size_t n = 0; n < read.size(); ++n) {
        // The copy brings along the empty handle of read[n], so the handle must be loaded after
        // it.
        parts[n] = read[n];
        // A row that no longer names an item loads as no bone.
        parts[n].part.load(rows[n]);
    }
    timer = readTimer;
    gathered = readGathered;
    assembling = readAssembling;
    waist.load(waistRow);
    body.load(bodyRow);
    centre = readCentre;
    speed = readSpeed;
    return 1;
}

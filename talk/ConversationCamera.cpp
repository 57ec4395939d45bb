/*
 * Turns a camera block into one scripted-camera shot and sometimes a slow follow-up.
 * aimConversationCamera settles whom to frame, the mode, heading and distance;
 * placeConversationCamera tests the view through isCameraShotClear and falls back to angles around
 * the speaker. Headings are degrees until they are handed to those two, which take radians. What
 * outlives a call sits in the talk (last speaker, last distance, hold) and in the block, so the
 * order of reads and writes matters.
 */
#include "talk/ConversationCamera.h"

#include "core/CrashBox.h"
#include "core/Random.h"
#include "npc/NPCRecord.h"
#include "talk/CameraBlock.h"
#include "talk/ConversationProcess.h"
#include "talk/TalkWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr int MoveMs = 700;
constexpr int CutMs = 1;
constexpr float FarApart = 400.0f;

float headingToward(const Vector3& delta)
{
    // Inverse of viewDirection on the ground plane: delta (1, 0) gives 180 - 90 = 90 degrees, and
    // viewDirection at 90 degrees and pitch 0 points to (1, 0).
    return 180.0f + std::atan2(-delta.x, delta.y) * RadToDeg;
}

float raised(float distance, float minimum)
{
    return distance < minimum ? minimum : distance;
}

float wrapPi(float a)
{
    const float pi = std::numbers::pi_v<float>;
    // Takes off whole turns, so a wish of 350 degrees against a current 10 gives -20, the short
    // way round, not 340.
    while (a > pi)
        a -= 2.0f * pi;
    while (a < -pi)
        a += 2.0f * pi;
    return a;
}

Vector3 viewDirection(float heading, float pitch)
{
    return Vector3(std::sin(heading) * std::cos(pitch), -std::cos(heading) * std::cos(pitch), std::sin(pitch));
}

} // namespace

float getCreatureHeightFactor(Item* item, float factor)
{
    if (!item)
        return 0.0f;
    const int type = item->type();
    if (type == 305)
        return 200.0f;
    if (type == 237)
        return 50.0f;
    const Type* record = Type::get(type);
    if (type == 217 || (record && record->baseType == 217))
        return 100.0f;
    const TalkWorld& world = TalkWorld::get();
    if (!world.fast(item) || !world.modelHeight)
        return 0.0f;
    return world.modelHeight(item) * factor;
}

bool isCameraShotClear(const Vector3& at, float heading, float pitch, float distance, int flags, Item* item)
{
    const TalkWorld& world = TalkWorld::get();
    if (!item || !world.fast(item) || !world.segmentBlocked)
        return true;
    // The eye sits behind the point along the view, so a positive pitch puts it below. Heading 0,
    // pitch 0 and distance 200 put it at y + 200.
    const Vector3 eye = at - viewDirection(heading, pitch) * distance;
    if (world.segmentBlocked(eye, at, item->type(), false))
        return false;
    if ((flags & ConversationShot::Moving) && world.viewCameraPosition &&
        world.segmentBlocked(world.viewCameraPosition(), at, -1, true))
        return false;
    return true;
}

bool placeConversationCamera(const Vector3& at, float heading, float pitch, float distance, int durationMs,
                             int flags, Item* item)
{
    const TalkWorld& world = TalkWorld::get();
    auto start = [&](const Vector3& point, float h, float d, int duration, int f) {
        if (world.startScriptedCamera)
            world.startScriptedCamera(point, h, pitch, d, duration, f);
    };
    if (isCameraShotClear(at, heading, pitch, distance, flags, item)) {
        start(at, heading, distance, durationMs, flags);
        return true;
    }
    Vector3 own = at;
    float ownHeading = 0.0f;
    if (item) {
        own = world.position(item);
        own.z += getCreatureHeightFactor(item, 0.7f);
        ownHeading = world.itemHeading ? world.itemHeading(item) : 0.0f;
    }
    // Degrees from the item's own heading: facing 90, the tries are 120, 60 and 270. The last
    // starts untested, so a blocked scene still gets a shot.
    constexpr float turns[3] = {30.0f, -30.0f, 180.0f};
    constexpr float fallbackDistance = 100.0f;
    for (int i = 0; i < 3; ++i) {
        const float h = (ownHeading + turns[i]) * DegToRad;
        if (i == 2 || isCameraShotClear(own, h, pitch, fallbackDistance, ConversationShot::Hold, item)) {
            start(own, h, fallbackDistance, durationMs, ConversationShot::Hold);
            // False even though a shot was started: the caller learns that its own framing is not
            // the one in use.
            return false;
        }
    }
    return false;
}

float turnSpeakerToward(int npc, const Vector3& own, const Vector3& other, int otherNpc)
{
    const TalkWorld& world = TalkWorld::get();
    const float heading = headingToward(world.delta(own, other));
    NPCRecord* record = getNpcRecord(npc);
    Item* item = record ? record->getItem() : nullptr;
    const bool posed = record && ((record->flags & NPCFlag::PostureA) ||
                                  (record->stateFlags & (NPCStateFlag::Inert | NPCStateFlag::PostureB)));
    const bool steering = npc == 0 && world.avatarSteersShip && world.avatarSteersShip();
    if (posed || steering)
        return item && world.itemHeading ? world.itemHeading(item) : heading;
    float current = 0.0f;
    // controllerHeading answers in radians. Differences up to 0.05, about 3 degrees, start no
    // turn; the answer is the heading after the turn.
    if (world.fast(item) && world.controllerHeading && world.controllerHeading(item, current) &&
        std::fabs(wrapPi(heading * DegToRad - current)) > 0.05f && world.startTurnToAngle) {
        world.startTurnToAngle(npc, heading * DegToRad);
        logMessage("talk: NPC %d faces NPC %d", npc, otherNpc);
    }
    return heading;
}

void aimConversationCamera(CameraBlock& block, ConversationProcess& talk, Item* speaker)
{
    const TalkWorld& world = TalkWorld::get();
    if (!speaker || talk.cameraHold == 1 || talk.hasTriggerCamera())
        return;
    bool mayKeep = true;
    // Hold 2 is a release: it is used up here and rules out keeping the present view. Under a
    // trigger camera the release stays pending.
    if (talk.cameraHold == 2) {
        talk.cameraHold = 0;
        mayKeep = false;
    }
    const int speakerType = speaker->type();
    // With flag 0x20 a speaker who goes on talking keeps the present shot about seven times in
    // ten, and block and talk stay unchanged.
    if (mayKeep && (block.shotFlags & 0x20) && speakerType == talk.lastShotSpeaker && randomBelow(10) >= 3)
        return;
    // Compare before the last speaker is overwritten; the reuse of the distance further down
    // depends on it.
    const bool sameSpeaker = speakerType == talk.lastShotSpeaker;
    talk.lastShotSpeaker = speakerType;
    if (block.shotMode == 0)
        return;
    if (talk.minCameraDistance > 0.0f)
        block.minDistance = talk.minCameraDistance;

    Vector3 speakerPos = world.position(speaker);
    const bool avatarSpeaks = speakerType == 0;
    NPCRecord* listener = avatarSpeaks ? talk.getParticipant(0) : ConversationProcess::avatarRecord();
    if (!listener)
        return;
    Item* listenerItem = listener->getItem();
    Vector3 listenerPos = world.position(listenerItem);
    float heading = 0.0f;
    if (block.shotFlags & 1)
        heading = turnSpeakerToward(speakerType, speakerPos, listenerPos, listener->getIndex());
    else if (world.itemHeading)
        heading = world.itemHeading(speaker);
    // A block target replaces the listener in the framing only; the turn above, if asked for, was
    // toward the listener.
    if (Item* target = block.target.get()) {
        listenerPos = world.position(target);
        listenerItem = target;
        heading = headingToward(world.delta(speakerPos, listenerPos));
    }
    talk.noteCameraMoved();

    // The pick replaces mode 1 in the block, so later use of the same block repeats it. With even
    // draws the odds are 15 percent each for 3 and 4, 21 for 2 and 24.5 each for 6 and 7.
    if (block.shotMode == 1) {
        if (randomBelow(10) < 3)
            block.shotMode = randomBelow(10) < 5 ? 3 : 4;
        else
            block.shotMode = randomBelow(10) < 3 ? 2 : (randomBelow(10) < 5 ? 6 : 7);
    }
    int mode = block.shotMode;
    float offset = static_cast<float>(block.angleOffset);
    if ((block.shotFlags & 8) && !avatarSpeaks)
        offset = -offset;
    heading += offset;
    if (block.shotFlags & 2) {
        speakerPos.z += getCreatureHeightFactor(speaker, 0.55f);
        listenerPos.z += getCreatureHeightFactor(listenerItem, 0.55f);
    }
    const float d = world.delta(speakerPos, listenerPos).length();
    float distance = block.distance;
    // Changes the local mode only, so the block keeps its own. Past 400 a two-shot would have to
    // stand more than 1.3 x 400 = 520 away.
    if (d > FarApart) {
        distance = 150.0f;
        mode = 2;
    }
    const float minimum = block.minDistance;
    distance = raised(distance, minimum);
    const float pitch = static_cast<float>(block.pitch) * DegToRad;

    if (mode == 3 || mode == 4) {
        Vector3 first = speakerPos;
        Vector3 second = listenerPos;
        float twoShotOffset = static_cast<float>(block.angleOffset);
        // Swapping reverses delta and so turns the heading by 180 degrees, which keeps the camera
        // on the same side of the pair whichever speaks.
        if ((block.shotFlags & 8) && avatarSpeaks) {
            std::swap(first, second);
            twoShotOffset = -twoShotOffset;
        }
        const Vector3 delta = world.delta(first, second);
        // Ninety degrees less than headingToward, so before the offset the view crosses the line
        // between the two at a right angle.
        const float twoShotHeading = 90.0f + std::atan2(-delta.x, delta.y) * RadToDeg + twoShotOffset;
        const float twoShotDistance = raised(std::max(1.3f * d, 200.0f), minimum);
        const Vector3 middle = first + delta * 0.5f;
        if (mode == 3)
            placeConversationCamera(middle, twoShotHeading * DegToRad, pitch, twoShotDistance, MoveMs,
                                    ConversationShot::Moving | ConversationShot::Hold, speaker);
        else
            placeConversationCamera(middle, twoShotHeading * DegToRad, pitch, twoShotDistance, CutMs,
                                    ConversationShot::Hold, speaker);
        return;
    }

    heading = std::fmod(heading, 360.0f);
    if (block.shotFlags & 4)
        distance = raised(randomBelow(10) < 5 ? 200.0f : 150.0f, minimum);
    // A speaker with two shots in a row keeps the first distance, over the random pick and the
    // block's value.
    if (sameSpeaker && talk.lastShotDistance > 0.0f)
        distance = talk.lastShotDistance;
    talk.lastShotDistance = distance;

    if (mode == 2) {
        // Mode 2 settles on 150 after the distance was stored, so the next line still reuses the
        // stored one.
        if (block.shotFlags & 4)
            distance = raised(150.0f, minimum);
        placeConversationCamera(speakerPos, heading * DegToRad, pitch, distance, CutMs, ConversationShot::Hold,
                                speaker);
        return;
    }
    if (mode != 6 && mode != 7 && mode != 8)
        return;
    const int flags = mode == 8 ? ConversationShot::Hold : ConversationShot::Moving | ConversationShot::Hold;
    // After a fallback the camera is not where the follow-up would start from, so none is made.
    if (!placeConversationCamera(speakerPos, heading * DegToRad, pitch, distance, MoveMs, flags, speaker))
        return;
    float followHeading = heading;
    float followDistance = distance;
    if (mode == 6) {
        followHeading = static_cast<float>(block.shot6Angle) + heading;
    } else {
        followDistance = block.secondDistance;
        if (block.shotFlags & 4)
            followDistance = randomBelow(10) < 5 ? 300.0f : 100.0f;
        followDistance = raised(followDistance, minimum);
    }
    // The follow-up takes 5000 to 7999 ms and has no fallback: if its view is blocked, the first
    // shot simply stands.
    if (isCameraShotClear(speakerPos, followHeading * DegToRad, pitch, followDistance,
                          ConversationShot::Moving | ConversationShot::Hold, speaker) &&
        world.scriptedCameraRunning && world.scriptedCameraRunning() && world.followUpScriptedCamera)
        world.followUpScriptedCamera(speakerPos, followHeading * DegToRad, pitch, followDistance,
                                     5000 + randomBelow(3000));
}

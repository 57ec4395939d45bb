/*
 * Stages the cleansing of a shrine as a process that advances through numbered stages, one switch
 * step per run. The avatar walks up, turns and kneels, a talk with the shrine decides between
 * refusal and acceptance, and on acceptance the effects play, the restored parts appear and a
 * closing talk ends it. Stages move on by three signals: the avatar becoming idle, flag bits set
 * on the shrine item, and animation callbacks, which reach the process by its pid. Stages 4 and -1
 * do nothing but wait for such a callback. The view, pointer and interface state saved in stage 0
 * is given back on both the refused and the accepted path.
 */
#include "usecode/ShrineCleansing.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WeatherSystem.h"
#include "effects/WorldEffects.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "scene/ViewState.h"
#include "talk/ConversationEntryState.h"
#include "talk/ConversationProcess.h"
#include "talk/TalkWorld.h"
#include "usecode/NpcWalks.h"
#include "usecode/ScriptedCamera.h"
#include "usecode/ScriptedCameraHooks.h"
#include "usecode/TriggerSystem.h"
#include "usecode/TurnToAngleProcess.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cmath>
#include <vector>

namespace {

// One shrine, found by its own tag. rune and secondPiece are item types, searchTag is the tag
// shared by the corrupt piece and the restored parts, virtue goes to the effects as their first
// parameter, and markerTag names the spot where the avatar is to stand.
struct ShrineRow {
    int tag, rune, secondPiece, searchTag, virtue, markerTag;
};

constexpr ShrineRow shrineRows[] = {
    {65535, 4883, 4956, 1034, 3, 52058}, {65534, 4889, 4938, 1280, 5, 49999}, {65533, 4884, 5472, 1300, 6, 49998},
    {65532, 4887, 5468, 1310, 2, 49997}, {65531, 4885, 5496, 1320, 8, 49996}, {65530, 4890, 5288, 1330, 1, 49995},
    {65529, 4886, 5508, 1340, 4, 49994}, {65528, 4888, 5291, 1350, 7, 49993},
};

constexpr int MarkerType = 1134;
constexpr int CorruptPieceType = 4382;
constexpr int RestoredBaseType = 3239;
constexpr int MaxCandidates = 255;
constexpr std::uint32_t SolidFlag = 0x2;
constexpr std::uint32_t TranslucentFlag = 0x1000;
constexpr std::uint32_t PlateMarks = 0x10000 | 0x20000;
constexpr std::uint32_t SearchHidden = 0x100 | 0x40000;
constexpr int TranslucencyProperty = 32;
constexpr int HudNone = 2;
constexpr int MouseLook = 0;
// The square of 4 world units.
constexpr float ArrivalRadiusSquared = 16.0f;
constexpr int ReadyChecks = 3;
constexpr int VirtueEffect = 37;
constexpr int RefusalSample = 934;
constexpr int RefusalSampleKey = 2;
// Frame callback slots: the marker role carries this in place of the process.
constexpr std::int32_t MarkerMark = -1;

enum Animation : std::int32_t { Gesture = 423, Kneel = 464, KneelDown = 465, Rise = 466, Stand = 172 };

Item* avatarItem()
{
    UsecodeWorld* world = usecodeWorld();
    return world ? world->avatar() : nullptr;
}

Vector3 positionOf(const Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    return Vector3::fromPosition(world ? world->position(item) : item->getWorldPosition());
}

// The first solid, live item of the type within the search radius of the shrine.
Item* firstSolidOfType(Item* shrine, int type)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return nullptr;
    std::vector<Item*> near;
    world->collectInSphere(positionOf(shrine), ShrineCleansing::SearchRadius, near, 768);
    int candidates = 0;
    for (Item* item : near) {
        if (!Item::isLive(item) || item->type() != type)
            continue;
        // Only live items of the wanted type count towards the limit, solid or not; the search
        // gives up at the 256th.
        if (++candidates > MaxCandidates)
            break;
        if (item->flags() & SolidFlag)
            return item;
    }
    return nullptr;
}

Item* taggedNear(Item* shrine, int tag, int type)
{
    UsecodeWorld* world = usecodeWorld();
    return world ? world->findItemOfTypeWithTag(world->currentMap(), tag, type, world->position(shrine),
                                                static_cast<int>(ShrineCleansing::SearchRadius))
                 : nullptr;
}

// The two kinds of callback arrange their values differently. A marker brings its number in value,
// MarkerMark in first and the pid in second; an end brings the pid in value and its argument in
// first. An end argument of -1 would therefore be taken for a marker.
void onFrameEvent(std::int32_t animation, std::int32_t value, const ItemHandle&, std::int32_t first,
                  std::int32_t second)
{
    if (first == MarkerMark)
        ShrineCleansing::animationEvent(animation, value, second, 0);
    else
        ShrineCleansing::animationEvent(animation, ShrineCleansing::AnimationEnded, value, first);
}

const int noParameters[4] = {-1, -1, -1, -1};

} // namespace

ShrineCleansing::ShrineCleansing(Item* shrine) : shrine_(shrine)
{
    setName("ShrineCleansing");
    procType = 0;
    setRunMask(63);
    addItem(shrine);
    // The tags in the table are distinct, so at most one row matches; with none, the part handles
    // are not assigned here.
    for (const ShrineRow& row : shrineRows) {
        if (row.tag != shrine->tag())
            continue;
        rune_ = ItemHandle(firstSolidOfType(shrine, row.rune));
        secondPiece_ = ItemHandle(firstSolidOfType(shrine, row.secondPiece));
        corruptPiece_ = ItemHandle(taggedNear(shrine, row.searchTag, CorruptPieceType));
        restoredBase_ = ItemHandle(taggedNear(shrine, row.searchTag, RestoredBaseType));
        // This part has the same type as secondPiece_ but is found by tag, while secondPiece_ is
        // the first solid item of that type nearby.
        restoredPiece_ = ItemHandle(taggedNear(shrine, row.searchTag, row.secondPiece));
        virtue_ = row.virtue;
        markerTag_ = row.markerTag;
    }
    for (const ItemHandle* piece : {&rune_, &secondPiece_})
        if (Item* item = piece->get())
            item->releaseMotion();
    // The sequence is never saved: the avatar is held from its start, so that no save falls
    // between the pieces laid and the avatar ready for the first stage.
    if (NPCRecord* record = getNpcRecord(0))
        record->setScriptHeld();
}

ShrineCleansing::~ShrineCleansing()
{
    for (ItemHandle* handle :
         {&shrine_, &rune_, &secondPiece_, &effectItem_, &corruptPiece_, &restoredBase_, &restoredPiece_})
        handle->release();
}

// Has to run before the first play, whose requests name the callback only by AnimationCallback.
void ShrineCleansing::registerCallback()
{
    FrameCallbackTable::setAnimation(AnimationCallback, onFrameEvent);
}

void ShrineCleansing::animationEvent(std::int32_t animation, std::int32_t kind, std::int32_t process,
                                     std::int32_t argument)
{
    // Looked up by pid because a clip can outlast the sequence; the cast also turns away a pid
    // that belongs to another kind of process.
    auto* self = dynamic_cast<ShrineCleansing*>(getProcess(process));
    if (!self || self->hasFlag(Process::FlagTerminated))
        return;
    // A callback shows that an animation did run, so the fallback for a refused one is dropped and
    // cannot set a stage of its own.
    self->refusedStage_ = -1;
    if (kind == AnimationEnded) {
        // A gesture cut short (another clip took the avatar's channels) ends without its markers:
        // their stages come first, in order.
        if (animation == Gesture && argument != RepeatArgument && argument != IgnoreArgument &&
            self->gestureMarkers_ < 2) {
            logMessage("ritual: shrine gesture ended before its markers");
            self->reachGestureMarker(2);
        }
        if (argument == RepeatArgument) {
            // The clip is only noted here and started by the next run. Clearing repeatAnimation_
            // is what ends the kneeling loop.
            if (self->repeatAnimation_) {
                self->pendingAnimation_ = animation;
                self->pendingArgument_ = RepeatArgument;
            }
        } else if (argument != IgnoreArgument) {
            self->callbackStage(argument);
        }
        return;
    }
    if (animation == Gesture && (kind == 1 || kind == 2))
        self->reachGestureMarker(kind);
}

// Makes up for skipped markers and ignores repeated ones: if marker 2 comes first, stages 12 and
// 13 are both raised, and a later marker 1 does nothing.
void ShrineCleansing::reachGestureMarker(std::int32_t marker)
{
    for (; gestureMarkers_ < marker; ++gestureMarkers_)
        callbackStage(12 + gestureMarkers_);
}

// A stage is entered at once only while the sequence is waiting and nothing is queued before it.
// If stages 12 and 13 arrive together at -1, 12 is taken now and 13 waits until run has handled 12
// and gone back to -1.
void ShrineCleansing::callbackStage(std::int32_t stage)
{
    if ((stage_ == -1 || stage_ == 4) && queuedStages_.empty())
        stage_ = stage;
    else
        queuedStages_.push_back(stage);
}

void ShrineCleansing::logStage()
{
    if (stage_ == loggedStage_)
        return;
    loggedStage_ = stage_;
    logMessage("ritual: shrine stage %d", static_cast<int>(stage_));
}

// Ready means that no mover is left on the avatar's record and its movement controller is idle; an
// avatar without a controller counts as ready.
bool ShrineCleansing::avatarReady() const
{
    const NPCRecord* record = getNpcRecord(0);
    if (record && record->moverCount != 0)
        return false;
    Item* avatar = avatarItem();
    const QOMovementCon* controller = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
    return !controller || controller->isIdle();
}

// The argument comes back when the clip ends: either the stage to enter next or one of the special
// values for repeating and ignoring. The clip is requested with both an end callback and a marker
// callback.
void ShrineCleansing::play(std::int32_t animation, std::int32_t argument, std::int32_t idle, float speed)
{
    currentAnimation_ = -1;
    Item* avatar = avatarItem();
    QOAnimCon* anim = Item::isLive(avatar) ? avatar->getAnimController() : nullptr;
    AnimRequest request;
    request.animationId = animation;
    request.speed = speed;
    request.restart = 1;
    request.callbacks[CallbackAnimEnd] = {AnimationCallback, getPid(), argument};
    request.callbacks[CallbackEvent] = {AnimationCallback, MarkerMark, getPid()};
    if (anim && anim->transitionToAnimation(request)) {
        currentAnimation_ = animation;
        if (idle >= 0)
            anim->setIdleAnimation(idle);
        return;
    }
    // No callback will come: remember where it would have led.
    if (argument == RepeatArgument || argument == IgnoreArgument)
        return;
    // A refused gesture resumes at 12, not at its end stage 14, because stages 12 and 13 do the
    // work its markers would have triggered.
    refusedStage_ = animation == Gesture ? 12 : argument;
    refusedWaitMs_ = 0;
}

// Stands in for the callback of a refused clip: after AnimationWaitMs of frame time spent in a
// waiting stage, the sequence goes on where the clip would have led. In other stages the time does
// not count.
void ShrineCleansing::waitForRefusedAnimation()
{
    if (refusedStage_ < 0 || (stage_ != 4 && stage_ != -1))
        return;
    UsecodeWorld* world = usecodeWorld();
    refusedWaitMs_ += world ? world->frameStep() : 0;
    if (refusedWaitMs_ < AnimationWaitMs)
        return;
    if (!refusalNoted_) {
        refusalNoted_ = true;
        logMessage("ritual: shrine animation refused; the sequence goes on at stage %d", static_cast<int>(refusedStage_));
    }
    stage_ = refusedStage_;
    // With no gesture playing, no markers will come, so this makes stages 12, 13 and 14 follow one
    // another by themselves.
    markersByHand_ = refusedStage_ == 12;
    refusedStage_ = -1;
}

bool ShrineCleansing::talkRuns() const
{
    const Item* shrine = shrine_.get();
    for (Process* p = firstProcess(-1); p; p = nextProcess()) {
        const auto* talk = dynamic_cast<const ConversationProcess*>(p);
        if (talk && talk->getNpcItem().get() == shrine)
            return true;
    }
    return false;
}

// Linear fade of the storm scale; a duration of 0 means none is running. From 1 to 0.5, a quarter
// of the way gives 0.875. The last step writes fadeTo_ itself, so overshooting the time does not
// overshoot the value.
void ShrineCleansing::stepFade()
{
    if (fadeDuration_ == 0)
        return;
    UsecodeWorld* world = usecodeWorld();
    fadeElapsed_ += world ? world->frameStep() : 0;
    const float t = static_cast<float>(fadeElapsed_) / static_cast<float>(fadeDuration_);
    if (t >= 1.0f) {
        weatherSystem.stormRadiusScale = fadeTo_;
        fadeDuration_ = 0;
    } else {
        weatherSystem.stormRadiusScale = fadeFrom_ + (fadeTo_ - fadeFrom_) * t;
    }
}

// Waits for the avatar to come to rest, then saves each setting before changing it; restoreStaging
// depends on these saved values. Where a hook is missing, the saved mode is 0.
void ShrineCleansing::stage0(Item* shrine)
{
    if (!avatarReady())
        return;
    TalkWorld& talk = TalkWorld::get();
    if (talk.cursorPosition)
        talk.cursorPosition(savedCursorPos_[0], savedCursorPos_[1]);
    // Must be read before the next line switches the flag off, or the ending would give back the
    // wrong state.
    savedCameraSwitch_ = ViewState::pointerModeFlag ? 1 : 0;
    ViewState::pointerModeFlag = false;
    if (talk.setViewScripted)
        talk.setViewScripted(true);
    savedCursorMode_ = talk.pointerMode ? talk.pointerMode() : 0;
    if (talk.setPointerMode)
        talk.setPointerMode(MouseLook);
    if (talk.resyncPointer)
        talk.resyncPointer();
    savedHudMode_ = talk.setHudMode ? talk.setHudMode(HudNone) : 0;
    savedHudSlots_ = talk.setHudSlots ? talk.setHudSlots(0) : 0;
    Item* marker = taggedNear(shrine, markerTag_, MarkerType);
    // Without a marker the walk is skipped and the avatar turns to the shrine from where it
    // stands.
    if (!marker) {
        stage_ = 2;
        return;
    }
    startPathfindToPoint(0, positionOf(marker), 0, ArrivalRadiusSquared);
    stage_ = 1;
}

void ShrineCleansing::turnToShrine(Item* shrine)
{
    UsecodeWorld* world = usecodeWorld();
    Item* avatar = avatarItem();
    if (world && avatar) {
        const Vector3 d = world->wrapDelta(positionOf(shrine), positionOf(avatar));
        // The angle is 0 for a delta along +y and a quarter turn for one along -x. The turn is
        // skipped without a world or an avatar, but the stage still moves on.
        startTurnToAngle(0, nullptr, std::atan2(-d.x, d.y), nullptr, 0);
    }
    stage_ = 3;
}

// Called each run until the talk yields something. TurnOver is a refusal and wins if both flags
// are set; MantraAccepted goes on to stage 8. A talk that is gone with neither flag set counts as
// a refusal too, so the avatar is not left kneeling.
void ShrineCleansing::answerOfFirstTalk(Item* shrine)
{
    const std::uint32_t flags = shrine->flags();
    const bool talkOver = !(flags & (MantraAccepted | TurnOver)) && !talkRuns();
    if ((flags & TurnOver) || talkOver) {
        shrine->maskFlags(~TurnOver);
        if (talkOver) {
            logMessage("ritual: shrine talk ended without an answer; taken as a refusal");
            releaseScriptedCameraHold();
        }
        stage_ = 4;
        // Stops the kneeling loop, so that a late end of the Kneel clip does not start it again
        // over the Rise.
        repeatAnimation_ = 0;
        play(Rise, 7, Stand);
        if (CameraController* camera = ScriptedCameraHooks::get().camera ? ScriptedCameraHooks::get().camera() : nullptr)
            camera->shake(10.0f, 40);
        if (UsecodeWorld* world = usecodeWorld())
            world->playSample(RefusalSample, false, RefusalSampleKey, 100);
        return;
    }
    if (flags & MantraAccepted) {
        shrine->maskFlags(~MantraAccepted);
        stage_ = 8;
        if (triggerSystem)
            triggerSystem->triggerItem(shrine, 1, 0);
        // Starting from the present scale keeps the storm from jumping when the fade begins.
        fadeFrom_ = weatherSystem.stormRadiusScale;
        fadeTo_ = CalmStormScale;
        fadeDuration_ = CalmStormMs;
        fadeElapsed_ = 0;
    }
}

// Puts back what stage 0 saved, so it must not run before that stage has. Stage 7 calls it after a
// refusal and closingTalk before the last talk; it also frees the avatar from the script and
// resumes its activity.
void ShrineCleansing::restoreStaging()
{
    TalkWorld& talk = TalkWorld::get();
    ViewState::pointerModeFlag = savedCameraSwitch_ != 0;
    // The scripted flag is the opposite of the camera switch: a switch that was on means an
    // unscripted view.
    if (talk.setViewScripted)
        talk.setViewScripted(savedCameraSwitch_ == 0);
    if (talk.setPointerMode)
        talk.setPointerMode(savedCursorMode_);
    if (talk.setCursorPosition)
        talk.setCursorPosition(savedCursorPos_[0], savedCursorPos_[1]);
    if (talk.resyncPointer)
        talk.resyncPointer();
    if (NPCRecord* record = getNpcRecord(0))
        record->clearScriptHeld();
    resumeNpcActivity(0);
    if (talk.setHudMode)
        talk.setHudMode(savedHudMode_);
    if (talk.setHudSlots)
        talk.setHudSlots(savedHudSlots_);
}

// Glides the view back over 700 ms to the pose before the camera chain; does nothing when no
// scripted camera runs.
void ShrineCleansing::replaceScriptedCamera()
{
    if (!ScriptedCamera::running())
        return;
    TalkWorld& talk = TalkWorld::get();
    if (talk.startScriptedCamera)
        talk.startScriptedCamera(Vector3(), 0.0f, 0.0f, 150.0f, 700, ScriptedCamera::Return);
    // Asked for again, since the call above may have put another camera in the slot. Stage 0 had
    // turned the switch off, so the camera is given the value saved there to hand back when the
    // chain ends.
    if (ScriptedCamera* camera = ScriptedCamera::running())
        camera->setSavedCameraSwitch(savedCameraSwitch_ != 0);
}

// Swaps the corrupt shrine for the restored one: running effects are stopped, the corrupt piece is
// destroyed, the shrine takes the default appearance of CorruptPieceType, and the translucency set
// in stage 9 is undone.
void ShrineCleansing::restoreShrineParts(Item* shrine)
{
    for (const ItemHandle* handle : {&shrine_, &rune_, &secondPiece_})
        if (handle->get())
            Poof::stopEffectsOnItem(*handle);
    UsecodeWorld* world = usecodeWorld();
    if (Item* corrupt = corruptPiece_.get(); corrupt && world)
        world->destroyItem(corrupt);
    if (const Type* type = Type::get(CorruptPieceType); type && world)
        world->setAppearance(shrine, type->defaultAppearance);
    if (world)
        world->setProperty(shrine, TranslucencyProperty, 0);
    shrine->maskFlags(~TranslucentFlag);
    for (const ItemHandle* handle : {&restoredBase_, &restoredPiece_}) {
        Item* part = handle->get();
        if (!part || !world)
            continue;
        part->maskFlags(~SearchHidden);
        // The part is placed again at its own position and orientation and its velocity is zeroed,
        // so it appears where it already stood.
        world->place(part, world->position(part), world->orientation(part), false);
        world->setVelocity(part, Vector3(), Vector3());
        logMessage("ritual: shrine part %d shown", static_cast<int>(part->type()));
    }
}

void ShrineCleansing::closingTalk(Item* shrine)
{
    // Comes before the talk, so the avatar is no longer held by the script and the interface is
    // back when the conversation starts.
    restoreStaging();
    shrine->maskFlags(~PlateMarks);
    if (ScriptedCamera* camera = ScriptedCamera::running())
        camera->hold();
    startTalkWithEntryState(LastEntry, [shrine] { shrine->use(nullptr); });
    stage_ = 15;
}

// Waits while the last talk runs without TurnOver. The flag ends the sequence, and so does a talk
// that is gone without setting it; only then is the camera hold released from here.
void ShrineCleansing::finish(Item* shrine)
{
    const bool answered = shrine->flags() & TurnOver;
    if (!answered && talkRuns())
        return;
    shrine->maskFlags(~TurnOver);
    if (!answered) {
        logMessage("ritual: shrine talk ended without an answer; taken as the end of the sequence");
        releaseScriptedCameraHold();
    }
    if (NPCRecord* record = getNpcRecord(0))
        record->clearScriptHeld();
    // The shrine has a record of its own in the conversation, which must be freed as well as the
    // avatar's.
    if (NPCRecord* record = ConversationProcess::recordOfItem(shrine_))
        record->clearScriptHeld();
    fail();
}

void ShrineCleansing::run()
{
    Item* shrine = shrine_.get();
    if (!Item::isLive(shrine)) {
        fail();
        return;
    }
    // A repeat is started before the switch, so a stage that plays another clip in the same run
    // has the last word.
    if (pendingAnimation_ != -1) {
        play(pendingAnimation_, pendingArgument_);
        pendingAnimation_ = -1;
    }
    stepFade();
    waitForRefusedAnimation();
    // One queued stage per run, so the code of each is carried out before the next takes its
    // place.
    if ((stage_ == -1 || stage_ == 4) && !queuedStages_.empty()) {
        stage_ = queuedStages_.front();
        queuedStages_.erase(queuedStages_.begin());
    }
    logStage();
    Item* avatar = avatarItem();
    const int parameters[4] = {virtue_, -1, -1, -1};
    switch (stage_) {
    case 0:
        stage0(shrine);
        break;
    case 1:
        if (avatarReady())
            stage_ = 2;
        break;
    case 2:
        turnToShrine(shrine);
        break;
    case 3:
        // A busy run does not reset idleChecks_, so the ready runs counted here need not follow
        // one another.
        if (avatarReady() && ++idleChecks_ >= ReadyChecks) {
            // Set before play, so an end reported during the call already finds the sequence
            // waiting.
            stage_ = 4;
            play(KneelDown, 5);
        }
        break;
    case 5:
        // Kneel is both the clip and the idle animation; RepeatArgument has its end ask for the
        // same clip again.
        play(Kneel, RepeatArgument, Kneel);
        repeatAnimation_ = 1;
        startTalkWithEntryState(FirstEntry, [shrine] { shrine->use(nullptr); });
        stage_ = 6;
        break;
    case 6:
        answerOfFirstTalk(shrine);
        break;
    case 7:
        restoreStaging();
        replaceScriptedCamera();
        fail();
        break;
    case 8:
        // The shrine's flags serve as step signals: MantraAccepted for stages 6, 8 and 10,
        // TurnOver for 9. Each stage clears the bit it used, or the next wait on that bit would
        // pass at once.
        if (shrine->flags() & MantraAccepted) {
            shrine->maskFlags(~MantraAccepted);
            stage_ = 9;
            createSpellEffectAtItem(VirtueEffect, 3604, shrine, parameters);
            PoofEmitter* glow = createSpellEffectAtPoint(VirtueEffect, 3601, positionOf(shrine), parameters);
            // Of the two effects only this one is remembered, because stage 9 has to stop it.
            effectItem_ = glow ? glow->item : ItemHandle();
        }
        break;
    case 9:
        if (shrine->flags() & TurnOver) {
            shrine->maskFlags(~TurnOver);
            stage_ = 10;
            if (effectItem_.get())
                Poof::stopEffectsOnItem(effectItem_);
            createSpellEffectAtItem(VirtueEffect, 3605, shrine, parameters);
            if (Item* rune = rune_.get())
                createSpellEffectItemToPoint(VirtueEffect, 3602, rune, positionOf(shrine), parameters);
            if (Item* piece = secondPiece_.get())
                createSpellEffectItemToPoint(VirtueEffect, 3603, piece, positionOf(shrine), parameters);
            // Full translucency together with the flag set below; restoreShrineParts takes both
            // back.
            if (UsecodeWorld* world = usecodeWorld())
                world->setProperty(shrine, TranslucencyProperty, 255);
            shrine->setFlagWord(shrine->flags() | TranslucentFlag);
        }
        break;
    case 10:
        if (shrine->flags() & MantraAccepted) {
            shrine->maskFlags(~MantraAccepted);
            stage_ = 4;
            play(Rise, 11, Stand);
            repeatAnimation_ = 0;
        }
        break;
    case 11:
        // The waiting stage and the marker count are set before the clip starts, so its markers
        // lead to 12 and 13 and its end to 14.
        stage_ = -1;
        gestureMarkers_ = 0;
        play(Gesture, 14, -1, 0.35f);
        break;
    case 12:
        if (avatar)
            createSpellEffectItemToItem(VirtueEffect, 3606, avatar, shrine, parameters);
        // Normally the second marker brings stage 13; without a gesture the step is taken here.
        stage_ = markersByHand_ ? 13 : -1;
        break;
    case 13:
        restoreShrineParts(shrine);
        stage_ = markersByHand_ ? 14 : -1;
        break;
    case 14:
        closingTalk(shrine);
        break;
    case 15:
        finish(shrine);
        break;
    // Stages 4 and -1 end up here and leave only by a callback, a queued stage or the wait for a
    // refused clip.
    default:
        break;
    }
    logStage();
}

void createShrineCleansing(Item* shrine)
{
    // The pointer is not kept: animation callbacks find the process again through getProcess.
    if (Item::isLive(shrine))
        new ShrineCleansing(shrine);
}

void releaseScriptedCameraHold()
{
    ScriptedCamera::releaseHold();
}

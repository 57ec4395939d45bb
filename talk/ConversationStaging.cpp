// Staging a conversation and undoing it: holds, control, pointer, music, interface bar, listener,
// the camera's return and the fight after the talk.
#include "talk/ConversationProcess.h"

#include "core/CrashBox.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "talk/DestinationRequest.h"
#include "talk/TalkWorld.h"
#include "talk/TypedAnswerRequest.h"
#include "world/Item.h"

namespace {

constexpr int StagedCameraMode = 2;
constexpr int FreeCursor = 1;
constexpr int LoweredMusic = 30;
constexpr int HiddenHudMode = 2;
constexpr int ReturnMoveMs = 700;

} // namespace

// restoreCamera undoes the staging if it is still in force. The active conversation is cleared
// only when it is this one, so another talk that has registered itself meanwhile keeps its place.
ConversationProcess::~ConversationProcess()
{
    typedAnswerRequest.reset();
    destinationRequest.reset();
    restoreCamera();
    TalkWorld& world = TalkWorld::get();
    if (world.activeConversation && world.setActiveConversation && world.activeConversation() == this)
        world.setActiveConversation(nullptr);
    clearLineQueue();
    // The order of the tests matters: takeDiaryUpdate is asked only once a HUD is known to exist,
    // so without one the update is not taken.
    if (world.takeDiaryUpdate && world.hudExists && world.hudExists() && world.takeDiaryUpdate() &&
        world.signalDiaryUpdate)
        world.signalDiaryUpdate();
    // The characters are let go by now: the player's input reaches the game again.
    logMessage("talk: %s ended", getName());
}

// The return move starts only if this talk moved the camera, a scripted camera is still running
// and the avatar was not already held when staging began. It comes before endStaging, which hands
// the saved control value to a scripted camera that is running at that point.
void ConversationProcess::restoreCamera()
{
    TalkWorld& world = TalkWorld::get();
    if (!avatarAlreadyHeld && cameraMoved && world.scriptedCameraRunning && world.scriptedCameraRunning() &&
        world.startReturnCamera)
        world.startReturnCamera(ReturnMoveMs);
    // endStaging clears staged, so the undoing cannot run twice.
    if (staged)
        endStaging();
}

// The bits in hudSaved tell which of the two values beginStaging really stored; a value that was
// not stored is never written back. With hudChanged at 0 the call does nothing.
void ConversationProcess::restoreHud()
{
    TalkWorld& world = TalkWorld::get();
    if (hudChanged && world.hudExists && world.hudExists()) {
        if ((hudSaved & HudModeSaved) && world.setHudMode)
            world.setHudMode(savedHudMode);
        if ((hudSaved & HudSlotsSaved) && world.setHudSlots)
            world.setHudSlots(savedHudSlots);
    }
}

void ConversationProcess::endSceneNow()
{
    TalkWorld& world = TalkWorld::get();
    // With cameraMoved at 0, a later restoreCamera starts no return move.
    cameraMoved = 0;
    // State 0 has to be set before checkEnded, which fails the process only for that state.
    state = 0;
    checkEnded();
    avatarRecord()->clearScriptHeld();
    if (world.scriptedCameraRunning && world.scriptedCameraRunning() && world.finishScriptedCamera)
        world.finishScriptedCamera();
    restoreHud();
    // Cleared after the restore, so that the restoreHud in endStaging does not write the old HUD
    // values a second time.
    hudChanged = 0;
}

void ConversationProcess::closeParticipantGumps()
{
    TalkWorld& world = TalkWorld::get();
    if (!world.closeItemGumps)
        return;
    // The participants fill the array from the front, so the first null entry ends the loop. The
    // one with the ObjectRecord index is represented by npcItem instead of its record's own item.
    for (int i = 0; i < MaxParticipants && participants[i]; ++i) {
        Item* item = participants[i]->getIndex() == ObjectRecord ? npcItem.get() : participants[i]->getItem();
        if (item)
            world.closeItemGumps(item);
    }
    if (Item* avatar = avatarRecord()->getItem())
        world.closeItemGumps(avatar);
}

// Whatever is changed after the avatar check is stored in the saved fields first, since endStaging
// relies on them. The participants are held in either case.
void ConversationProcess::beginStaging()
{
    TalkWorld& world = TalkWorld::get();
    staged = 1;
    for (int i = 0; i < MaxParticipants && participants[i]; ++i)
        participants[i]->setScriptHeld();
    if (world.stopAvatar)
        world.stopAvatar();
    if (world.setCameraMode)
        world.setCameraMode(StagedCameraMode);
    NPCRecord* avatar = avatarRecord();
    // Somebody else already holds the avatar. Control, pointer, music and HUD stay as they are,
    // and avatarAlreadyHeld makes endStaging skip their restore, because nothing was saved here.
    if (avatar->isScriptHeld()) {
        avatarAlreadyHeld = 1;
        return;
    }
    if (world.lookAtItem && avatar->getItem() && npcItem.get())
        world.lookAtItem(avatar->getItem(), npcItem.get());
    avatar->setScriptHeld();

    int x = 0;
    int y = 0;
    if (world.cursorPosition)
        world.cursorPosition(x, y);
    savedCursorX = x;
    savedCursorY = y;
    // The value returned by the call is kept as the control to put back; without the hook, 1 is
    // assumed.
    savedControl = world.setPlayerControl ? world.setPlayerControl(0) : 1;
    if (world.setViewScripted)
        world.setViewScripted(true);
    savedCursorMode = world.pointerMode ? world.pointerMode() : 0;
    if (world.setPointerMode)
        world.setPointerMode(FreeCursor);
    if (world.setMusicScale)
        world.setMusicScale(LoweredMusic);
    if (world.hudExists && world.hudExists()) {
        if (world.setHudMode) {
            savedHudMode = world.setHudMode(HiddenHudMode);
            hudSaved |= HudModeSaved;
        }
        if (world.setHudSlots) {
            savedHudSlots = world.setHudSlots(0);
            hudSaved |= HudSlotsSaved;
        }
    } else {
        // Nothing was saved without a HUD, so restoreHud must stay idle even if a HUD appears
        // before the talk ends.
        hudChanged = 0;
    }
    if (world.setConversationListener)
        world.setConversationListener(true);
    if (world.setActiveConversation)
        world.setActiveConversation(this);
}

// Gives the HUD back while the talk may still be staged. Clearing hudChanged keeps the later
// endStaging from overwriting what was done to the HUD in between.
void ConversationProcess::handBackInterfaceBar()
{
    TalkWorld& world = TalkWorld::get();
    if (!hudSaved || !hudChanged || !world.hudExists || !world.hudExists())
        return;
    restoreHud();
    hudChanged = 0;
}

// Clearing cameraMoved means no return move at the end; clearing triggerCamera means isWaiting no
// longer waits for the camera to finish.
void ConversationProcess::releaseTriggerCamera()
{
    cameraMoved = 0;
    triggerCamera = 0;
}

bool ConversationProcess::isAvatarOnSupport()
{
    TalkWorld& world = TalkWorld::get();
    Item* avatar = avatarRecord()->getItem();
    return avatar && world.ridesSupport && world.ridesSupport(avatar);
}

void ConversationProcess::endStaging()
{
    TalkWorld& world = TalkWorld::get();
    staged = 0;
    for (int i = 0; i < MaxParticipants && participants[i]; ++i) {
        participants[i]->clearScriptHeld();
        const Item* item = participants[i]->getItem();
        // Activity is resumed by the item's type, or by the record index when the record has no
        // item.
        resumeNpcActivity(item ? item->type() : participants[i]->getIndex());
    }
    // beginStaging stopped early in this case, so the saved fields hold nothing to restore. The
    // fights below are skipped too.
    if (avatarAlreadyHeld)
        return;
    NPCRecord* avatar = avatarRecord();
    if (world.endLookAt && avatar->getItem())
        world.endLookAt(avatar->getItem());
    if (world.setPlayerControl)
        world.setPlayerControl(savedControl);
    // If the player had no control before the talk, the view stays scripted after it.
    if (world.setViewScripted)
        world.setViewScripted(savedControl == 0);
    if (world.scriptedCameraRunning && world.scriptedCameraRunning() && world.setCameraRestoreControl)
        world.setCameraRestoreControl(savedControl);
    if (world.setPointerMode)
        world.setPointerMode(savedCursorMode);
    if (world.setCursorPosition)
        world.setCursorPosition(savedCursorX, savedCursorY);
    if (world.resyncPointer)
        world.resyncPointer();
    avatar->clearScriptHeld();
    resumeNpcActivity(0);
    // The scale goes back to a fixed 100, not to a saved value.
    if (world.setMusicScale)
        world.setMusicScale(100);
    restoreHud();
    if (world.setConversationListener)
        world.setConversationListener(false);
    if (!world.setEnemy)
        return;
    // Fights are set only after the holds on the participants and the avatar are released. A pair
    // is skipped when either side no longer exists, and the fight left pending by this talk comes
    // last.
    for (const auto& [attacker, target] : earlierFights) {
        if (attacker.get() && target.get())
            world.setEnemy(attacker.get(), target.get());
    }
    if (fightPending && fightAttacker.get() && fightTarget.get())
        world.setEnemy(fightAttacker.get(), fightTarget.get());
}

/*
 * Connects the talk system to the map, camera, sound, interface and combat by filling the one
 * shared TalkWorld with functions. Most of them fetch a global manager at the time of the call and
 * do nothing, or give a fallback answer, while it is missing. The functions that open a text,
 * choice or entry gump return a process that lives until the gump is gone, so that a talk can wait
 * for it; answers come back through a shared GumpAnswer into storage the caller supplied. The
 * animation part is added to the same TalkWorld at the end.
 */
#include "shell/GameTalkWorld.h"

#include "audio/SoundManager.h"
#include "core/DataFileNames.h"
#include "core/GameState.h"
#include "motion/collision/CollisionObject.h"
#include "motion/collision/CollisionWorld.h"
#include "motion/physics/GlobalPhysics.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "motion/supports/MovingSupport.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SpeechFile.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "scene/Element.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameSkygateInput.h"
#include "shell/GameTalkAnimations.h"
#include "shell/GameUsecodeWorld.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/PointerState.h"
#include "talk/TalkWorld.h"
#include "ui/ConversationTextGump.h"
#include "ui/DiaryNotes.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemAnchoredGump.h"
#include "ui/SpeechTextGump.h"
#include "ui/TextEntryGump.h"
#include "ui/VoicedTextGump.h"
#include "usecode/FadeItem.h"
#include "usecode/HeadTurning.h"
#include "usecode/RestorationProcess.h"
#include "usecode/ScriptedCamera.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

// Entry slots 0 to 2045 count as inside the fast area; 2046 and above mean the item has no entry
// there.
constexpr std::uint32_t NoFastAreaEntry = 2046;
// Read as seconds, this is nearly 2 hours 47 minutes and the next nearly 27 hours 47 minutes, so
// in practice something other than the display time ends these gumps.
constexpr int VoicedDisplaySeconds = 9999;
constexpr int ChoiceDisplaySeconds = 100000;

// A talk's camera moves need the world view; none starts while the game shuts down (a talk ended
// by the shutdown would rebind the fast area to a map about to be freed).
bool cameraMayStart()
{
    return gameApp && gameApp->worldView && gameMode != GameModeShuttingDown;
}

// Ends when its text gump is no longer bound to the item.
class TextGumpWait : public Process {
public:
    // The item is held by handle and looked up anew in each run. The gump is a plain pointer that
    // this class does not own and passes on just to tell which gump is meant.
    TextGumpWait(Item* item, Gump* gump) : item_(item), gump_(gump) { setName("TextGumpWait"); }
    void run() override
    {
        if (!isItemGumpOpen(ItemAnchoredGump::topRoot(), item_.get(), gump_))
            terminate();
    }

private:
    ItemHandle item_;
    const Gump* gump_;
};

// Ends when the choice or text-entry gump has closed, after handing its answer on.
class AnswerGumpWait : public Process {
public:
    // Both chosen and buffer belong to the caller, are written in a later run and must stay valid
    // until this process has ended. Either may be null when that kind of answer is not wanted.
    AnswerGumpWait(std::shared_ptr<GumpAnswer> answer, int* chosen, char* buffer, int limit)
        : answer_(std::move(answer)), chosen_(chosen), buffer_(buffer), limit_(limit)
    {
        setName("AnswerGumpWait");
    }
    // Runs at every end of the process, after a normal answer as well as when the talk is broken
    // off.
    ~AnswerGumpWait() override { answer_->cancel(); }
    void run() override
    {
        // Waiting goes on while the answer is open and still has its gump. A gump that vanished
        // without closing the answer ends the wait too.
        if (!answer_->closed && answer_->gump)
            return;
        // A choice counts only if the answer was closed; a gump lost in any other way yields -1.
        if (chosen_)
            *chosen_ = answer_->closed ? answer_->choice : -1;
        if (buffer_) {
            // strncpy writes no terminator when the text fills the limit, so the next line adds
            // one. With a limit of 10, a text of 12 characters leaves 10 characters and a zero at
            // index 10: the buffer needs limit + 1 bytes.
            std::strncpy(buffer_, answer_->text.c_str(), static_cast<std::size_t>(limit_));
            buffer_[limit_] = 0;
        }
        terminate();
    }

private:
    std::shared_ptr<GumpAnswer> answer_;
    int* chosen_;
    char* buffer_;
    int limit_;
};

// When no gump could be opened the answer is null, which leaves the talk nothing to wait for.
Process* waitForText(Item* item, Gump* gump)
{
    return gump ? new TextGumpWait(item, gump) : nullptr;
}

InterfaceBar* interfaceBar()
{
    GameViewGump* view = gameViewGump();
    return view ? view->interfaceBar : nullptr;
}

} // namespace

void installGameTalkWorld()
{
    TalkWorld& w = TalkWorld::get();
    w.frameMs = [] { return GameUsecodeWorld::instance().frameStep(); };
    w.currentMap = [] { return GameUsecodeWorld::instance().currentMap(); };
    w.inFastArea = [](Item* item) { return item->entrySlot() < NoFastAreaEntry; };
    // With no current store, every item counts as outside.
    w.outsideCurrentStore = [](Item* item) { return !currentItemStore || !currentItemStore->ownsRecord(item); };
    // The arguments change places: this hook takes a before b, while the world's function is given
    // b first. Keeping the same order would turn the sign of the difference round.
    w.wrapDelta = [](const Vector3& a, const Vector3& b) { return GameUsecodeWorld::instance().wrapDelta(b, a); };
    w.itemPosition = [](Item* item) { return GameUsecodeWorld::instance().modelPosition(item); };

    w.stopAvatar = [] { GameUsecodeWorld::instance().stopAvatar(); };
    w.makeSkygateInput = makeGameSkygateInput;
    w.setCameraMode = [](int mode) {
        if (gameApp && gameApp->worldView)
            gameApp->worldView->setCameraMode(mode);
    };
    w.lookAtItem = [](Item* looker, Item* target) { lookAtItem(looker, target, LookUntilStopped); };
    w.endLookAt = stopHeadTurn;
    // Without a game view the answer is 1, whatever was asked for.
    w.setPlayerControl = [](int enabled) {
        GameViewGump* view = gameViewGump();
        return view ? view->setInputEnabled(enabled) : 1;
    };
    w.setViewScripted = [](bool scripted) {
        if (gameApp && gameApp->viewState)
            gameApp->viewState->setScripted(scripted);
    };
    w.pointerMode = [] { return gameApp && gameApp->viewState ? gameApp->viewState->getMode() : 0; };
    // Mode 1 frees the cursor; every other value goes to mouse look.
    w.setPointerMode = [](int mode) {
        if (GameViewGump* view = gameViewGump())
            mode == 1 ? view->enterCursorMode() : view->enterMouseLook();
    };
    // The free cursor's place in the game view's pixels; setting it moves the system cursor too.
    w.cursorPosition = [](int& x, int& y) {
        x = pointerState.cursorX;
        y = pointerState.cursorY;
    };
    w.setCursorPosition = [](int x, int y) {
        pointerState.cursorX = x;
        pointerState.cursorY = y;
        gameViewWorld().moveSystemCursor(x, y);
    };
    w.resyncPointer = resyncPointer;
    w.setMusicScale = [](int percent) {
        if (soundManager)
            soundManager->setMusicScale(percent);
    };
    w.setConversationListener = [](bool on) {
        if (soundManager)
            soundManager->setConversationListener(on);
    };
    // Sets both listener switches to the same value, where the hook above touches just the
    // conversation one.
    w.setListenerSwitches = [](bool on) {
        if (soundManager) {
            soundManager->setConversationListener(on);
            soundManager->setCutsceneListener(on);
        }
    };
    w.setActiveConversation = [](ConversationProcess* talk) {
        if (fastArea)
            fastArea->setActiveConversation(talk);
    };
    w.activeConversation = []() -> ConversationProcess* { return fastArea ? fastArea->activeConversation() : nullptr; };
    w.hudExists = [] { return interfaceBar() != nullptr; };
    w.ridesSupport = [](Item* item) { return MovingSupport::findCarrying(item) != nullptr; };
    // Without an interface bar the requested mode comes back as the answer, so a caller always
    // gets a usable mode.
    w.setHudMode = [](int mode) { return interfaceBar() ? interfaceBar()->setMode(mode) : mode; };
    // The count is reduced to shown or not shown: 3 asks for showSlots(true), and without a bar
    // the answer is 1.
    w.setHudSlots = [](std::uint8_t shown) {
        return static_cast<std::uint8_t>(interfaceBar() ? interfaceBar()->showSlots(shown != 0) : shown != 0);
    };
    // Reads and clears the flag in one step, so one update is reported once: the first call
    // answers true, the next false.
    w.takeDiaryUpdate = [] { return std::exchange(DiaryNotes::updated, false); };
    w.signalDiaryUpdate = [] {
        if (InterfaceBar* bar = interfaceBar())
            bar->signalJournalNote();
    };
    w.closeItemGumps = [](Item* item) { closeItemGumps(ItemAnchoredGump::topRoot(), item); };
    w.setEnemy = [](Item* attacker, Item* target) {
        if (combatSystem)
            combatSystem->setEnemy(attacker, target);
    };
    // The combatant is looked up by the NPC's type; without a combat system or a combatant nothing
    // happens.
    w.enterCombat = [](Item* npc) {
        if (Combatant* combatant = combatSystem ? combatSystem->getCombatant(npc->type()) : nullptr)
            combatant->engage(false);
    };

    w.scriptedCameraRunning = [] { return ScriptedCamera::running() != nullptr; };
    // The target is cut to whole units toward zero: 10.9 becomes 10 and -10.9 becomes -10. The new
    // camera is not returned; the hooks that change or end a camera move find it through
    // ScriptedCamera::running().
    w.startScriptedCamera = [](const Vector3& at, float heading, float pitch, float distance, int ms, int flags) {
        if (cameraMayStart())
            new ScriptedCamera(gameApp->worldView, static_cast<int>(at.x), static_cast<int>(at.y),
                               static_cast<int>(at.z), heading, pitch, distance, ms,
                               static_cast<std::uint32_t>(flags), nullptr);
    };
    // Differs from the hook above in handing an item to the camera, where that one passes null.
    w.startItemCamera = [](const Vector3& at, float heading, float pitch, float distance, int ms, int flags,
                           Item* item) {
        if (cameraMayStart())
            new ScriptedCamera(gameApp->worldView, static_cast<int>(at.x), static_cast<int>(at.y),
                               static_cast<int>(at.z), heading, pitch, distance, ms,
                               static_cast<std::uint32_t>(flags), item);
    };
    w.fadeItem = [](Item* item, int ms, int from, int to, int endAction) -> Process* {
        return new FadeItem(item, static_cast<std::uint32_t>(ms), from, to, endAction, 0);
    };
    w.lookAtPoint = [](Item* looker, int ms, const Vector3& point) { lookAtPoint(looker, ms, point); };
    w.setHeadTurnRate = [](Item* item, float rate) { setHeadTurnRate(item, rate); };
    // Both lookups answer 0 on success and fill the local header and record, whose ids the sound
    // manager needs. If either name is unknown or a file is missing, no sound starts. The key the
    // call gives back is dropped, so the talk can't address this sound later.
    w.playTemplateSound = [](const char* category, const char* name) {
        SoundTemplateHeader header;
        SfxCategoryRecord record;
        if (!soundManager || !sfxTemplateFile || !sfxCategoryFile || sfxTemplateFile->findByName(name, &header) != 0 ||
            sfxCategoryFile->findByName(category, &record) != 0)
            return;
        std::int32_t key = 0;
        soundManager->playTemplate(static_cast<int>(header.id), record.id, false, &key);
    };
    // Adds a move to the running camera and starts no new one; with none running the request is
    // lost.
    w.followUpScriptedCamera = [](const Vector3& at, float heading, float pitch, float distance, int ms) {
        if (ScriptedCamera* camera = ScriptedCamera::running())
            camera->queueNextMove(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.z), heading,
                                  pitch, distance, ms);
    };
    // The camera is deleted here, so finish and clear must come first, and a pointer taken earlier
    // from ScriptedCamera::running() must not be used after this call.
    w.finishScriptedCamera = [] {
        if (ScriptedCamera* camera = ScriptedCamera::running()) {
            camera->finish();
            camera->clear();
            delete camera;
        }
    };
    // Goes to the running camera, not to the view as setPlayerControl does, and has no effect when
    // no camera runs.
    w.setCameraRestoreControl = [](int enabled) {
        if (ScriptedCamera* camera = ScriptedCamera::running())
            camera->setSavedInput(enabled != 0);
    };
    w.viewCameraPosition = [] { return gameApp && gameApp->worldView ? gameApp->worldView->eye() : Vector3(); };
    w.avatarSteersShip = [] { return avatarControl && avatarControl->shipMode != 0; };
    w.restoreScriptedCameraState = [] {
        if (ScriptedCamera* camera = ScriptedCamera::running())
            camera->restoreState();
    };
    // Position and angles are passed as zero, and the Return flag sets this move apart from one
    // with a target of its own.
    w.startReturnCamera = [](int ms) {
        if (cameraMayStart())
            new ScriptedCamera(gameApp->worldView, 0, 0, 0, 0.0f, 0.0f, 150.0f, ms,
                               ScriptedCamera::Moving | ScriptedCamera::Return, nullptr);
    };
    // The first hit that is not excused blocks the segment. With exceptType 600 and charactersPass
    // set, hits of types 600 and 40 are skipped, while one of type 700 answers true. Without the
    // physics world nothing blocks.
    w.segmentBlocked = [](const Vector3& from, const Vector3& to, int exceptType, bool charactersPass) {
        if (!globalPhysics)
            return false;
        for (const CollisionObject* hit : globalPhysics->collisionWorld().findObjectsOnSegment(from, to, true, false)) {
            // A collision object that has a root is judged by the root's item, so a part counts as
            // the whole it belongs to. A hit without an item gets type -1.
            const Item* item = hit->root ? hit->root->item : hit->item;
            const int type = item ? item->type() : -1;
            // The test for type >= 0 matters when exceptType is -1: otherwise every hit without an
            // item would be excused and walls of that kind would no longer block.
            if (type == exceptType && type >= 0)
                continue;
            // Types 0 to 511 are the characters; a hit without an item is kept out of this range
            // by its -1.
            if (charactersPass && type >= 0 && type < 512)
                continue;
            return true;
        }
        return false;
    };
    // The model's vertical extent times its scale: bounds from -10 to 80 at scale 2 give 180. An
    // item without a fast area entry or model has height 0.
    w.modelHeight = [](Item* item) {
        const FastAreaEntry* entry = currentItemStore ? currentItemStore->getFastAreaEntry(item) : nullptr;
        const Element* model = entry ? entry->element : nullptr;
        return model ? (model->maximum.z - model->minimum.z) * model->getScale().z : 0.0f;
    };
    w.startRestoration = [](Item* giver) { new RestorationProcess(giver); };
    w.releaseCameraHold = ScriptedCamera::releaseHold;

    w.showSpeechText = [](Item* item, const char* text, int textValue, int mode) {
        return waitForText(item, ItemAnchoredGump::open<SpeechTextGump>(item, text, textValue, true, mode));
    };
    // The second parameter is not used; the text shown comes from the third.
    w.showVoicedText = [](Item* item, const char*, const char* text, int sample, int volume, bool positional,
                          bool showText, int mode) {
        return waitForText(item, ItemAnchoredGump::open<VoicedTextGump>(item, text, sample, VoicedDisplaySeconds,
                                                                        true, positional, volume, showText, mode));
    };
    // The call returns before the player has chosen, and *chosen is not written until the wait
    // process sees the answer. A caller must wait for that process before reading it; a null
    // process means no answer will come.
    w.showChoiceBox = [](Item* chooser, const char* prompt, const char* const* texts, int count, int* chosen,
                         int mode) -> Process* {
        auto* gump = ItemAnchoredGump::open<ConversationTextGump>(chooser, prompt, texts, count,
                                                                  ChoiceDisplaySeconds, mode);
        return gump ? new AnswerGumpWait(gump->answer(), chosen, nullptr, 0) : nullptr;
    };
    w.showTextEntry = [](Item* item, const char* prompt, char* buffer, int limit, int width, int mode) -> Process* {
        auto* gump = ItemAnchoredGump::open<TextEntryGump>(item, prompt, limit, width, mode);
        return gump ? new AnswerGumpWait(gump->answer(), nullptr, buffer, limit) : nullptr;
    };
    // Any gump bound to the item counts here, not just one with speech.
    w.showsText = [](Item* item) { return findItemGump(ItemAnchoredGump::topRoot(), item) != nullptr; };
    w.setTalking = VoicedTextGump::setTalking;

    w.hasSpeechSample = [](int number) { return speechFile && speechFile->hasSample(number); };
    w.speechPlaying = [](Item* item) {
        // Status 5 alone counts as playing; every other status, or no sound manager, answers
        // false.
        return soundManager && soundManager->getSpeechStatus(ItemHandle(item)) == 5;
    };
    w.playSpeech = [](Item* item, int sample, int volume) {
        if (soundManager)
            soundManager->playSpeech(ItemHandle(item), sample, false, volume);
    };
    w.stopSpeech = [](Item* item) {
        if (soundManager)
            soundManager->stopSpeech(ItemHandle(item));
    };
    w.enableAudio = [] { return gameSettings.enableAudio.value != 0; };
    w.enableText = [] { return gameSettings.enableText.value != 0; };
    w.enableConvoReplies = [] { return gameSettings.enableConvoReplies.value != 0; };
    w.languageIsEnglish = [] { return languageIndex == 0; };

    // Works on the same TalkWorld, so the gesture and heading entries join those set above.
    installGameTalkAnimations(w);
}

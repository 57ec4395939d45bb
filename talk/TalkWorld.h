#pragma once
// What conversations need of the game beyond the NPC records, items and story flags: the map and
// fast area, the staging switches (control, pointer, music, listener, interface bar), the scripted
// camera and the collision test of its shots, turning and head turning, the talk gumps, speech,
// gesture animations and the fight after a talk. The game installs them; a missing hook does
// nothing and answers none (0, false, null), so a test fills only what it watches.

#include "core/Vector3.h"

#include <cstdint>

class Item;
class Process;
class ConversationProcess;

struct TalkWorld {
    // The frame's game-time step (ms).
    std::uint32_t (*frameMs)() = nullptr;
    // The current map's number; -1 for none.
    int (*currentMap)() = nullptr;
    // The item has an entry in the fast area.
    bool (*inFastArea)(Item* item) = nullptr;
    // The item's record lies outside the current map's item store.
    bool (*outsideCurrentStore)(Item* item) = nullptr;
    // b - a, folded on a wrapping current map; b - a without the hook.
    Vector3 (*wrapDelta)(const Vector3& a, const Vector3& b) = nullptr;
    // The item's world position; its stored x, y, z without the hook.
    Vector3 (*itemPosition)(Item* item) = nullptr;

    // Staging.
    void (*stopAvatar)() = nullptr;
    void (*setCameraMode)(int mode) = nullptr;
    // The head of looker follows target without a time limit; endLookAt ends it.
    void (*lookAtItem)(Item* looker, Item* target) = nullptr;
    void (*endLookAt)(Item* looker) = nullptr;
    // The player-control switch; answers the previous one.
    int (*setPlayerControl)(int enabled) = nullptr;
    void (*setViewScripted)(bool scripted) = nullptr;
    int (*pointerMode)() = nullptr;
    void (*setPointerMode)(int mode) = nullptr;
    void (*cursorPosition)(int& x, int& y) = nullptr;
    void (*setCursorPosition)(int x, int y) = nullptr;
    void (*resyncPointer)() = nullptr;
    // Percent of the music volume.
    void (*setMusicScale)(int percent) = nullptr;
    // The 3D listener follows the camera (true) or the avatar (false).
    void (*setConversationListener)(bool atCamera) = nullptr;
    // Both listener switches of the sound manager (off while a trigger holds the camera).
    void (*setListenerSwitches)(bool on) = nullptr;
    // The interface bar: whether it exists; setting mode or slots answers the previous value.
    bool (*hudExists)() = nullptr;
    int (*setHudMode)(int mode) = nullptr;
    std::uint8_t (*setHudSlots)(std::uint8_t shown) = nullptr;
    // Whether a diary entry was written since the last call (the flag is cleared); the interface
    // bar's signal of a diary update.
    bool (*takeDiaryUpdate)() = nullptr;
    void (*signalDiaryUpdate)() = nullptr;
    // The fast area's active conversation.
    void (*setActiveConversation)(ConversationProcess* talk) = nullptr;
    ConversationProcess* (*activeConversation)() = nullptr;
    void (*closeItemGumps)(Item* item) = nullptr;
    // CombatSystem::setEnemy.
    void (*setEnemy)(Item* attacker, Item* target) = nullptr;
    // The NPC's combatant enters combat with no target.
    void (*enterCombat)(Item* npc) = nullptr;

    // The scripted camera: a shot at the point (heading and pitch in radians), a follow-up move of
    // the running one, the return move to the avatar, and the control switch a running one
    // restores when it ends.
    bool (*scriptedCameraRunning)() = nullptr;
    void (*startScriptedCamera)(const Vector3& at, float heading, float pitch, float distance, int durationMs,
                                int flags) = nullptr;
    void (*followUpScriptedCamera)(const Vector3& at, float heading, float pitch, float distance,
                                   int durationMs) = nullptr;
    void (*startReturnCamera)(int durationMs) = nullptr;
    void (*setCameraRestoreControl)(int enabled) = nullptr;
    // Finishes the running scripted camera at once (its pose and state before the chain back, its
    // slot emptied, the camera deleted); nothing when none runs.
    void (*finishScriptedCamera)() = nullptr;
    // Gives back the running scripted camera's saved input, music and interface state, keeping the
    // camera; nothing when none runs.
    void (*restoreScriptedCameraState)() = nullptr;
    // The eye of the current view.
    Vector3 (*viewCameraPosition)() = nullptr;
    // Whether an object other than items of exceptType (and, with charactersPass, other than
    // characters, types 0 to 511) lies on the segment.
    bool (*segmentBlocked)(const Vector3& from, const Vector3& to, int exceptType, bool charactersPass) = nullptr;
    // The model's height times its scale; 0 without a model in the fast area.
    float (*modelHeight)(Item* item) = nullptr;
    // Headings are the model's turn about the vertical axis, half a turn from the way a character
    // faces. The item's heading in degrees; the movement controller's in radians (false without
    // one).
    float (*itemHeading)(Item* item) = nullptr;
    bool (*controllerHeading)(Item* item, float& radians) = nullptr;
    // A turn process for the NPC toward the heading (radians).
    void (*startTurnToAngle)(int npc, float heading) = nullptr;
    // The item rides a moving support.
    bool (*ridesSupport)(Item* item) = nullptr;
    // A scripted camera as startScriptedCamera, bound to the item (it ends when the item goes).
    void (*startItemCamera)(const Vector3& at, float heading, float pitch, float distance, int durationMs, int flags,
                            Item* item) = nullptr;
    // The card scene: a translucency fade of the item (FadeItem, answering its process; null when
    // none was made), the looker's head aimed at a point for a time, its head-turn rate (radians a
    // second) and a keyed 2D sound of a template's category, both named (nothing when either is
    // unknown).
    Process* (*fadeItem)(Item* item, int durationMs, int startLevel, int targetLevel, int endAction) = nullptr;
    void (*lookAtPoint)(Item* looker, int durationMs, const Vector3& point) = nullptr;
    void (*setHeadTurnRate)(Item* item, float rate) = nullptr;
    void (*playTemplateSound)(const char* category, const char* templateName) = nullptr;
    // The avatar steers a ship.
    bool (*avatarSteersShip)() = nullptr;

    // Gumps: each answers the gump's process (the talk waits for it), null when none was made.
    Process* (*showSpeechText)(Item* item, const char* text, int textValue, int displayMode) = nullptr;
    Process* (*showVoicedText)(Item* item, const char* name, const char* text, int sample, int volume,
                               bool positional, bool showText, int displayMode) = nullptr;
    // The choice box writes the picked index into *chosen before its process ends.
    Process* (*showChoiceBox)(Item* chooser, const char* prompt, const char* const* texts, int count, int* chosen,
                              int displayMode) = nullptr;
    // The text entry writes at most limit characters and a zero into buffer before its process ends;
    // fieldWidth is the field's width in pixels.
    Process* (*showTextEntry)(Item* item, const char* prompt, char* buffer, int limit, int fieldWidth,
                              int displayMode) = nullptr;
    // The item already shows a text gump.
    bool (*showsText)(Item* item) = nullptr;
    // Talking materials of the item's element.
    void (*setTalking)(Item* item, bool on) = nullptr;
    // The shrine's restoration of the avatar, given by the item; the scripted camera's hold ends.
    void (*startRestoration)(Item* giver) = nullptr;
    void (*releaseCameraHold)() = nullptr;
    // The stone circle's destination input for the conversation's held request.
    Process* (*makeSkygateInput)(ConversationProcess& talk) = nullptr;

    // Speech and the settings of section Conversation (EnableAudio, EnableText, EnableConvoReplies).
    bool (*hasSpeechSample)(int number) = nullptr;
    bool (*speechPlaying)(Item* item) = nullptr;
    void (*playSpeech)(Item* item, int sample, int volume) = nullptr;
    void (*stopSpeech)(Item* item) = nullptr;
    bool (*enableAudio)() = nullptr;
    bool (*enableText)() = nullptr;
    bool (*enableConvoReplies)() = nullptr;
    bool (*languageIsEnglish)() = nullptr;

    // Animations of a character's controller: the one playing (-1 none), the idle one, whether it
    // has a controller, whether its movement is idle; starting answers whether the controller took
    // it (its end reports to ConversationAnimationProcess::onAnimationEvent with the process and
    // key); clearing removes that callback from the animation.
    int (*currentAnimation)(Item* item) = nullptr;
    int (*idleAnimation)(Item* item) = nullptr;
    bool (*hasAnimationController)(Item* item) = nullptr;
    bool (*movementIdle)(Item* item) = nullptr;
    bool (*startAnimation)(Item* item, int animation, float speed, Process* callbackProcess, int key) = nullptr;
    void (*clearAnimationCallback)(Item* item, int animation) = nullptr;
    void (*restartIdleAnimation)(Item* item) = nullptr;

    // The calls with the fallbacks of missing hooks.
    int map() const { return currentMap ? currentMap() : -1; }
    bool fast(Item* item) const { return item && inFastArea && inFastArea(item); }
    Vector3 delta(const Vector3& a, const Vector3& b) const { return wrapDelta ? wrapDelta(a, b) : b - a; }
    Vector3 position(Item* item) const;
    bool setting(bool (*hook)()) const { return hook && hook(); }

    static TalkWorld& get();
};

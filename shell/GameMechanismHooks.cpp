/*
 * Fills the shared MechanismHooks so that usecode mechanisms can reach the view, maps, effects,
 * text entry and speech. The functions look up the game's globals when they are called, so the
 * game object and its view may be made after this runs. The skygate switch is the exception: it is
 * copied here, so the settings must be loaded first.
 */
#include "shell/GameMechanismHooks.h"

#include "audio/SoundManager.h"
#include "audio/archives/SoundDatabase.h"
#include "audio/archives/SpeechFile.h"
#include "effects/Poof.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameViewGump.h"
#include "usecode/MechanismHooks.h"
#include "usecode/ScriptedCamera.h"
#include "ui/GumpAnswer.h"
#include "ui/ItemAnchoredGump.h"
#include "ui/TextEntryGump.h"

void installMechanismHooks()
{
    MechanismHooks& hooks = MechanismHooks::get();
    hooks.startCamera = [](const Vector3& target, float yaw, float pitch, float distance, std::int32_t ms,
                           std::uint32_t flags, Item* item) {
        if (!gameApp || !gameApp->worldView)
            return;
        // The target is cut to whole units toward zero: 10.9 becomes 10 and -10.9 becomes -10.
        new ScriptedCamera(gameApp->worldView, static_cast<int>(target.x), static_cast<int>(target.y),
                           static_cast<int>(target.z), yaw, pitch, distance, ms, flags, item);
    };
    hooks.changeMapTo = [](int map, const Vector3& position, const Quaternion& orientation) {
        if (gameApp)
            gameApp->changeMap(map, nullptr, false, &position, &orientation, false);
    };
    hooks.stopEffect = [](int id) { Poof::stopEffect(id, false); };
    hooks.itemInHand = [](const Item* item) { return isItemInHand(item); };
    hooks.openTextEntry = [](Item* speaker, const char* prompt, int maxLength, int width,
                             int followMode) -> std::function<bool(std::string&)> {
        auto* entry = ItemAnchoredGump::open<TextEntryGump>(speaker, prompt, maxLength, width, followMode);
        // An empty function means that no entry opened; the caller must test for it before
        // calling.
        if (!entry)
            return {};
        // The returned function shares the answer, not the gump, and is meant for polling: false
        // with the text untouched until the answer is closed, then true with the text.
        std::shared_ptr<GumpAnswer> answer = entry->answer();
        return [answer](std::string& text) {
            if (!answer->closed)
                return false;
            text = answer->text;
            return true;
        };
    };
    hooks.canVoice = [](int speech) {
        return gameSettings.enableAudio.value != 0 && speechFile && speechFile->hasSample(speech);
    };
    hooks.playSpeech = [](Item* speaker, int speech, int volume) {
        if (soundManager)
            soundManager->playSpeech(ItemHandle(speaker), speech, false, volume);
    };
    hooks.testingSkygates = gameSettings.testingSkygates.value != 0;
}

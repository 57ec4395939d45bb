#pragma once
// What conversations reach of the game outside the talk library (the diary, the trigger scripts,
// the camera, the world clock): function pointers the game fills at start-up. An unset hook does nothing and answers its neutral value;
// the first call of each is logged ("talk: no <hook> hook").

#include <cstdint>

class ConversationLine;
class Item;

struct TalkHooks {
    // The diary: the line's displayed text appended as an entry, under the real date when realDate.
    void (*appendDiaryLine)(const ConversationLine& line, bool realDate) = nullptr;
    // The interface bar plays the pick-up sound of the item (nothing without an interface bar).
    void (*playPickupSound)(Item* item) = nullptr;
    // Runs trigger script which (0..3) of the item at once.
    void (*triggerItem)(Item* item, int which) = nullptr;
    // The running scripted camera (an identity only), null when none runs.
    const void* (*scriptedCamera)() = nullptr;
    // The pointer mode: 0 mouse-look, 1 free cursor.
    void (*setPointerMode)(int mode) = nullptr;
    // The world clock: clock units since midnight (540000 an hour).
    std::uint32_t (*clockTimeOfDay)() = nullptr;
};

// The hooks the game installed (all unset until then).
const TalkHooks& talkHooks();
void setTalkHooks(const TalkHooks& hooks);
// Logs "talk: no <name> hook" the first time an unset hook of that name is called.
void reportMissingTalkHook(const char* name);

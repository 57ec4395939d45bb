#pragma once
// What conversations reach of the game outside the talk library (the world clock): function
// pointers the game fills at start-up. An unset hook does nothing and answers its neutral value;
// the first call of each is logged ("talk: no <hook> hook").

#include <cstdint>

struct TalkHooks {
    // The world clock: clock units since midnight (540000 an hour).
    std::uint32_t (*clockTimeOfDay)() = nullptr;
};

// The hooks the game installed (all unset until then).
const TalkHooks& talkHooks();
void setTalkHooks(const TalkHooks& hooks);
// Logs "talk: no <name> hook" the first time an unset hook of that name is called.
void reportMissingTalkHook(const char* name);

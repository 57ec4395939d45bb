#pragma once
// Fills the conversations' hooks (TalkHooks) with the running game's interface, trigger system,
// camera, pointer and world clock.

void installTalkHooks();

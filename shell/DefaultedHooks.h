#pragma once
// The hooks and host methods the game leaves at their defaults on purpose, each with the reason.
// Everything else of every hook table and host interface is filled by the game's installers.

#include <span>

struct DefaultedHook {
    const char* table;  // the hook table or host interface: "TalkWorld", "BookHost"
    const char* member; // the hook or method
    const char* reason;
};

std::span<const DefaultedHook> defaultedHooks();

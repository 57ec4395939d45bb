#pragma once
// The hooks the game leaves empty on purpose, each with the reason. Every other hook of
// shell/InstalledHooks is filled by the game's installers.

#include <span>

struct DefaultedHook {
    const char* table;  // the hook table, class or namespace: "TalkWorld", "beast"; "" at global scope
    const char* member; // the hook
    const char* reason;
};

std::span<const DefaultedHook> defaultedHooks();

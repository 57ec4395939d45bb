#pragma once
// Every hook of the game by its qualified name ("TalkWorld::frameMs", "QOAnimCon::tickSource"),
// with whether it is filled now. The game's installers fill them at start-up; once they have run,
// the game names on standard error each empty hook that shell/DefaultedHooks does not list.

#include <span>
#include <string>
#include <vector>

#include "shell/DefaultedHooks.h"

struct InstalledHook {
    const char* name;
    // Whether the hook is filled; null for a hook that holds a default of its own, which its
    // setter puts back for null, so that it is never empty.
    bool (*filled)();
};

std::span<const InstalledHook> installedHooks();

// The hooks that are empty now and that defaulted does not name, in the order of hooks.
std::vector<std::string> emptyHooks(std::span<const InstalledHook> hooks, std::span<const DefaultedHook> defaulted);

// The line reportEmptyHooks writes for an empty hook: "hooks: TalkWorld::frameMs is empty".
std::string emptyHookLine(const std::string& name);

// Writes a line to standard error for each of the game's hooks that is empty and not listed.
// Run once start-up has installed everything; answers how many were empty.
int reportEmptyHooks();

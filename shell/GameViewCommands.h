#pragma once
// The key-map commands that act on the game view, the pointer, the heads-up bar, game time and a
// few test and cheat switches. Each handler decides which key events it acts on: a fresh press
// (0x20 without 0x10000), an auto-repeat (both) or a release (0x10000 alone).

#include <string_view>

#include "shell/KeyCommand.h"

class KeymapManager;

// Gives the game view's commands their handlers.
void registerGameViewCommands(KeymapManager* keymap);
// The twelve "shortcut_beltF1" to "shortcut_beltF12" commands with default keys F1 to F12.
void registerBeltCommands(KeymapManager* keymap);
// While the camera controller registers no "take_screenshot" of its own, the key's release writes a
// screenshot through the world view.
void registerScreenshotCommand(KeymapManager* keymap);

// Handlers of test commands the table does not register; a key map cannot reach them.
int toggleDebugCategoryCommand(const void* event, int category);
// The handler of such a command by its name (walk speed, light quality, sun colour, debug
// categories and probe tests), or null.
KeyCommandHandler findUnregisteredGameViewCommand(std::string_view name);

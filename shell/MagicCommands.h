#pragma once
// The key commands of magic besides "flush_spells" (the game view's): "recharge_mana" fills the
// avatar's mana; "spells_0-2", "spells_3-5" and "spells_6-8" set the avatar up to try the spells of
// those circles. The set-ups wipe the avatar's inventory and set story flags, so none has a default
// key. Each acts on every event of its command, press or not.

#include <string_view>

class KeymapManager;

void registerMagicCommands(KeymapManager* keymap);

// The handler of the "cast_..." commands, which no command name registers, so no key reaches it: on
// a fresh key press the avatar casts the named spell at no target (those without a spell class
// only run the cast's checks); "cast_mana_recover" starts a restoration of the avatar instead.
// Other names do nothing.
int castSpellCommand(const void* event, std::string_view name);

#pragma once
// The key commands of magic besides "flush_spells" (the game view's): "recharge_mana" fills the
// avatar's mana; "spells_0-2", "spells_3-5" and "spells_6-8" set the avatar up to try the spells of
// those circles. The set-ups wipe the avatar's inventory and set story flags, so none has a default
// key. Each acts on every event of its command, press or not.

class KeymapManager;

void registerMagicCommands(KeymapManager* keymap);

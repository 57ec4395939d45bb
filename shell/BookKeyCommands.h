#pragma once
// The key commands that open the journal and the spellbook, at a section when the command names one,
// and exit_game, which asks whether to quit.

class KeymapManager;

void registerBookCommands(KeymapManager* keymap);

#pragma once

// Starts the game from a character file named by the setting Start. True when the file's Init
// section has Version 100 and the game object was built and started from it. The character-file
// reader is not built yet: every file is refused, so start-up goes on normally.
bool loadAvatarStatsFile(const char* name);

#pragma once
// The sound's key commands: "flush_music" stops the music; three code-test commands switch the
// speaker configuration (surround, then stereo with geometry 10, alternating), stop every sound
// and append the sound dump to "barf.log". Each acts on a key press, not on its repeats.

void registerSoundCommands();

// The handlers, for the key map and for tests; the event is a GumpEvent.
int flushMusicCommand(const void* event);
int switchSpeakersCommand(const void* event);
int stopAllSoundsCommand(const void* event);
int dumpSoundsCommand(const void* event);

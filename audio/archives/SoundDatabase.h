#pragma once
// The seven archives of the sound database, one global object each, open from start-up to
// shut-down.

#include "audio/archives/SfxSampleCache.h"

#include <string>

class MusicFile;
class SpeechFile;
class SfxCategoryFile;
class SfxTemplateFile;
class SfxAssocFile;
class SfxEnvFile;

struct SoundDatabaseConfig {
    std::string soundFolder;  // the data folder's "sound" folder
    std::string speechPath;   // where speech.flx and music.flx were found
    std::string musicPath;
    SfxCacheSettings cache;
};

extern SfxSampleCache* sfxSampleCache;
extern MusicFile* musicFile;
extern SpeechFile* speechFile;
extern SfxCategoryFile* sfxCategoryFile;
extern SfxTemplateFile* sfxTemplateFile;
extern SfxAssocFile* sfxAssocFile;
extern SfxEnvFile* sfxEnvFile;

// The footstep sounds the creatures' footstep player uses: the category table entries found by
// name and the two footstep templates (-1 when absent).
struct FootstepSounds {
    int footstepsTemplate = -1;
    int echoTemplate = -1;
};
extern FootstepSounds footstepSounds;

// Opens sfx.flx (with its cache), music.flx, speech.flx, sfxcat.flx, sfxtmpl.flx, sfxassoc.flx and
// sfxenv.flx in that order, then resolves the footstep templates; true when every archive opened.
bool openSoundDatabase(const SoundDatabaseConfig& config);
// Closes and frees the seven archives.
void closeSoundDatabase();

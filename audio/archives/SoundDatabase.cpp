/*
 * Creates, opens and frees the global archive objects. Opening first closes whatever was open,
 * then fills the pointers and looks up the footstep templates by name. Users reach the archives
 * through these globals, which are null before opening and after closing.
 */
#include "audio/archives/SoundDatabase.h"

#include "audio/archives/MusicFile.h"
#include "audio/archives/SfxAssocFile.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxEnvFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SpeechFile.h"

SfxSampleCache* sfxSampleCache = nullptr;
MusicFile* musicFile = nullptr;
SpeechFile* speechFile = nullptr;
SfxCategoryFile* sfxCategoryFile = nullptr;
SfxTemplateFile* sfxTemplateFile = nullptr;
SfxAssocFile* sfxAssocFile = nullptr;
SfxEnvFile* sfxEnvFile = nullptr;
FootstepSounds footstepSounds;

namespace {

std::string inFolder(const std::string& folder, const char* name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    // Adds a slash only where the folder does not end in one: "sound" and "sound/" both give
    // "sound/sfx.flx".
    return folder + (last == '/' || last == '\\' ? "" : "/") + name;
}

} // namespace

bool openSoundDatabase(const SoundDatabaseConfig& config)
{
    closeSoundDatabase();
    bool ok = (sfxSampleCache = new SfxSampleCache)->open(inFolder(config.soundFolder, "sfx.flx"), config.cache);
    // The open call stands left of && so that it runs even after an earlier archive failed. The
    // object stays allocated either way, so closeSoundDatabase is needed after a false result too.
    ok = (musicFile = new MusicFile)->open(config.musicPath, false) && ok;
    ok = (speechFile = new SpeechFile)->open(config.speechPath, false) && ok;
    ok = (sfxCategoryFile = new SfxCategoryFile)->open(inFolder(config.soundFolder, "sfxcat.flx"), false) && ok;
    ok = (sfxTemplateFile = new SfxTemplateFile)->open(inFolder(config.soundFolder, "sfxtmpl.flx"), false) && ok;
    ok = (sfxAssocFile = new SfxAssocFile)->open(inFolder(config.soundFolder, "sfxassoc.flx"), false) && ok;
    ok = (sfxEnvFile = new SfxEnvFile)->open(inFolder(config.soundFolder, "sfxenv.flx"), false) && ok;

    // Back to -1 first, so ids from an earlier opening do not linger. If the template archive did
    // not open, it counts 0 entries and both searches find nothing.
    footstepSounds = {};
    SoundTemplateHeader header;
    if (sfxTemplateFile->findByName("Footsteps", &header) == 0)
        footstepSounds.footstepsTemplate = static_cast<int>(header.id);
    if (sfxTemplateFile->findByName("Footsteps with Echo", &header) == 0)
        footstepSounds.echoTemplate = static_cast<int>(header.id);
    return ok;
}

void closeSoundDatabase()
{
    // Deleting null does nothing, so this works before the first opening as well.
    delete sfxSampleCache;
    delete musicFile;
    delete speechFile;
    delete sfxCategoryFile;
    delete sfxTemplateFile;
    delete sfxAssocFile;
    delete sfxEnvFile;
    // Cleared so that a second close does not delete the same objects again.
    sfxSampleCache = nullptr;
    musicFile = nullptr;
    speechFile = nullptr;
    sfxCategoryFile = nullptr;
    sfxTemplateFile = nullptr;
    sfxAssocFile = nullptr;
    sfxEnvFile = nullptr;
}

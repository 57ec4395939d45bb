/*
 * Publishes one object that opens the sound archives on load, closes them on release or
 * destruction, and passes frame steps to the sample cache while one exists.
 */
#include "audio/SfxDatabase.h"

SfxDatabase* sfxDatabase = nullptr;

SfxDatabase::SfxDatabase()
{
    sfxDatabase = this;
}

SfxDatabase::~SfxDatabase()
{
    release();
    if (sfxDatabase == this)
        sfxDatabase = nullptr;
}

bool SfxDatabase::load(const SoundDatabaseConfig& config)
{
    loaded_ = openSoundDatabase(config);
    return loaded_;
}

void SfxDatabase::step(std::uint32_t frameStep)
{
    if (sfxSampleCache)
        sfxSampleCache->expire(frameStep);
}

void SfxDatabase::release()
{
    closeSoundDatabase();
    loaded_ = false;
}

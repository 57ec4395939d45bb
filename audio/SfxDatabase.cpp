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

bool SfxDatabase::load()
{
    loaded_ = true;
    return true;
}

void SfxDatabase::step()
{
}

void SfxDatabase::release()
{
    loaded_ = false;
}

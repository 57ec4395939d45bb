#pragma once
// Opens the sound database on a test's folder: each named archive is written empty first, the
// others are the test's own.

#include "audio/archives/SoundDatabase.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"

#include <initializer_list>

namespace testsupport {

inline bool openSoundFolder(const TempDir& dir, std::initializer_list<const char*> emptyArchives)
{
    for (const char* name : emptyArchives) {
        if (!ArchiveWriter(1).writeTo(dir.file(name)))
            return false;
    }
    SoundDatabaseConfig config;
    config.soundFolder = dir.path();
    config.speechPath = dir.file("speech.flx");
    config.musicPath = dir.file("music.flx");
    return openSoundDatabase(config);
}

} // namespace testsupport

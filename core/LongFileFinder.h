#pragma once

#include "core/FileFinder.h"

// A FileFinder whose joined paths use makeLongPath (260 characters) and whose list lines may be
// 260 characters long.
class LongFileFinder : public FileFinder {
public:
    LongFileFinder();
    LongFileFinder(const char* drive, const char* folder, const char* name, const char* extension);
};

// searchPathList with long paths.
const char* searchLongPathList(const char* fileName, const char* folderList);

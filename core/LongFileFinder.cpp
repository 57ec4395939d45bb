/*
 * Plugs makeLongPath and the larger line capacity into FileFinder, so the inherited search works
 * on long paths; searchLongPathList runs it on a finder that lasts for one call.
 */
#include "core/LongFileFinder.h"

#include "core/MakePath.h"

namespace {

constexpr int LongLineCapacity = 261;

} // namespace

LongFileFinder::LongFileFinder() : FileFinder(makeLongPath, LongLineCapacity, nullptr, nullptr, nullptr, nullptr)
{
}

LongFileFinder::LongFileFinder(const char* drive, const char* folder, const char* name, const char* extension)
    : FileFinder(makeLongPath, LongLineCapacity, drive, folder, name, extension)
{
}

const char* searchLongPathList(const char* fileName, const char* folderList)
{
    LongFileFinder finder;
    return FileFinder::searchFolders(finder, fileName, folderList);
}

#include "core/FileFinder.h"

#include "core/File.h"
#include "core/MakePath.h"
#include "core/PathScratch.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "platform/win/System.h"

#include <string_view>

namespace {

constexpr int ShortLineCapacity = 80;

std::string text(const char* part)
{
    return part ? std::string(part) : std::string();
}

} // namespace

FileFinder::FileFinder() : FileFinder(makePath, ShortLineCapacity, nullptr, nullptr, nullptr, nullptr)
{
}

FileFinder::FileFinder(const char* driveText, const char* folderText, const char* name, const char* extension)
    : FileFinder(makePath, ShortLineCapacity, driveText, folderText, name, extension)
{
}

FileFinder::FileFinder(JoinFunction joinFunction, int lines, const char* driveText, const char* folderText,
                       const char* name, const char* extension)
    : join(joinFunction), lineCapacity(lines), patternName(text(name)), patternExtension(text(extension)),
      drive(text(driveText)), folder(text(folderText)), currentName(text(name)), currentExtension(text(extension))
{
}

FileFinder::~FileFinder()
{
    release();
}

bool FileFinder::start(const char* pattern, win::DWORD mask)
{
    attributeMask = mask;
    listFile.reset();
    find.close();
    listMode = false;
    findData = {};
    if (!pattern) {
        patternName.clear();
        patternExtension.clear();
        clear();
        return false;
    }
    const char* searched = pattern;
    if (*searched == '@') {
        listMode = true;
        ++searched;
    }
    win::splitPath(searched, drive, folder, currentName, currentExtension);
    patternName = currentName;
    patternExtension = currentExtension;
    done = false;

    if (!listMode)
        return seekMatch(find.first(searched, findData));

    listPath = searched;
    listDrive = drive;
    listFolder = folder;
    if (!fileExists(listPath.c_str())) {
        clear();
        return false;
    }
    listFile = std::make_unique<File>();
    if (!listFile->open(listPath.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, win::OPEN_ALWAYS,
                        win::FILE_ATTRIBUTE_NORMAL)) {
        listFile.reset();
        clear();
        return false;
    }
    return seekMatch(nextPatternFromList());
}

bool FileFinder::next()
{
    if (done)
        return false;
    return seekMatch(false);
}

bool FileFinder::seekMatch(bool haveCandidate)
{
    for (;;) {
        if (haveCandidate && (attributeMask == 0 || findData.attributes == attributeMask)) {
            takeMatchName(findData.name);
            return true;
        }
        haveCandidate = find.next(findData);
        if (!haveCandidate && listFile)
            haveCandidate = nextPatternFromList();
        if (!haveCandidate) {
            if (listMode) {
                drive = listDrive;
                folder = listFolder;
            }
            currentName = patternName;
            currentExtension = patternExtension;
            find.close();
            done = true;
            return false;
        }
    }
}

bool FileFinder::nextPatternFromList()
{
    while (const char* line = listFile->readLine(pathScratch(), lineCapacity, -1)) {
        if (*line && find.first(line, findData)) {
            // Matches of this line lie in its own folder.
            std::string name;
            std::string extension;
            win::splitPath(line, drive, folder, name, extension);
            return true;
        }
    }
    return false;
}

void FileFinder::takeMatchName(const std::string& matchName)
{
    const std::size_t dot = matchName.find('.');
    if (dot == std::string::npos || dot == 0) {
        currentName = matchName;
        currentExtension.clear();
    } else {
        currentName = matchName.substr(0, dot);
        currentExtension = matchName.substr(dot);
    }
}

bool FileFinder::restart()
{
    currentName = patternName;
    currentExtension = patternExtension;
    if (listMode)
        return start(("@" + listPath).c_str(), attributeMask);
    const std::string pattern = join(drive.c_str(), folder.c_str(), patternName.c_str(), patternExtension.c_str());
    if (pattern.empty()) {
        find.close();
        done = true;
        return false;
    }
    return start(pattern.c_str(), attributeMask);
}

void FileFinder::clear()
{
    drive.clear();
    folder.clear();
    currentName.clear();
    currentExtension.clear();
    done = true;
}

void FileFinder::release()
{
    listFile.reset();
    find.close();
}

const char* FileFinder::currentPath() const
{
    return join(drive.c_str(), folder.c_str(), currentName.c_str(), currentExtension.c_str());
}

bool FileFinder::lookUp(win::FindData& data) const
{
    const char* path = currentPath();
    win::FileFind lookup;
    return *path && lookup.first(path, data);
}

bool FileFinder::currentExists() const
{
    win::FindData data;
    return lookUp(data);
}

bool FileFinder::isNewer(const FileFinder& other) const
{
    win::FindData mine;
    win::FindData theirs;
    if (!lookUp(mine))
        return false;
    if (!other.lookUp(theirs))
        return true;
    return mine.writeTime > theirs.writeTime;
}

bool FileFinder::isLargerThan(std::uint64_t n) const
{
    win::FindData data;
    return lookUp(data) && data.size > n;
}

std::uint64_t FileFinder::currentSize() const
{
    win::FindData data;
    return lookUp(data) ? data.size : 0;
}

void FileFinder::deleteAll()
{
    restart();
    while (!done) {
        const std::string path = currentPath();
        if (!path.empty())
            win::deleteFile(path.c_str());
        next();
    }
}

const char* FileFinder::searchFolders(FileFinder& finder, const char* fileName, const char* folderList)
{
    if (!fileName)
        return nullptr;
    finder.start(fileName, 0);
    const char* found = nullptr;
    if (finder.currentExists()) {
        const std::string here = win::getCurrentDirectory();
        found = finder.join(finder.drive.c_str(), here.c_str(), finder.currentName.c_str(), finder.currentExtension.c_str());
    } else if (folderList) {
        std::string_view folders = folderList;
        while (!found) {
            const std::size_t end = folders.find(';');
            const std::string candidate(folders.substr(0, end));
            if (!candidate.empty()) {
                const char* path = finder.join(finder.drive.c_str(), candidate.c_str(), finder.currentName.c_str(),
                                               finder.currentExtension.c_str());
                if (*path && fileExists(path))
                    found = path;
            }
            if (end == std::string_view::npos)
                break;
            folders.remove_prefix(end + 1);
        }
    }
    finder.release();
    return found && *found ? found : nullptr;
}

const char* searchPathList(const char* fileName, const char* folderList)
{
    FileFinder finder;
    return FileFinder::searchFolders(finder, fileName, folderList);
}

#pragma once
// Enumerates the folder entries that match a wildcard pattern (see win::FileFind for the matching
// rules), optionally filtered by an exact attribute word, optionally driven by a list file of
// patterns (a pattern "@list.txt": one pattern a line, each searched from the current folder unless
// it names its own). The current match is kept as drive, folder, name and extension (the extension
// from the name's first dot on, dot included); the joined current path comes from makePath, so it
// is subject to its length limit (an over-long path is empty).

#include "platform/win/FileFind.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class File;

class FileFinder {
public:
    // No search; done set.
    FileFinder();
    // Takes the parts as the current ones, name and extension also as the pattern; done set.
    FileFinder(const char* drive, const char* folder, const char* name, const char* extension);
    virtual ~FileFinder();
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    // Begins a search; the first match whose attribute word equals mask (any, for 0) becomes the
    // current one. A null pattern empties every part and finds nothing. A missing list file clears
    // the finder. True when there is a match.
    bool start(const char* pattern, win::DWORD mask);
    // Moves to the next match, in list mode through the following lines of the list file; when none
    // remains the pattern parts become the current ones again and done is set.
    bool next();
    // Starts again from the pattern parts with the same mask (a list search stays one).
    bool restart();
    // Empties drive, folder and the current parts and sets done.
    void clear();
    // Closes the list file and the search.
    void release();

    bool currentExists() const;
    // False when this current file is missing; true when the other's is; otherwise whether this one
    // was written later.
    bool isNewer(const FileFinder& other) const;
    bool isLargerThan(std::uint64_t n) const;
    // Bytes; 0 when the current file is missing.
    std::uint64_t currentSize() const;
    // Deletes every match of the pattern (failures are ignored).
    void deleteAll();

    // The joined current path, in a rotating path buffer.
    const char* currentPath() const;
    bool isDone() const { return done; }
    const std::string& getDrive() const { return drive; }
    const std::string& getFolder() const { return folder; }
    const std::string& getName() const { return currentName; }
    const std::string& getExtension() const { return currentExtension; }
    // The find data of the current match.
    const win::FindData& getFindData() const { return findData; }

    // searchPathList run with finder, whose join makes the result; the finder is released.
    static const char* searchFolders(FileFinder& finder, const char* fileName, const char* folderList);

protected:
    using JoinFunction = const char* (*)(const char*, const char*, const char*, const char*);
    // join: makePath or makeLongPath; lineCapacity: the buffer size for list lines. The parts may be
    // null; done set.
    FileFinder(JoinFunction join, int lineCapacity, const char* drive, const char* folder, const char* name,
               const char* extension);

private:
    bool lookUp(win::FindData& data) const;
    bool seekMatch(bool haveCandidate);
    bool nextPatternFromList();
    void takeMatchName(const std::string& matchName);

    JoinFunction join;
    int lineCapacity;
    std::string patternName;
    std::string patternExtension;
    win::FindData findData;
    win::DWORD attributeMask = 0;  // 0 means any
    win::FileFind find;
    std::string drive;
    std::string folder;
    std::string currentName;
    std::string currentExtension;
    std::unique_ptr<File> listFile;  // open in list mode only
    std::string listPath;            // list mode: the list file and its drive and folder
    std::string listDrive;
    std::string listFolder;
    bool listMode = false;
    bool done = true;
};

// The full path of the first place where the bare file name exists: the current folder, then each
// folder of folderList (separated by ';'), in a rotating path buffer; null when none has it.
const char* searchPathList(const char* fileName, const char* folderList);

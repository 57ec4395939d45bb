#pragma once
// Folder search by wildcard pattern, as the system's find-first and find-next calls answer it.
// The pattern's folder part is resolved like any stored path ('\' or '/', any letter case); its last
// component is matched against each entry of that folder:
//   '*' matches any run of characters, '?' exactly one; letter case is ignored;
//   a pattern ending in ".*" also matches names without that dot ("*.*" matches every name);
//   folders match like files; "." and ".." are never reported.
// A last component without wildcards names one entry, found without regard to case.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win {

struct FindData {
    DWORD attributes = 0;            // as getFileAttributes answers them
    std::uint64_t creationTime = 0;  // system file times (100 ns since 1601)
    std::uint64_t accessTime = 0;
    std::uint64_t writeTime = 0;
    std::uint64_t size = 0;          // bytes; 0 for folders
    std::string name;                // the entry's own spelling, without a folder
};

class FileFind {
public:
    FileFind() = default;
    FileFind(const FileFind&) = delete;
    FileFind& operator=(const FileFind&) = delete;

    // Starts a search; the first match goes to data. False when nothing matches.
    bool first(const char* pattern, FindData& data);
    // The next match of the search; false when none is left or no search is running.
    bool next(FindData& data);
    void close();
    bool isOpen() const { return open; }

    // The wildcard test used by first, for one name.
    static bool matches(std::string_view pattern, std::string_view name);

private:
    std::vector<FindData> found;  // every match, taken when the search starts
    std::size_t position = 0;
    bool open = false;
};

} // namespace win

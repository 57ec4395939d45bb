/*
 * Finds the folder entries that match a wildcard pattern and hands them out one at a time. first
 * splits the pattern at its last separator, collects every match with its metadata and returns the
 * front one; next then walks that stored list without touching the disk. Later changes in the
 * folder therefore do not show up until first is called again. first begins by closing the
 * previous search, so one object can be reused.
 */
#include "platform/win/FileFind.h"

#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "platform/win/System.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace win {
namespace filefind {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Matches greedily and remembers the latest '*'. On a mismatch that star takes one more character
// and matching resumes after it: for "a*c" and "abcc" the star first takes nothing, then "b", then
// "bc", which lets the last "c" match. Without a star to return to, a mismatch is final.
bool globMatch(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool lessNoCase(const FindData& a, const FindData& b)
{
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
}

// Fills data from stat, which follows symbolic links; a dangling link fails and is left out of the
// results.
bool describe(const std::string& posixPath, const std::string& name, FindData& data)
{
    struct stat st {};
    if (stat(posixPath.c_str(), &st) != 0)
        return false;
    data.attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & S_IWUSR) == 0)
        data.attributes |= FILE_ATTRIBUTE_READONLY;
    data.creationTime = toFileTime(st.st_ctim);
    data.accessTime = toFileTime(st.st_atim);
    data.writeTime = toFileTime(st.st_mtim);
    data.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    data.name = name;
    return true;
}

} // namespace filefind

bool FileFind::matches(std::string_view pattern, std::string_view name)
{
    if (filefind::globMatch(pattern, name))
        return true;
    // Retries without the ".*" for names that have no dot: "read.*" matches "read", and "*.*"
    // becomes "*".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return name.find('.') == std::string_view::npos
               && filefind::globMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool FileFind::first(const char* pattern, FindData& data)
{
    close();
    if (!pattern) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string_view text = pattern;
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (filefind::isSeparator(text[i]))
            nameStart = i + 1;
    }
    const std::string_view namePattern = text.substr(nameStart);
    if (namePattern.empty()) {
        setLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    const std::string folderPart(text.substr(0, nameStart));

    if (namePattern.find_first_of("*?") == std::string_view::npos) {
        // One named entry: resolved like any stored path, reported under its own spelling.
        const std::string resolved = resolvePath(std::string(text));
        const std::size_t slash = resolved.rfind('/');
        FindData one;
        if (namePattern != "." && namePattern != ".."
            && filefind::describe(resolved, slash == std::string::npos ? resolved : resolved.substr(slash + 1), one))
            found.push_back(std::move(one));
    } else {
        std::string folder = folderPart.empty() ? std::string(".") : resolvePath(folderPart);
        // A folder that cannot be opened leaves the list empty and is reported as
        // ERROR_FILE_NOT_FOUND below.
        if (DIR* dir = opendir(folder.c_str())) {
            if (folder.back() != '/')
                folder += '/';
            while (const dirent* entry = readdir(dir)) {
                const std::string_view name = entry->d_name;
                if (name == "." || name == ".." || !matches(namePattern, name))
                    continue;
                FindData match;
                if (filefind::describe(folder + entry->d_name, entry->d_name, match))
                    found.push_back(std::move(match));
            }
            closedir(dir);
        }
        // readdir promises no order, so sorting makes the sequence predictable.
        std::sort(found.begin(), found.end(), filefind::lessNoCase);
    }
    if (found.empty()) {
        setLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    open = true;
    data = found.front();
    // The front match has just been delivered, so next continues at index 1.
    position = 1;
    return true;
}

bool FileFind::next(FindData& data)
{
    if (!open || position >= found.size())
        return false;
    data = found[position++];
    return true;
}

void FileFind::close()
{
    found.clear();
    position = 0;
    open = false;
}

} // namespace win

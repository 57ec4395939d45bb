/*
 * Maps stored paths onto a case-sensitive POSIX file system and runs basic file and folder calls
 * on the result. resolvePath walks a path one component at a time and has findNoCase scan a folder
 * only when the exact spelling is missing; the calls that touch the disk pass their argument
 * through it first. Nothing is cached, so the answer follows the disk as it is at each call.
 */
#include "platform/win/FileSystem.h"

#include "platform/win/System.h"
#include "platform/win/WinTypes.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace filesystem {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The entry of folder whose name equals name without regard to case; empty when none.
std::string findNoCase(const std::string& folder, const std::string& name)
{
    // An empty folder stands for the start of a relative path, so the current folder is scanned.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view candidate = entry->d_name;
        // Keeping the smallest name makes the result independent of readdir's order: for
        // "save.dat", "SAVE.DAT" is chosen over "Save.dat" because 'A' sorts before 'a'.
        if (equalNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    closedir(dir);
    return best;
}

bool statResolved(const char* path, struct stat& st)
{
    if (!path)
        return false;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(resolvePath(path).c_str(), &st) == 0;
}

} // namespace filesystem

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

// "C:\data\a.b.txt" gives "C:", "\data\", "a.b" and ".txt". The outputs are written one after
// another while path is still being read, so path must not view into any of them.
void splitPath(std::string_view path, std::string& drive, std::string& dir, std::string& fname, std::string& ext)
{
    std::string_view rest = path;
    std::string_view drivePart;
    if (rest.size() >= 2 && rest[1] == ':') {
        drivePart = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    std::size_t nameStart = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (filesystem::isSeparator(rest[i]))
            nameStart = i + 1;
    }
    const std::string_view name = rest.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    drive = drivePart;
    dir = rest.substr(0, nameStart);
    // Without a dot, npos as the length takes the whole name.
    fname = name.substr(0, dot);
    ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

std::string resolvePath(const std::string& path)
{
    if (path.empty())
        return path;
    const bool absolute = filesystem::isSeparator(path.front());
    const bool trailing = filesystem::isSeparator(path.back());
    std::string out = absolute ? "/" : "";
    bool searching = true;
    std::size_t pos = 0;
    while (pos < path.size()) {
        std::size_t end = pos;
        while (end < path.size() && !filesystem::isSeparator(path[end]))
            ++end;
        std::string component = path.substr(pos, end - pos);
        pos = end + 1;
        // Repeated separators collapse here: "a\\b" becomes "a/b".
        if (component.empty())
            continue;
        // Taken before the slash is added, so that it stays empty for the first relative
        // component, as findNoCase expects.
        const std::string parent = out;
        if (!out.empty() && out.back() != '/')
            out += '/';
        if (searching && component != "." && component != "..") {
            struct stat st {};
            // lstat also finds a link whose target is missing, so its exact name is kept.
            if (lstat((out + component).c_str(), &st) != 0) {
                const std::string found = filesystem::findNoCase(parent, component);
                if (found.empty())
                    searching = false;
                else
                    component = found;
            }
        }
        out += component;
    }
    if (trailing && !out.empty() && out.back() != '/')
        out += '/';
    return out;
}

bool deleteFile(const char* path)
{
    if (!path) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string resolved = resolvePath(path);
    struct stat st {};
    // A link to a folder is not itself a folder here, so the link can be removed. Testing first
    // gives folders one fixed error, whatever errno unlink would choose.
    if (lstat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        setLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (unlink(resolved.c_str()) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool fileExists(const char* path)
{
    struct stat st {};
    return filesystem::statResolved(path, st) && !S_ISDIR(st.st_mode);
}

bool directoryExists(const char* path)
{
    struct stat st {};
    return filesystem::statResolved(path, st) && S_ISDIR(st.st_mode);
}

bool createDirectory(const char* path)
{
    if (!path) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Makes one level only: the parent must exist. The umask reduces the 0777.
    if (mkdir(resolvePath(path).c_str(), 0777) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

} // namespace win

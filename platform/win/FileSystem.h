#pragma once
// Paths and files as the game's code names them: stored names use '\' or '/' as separators and
// mix letter cases; the file system underneath is POSIX and case-sensitive.

#include <string>
#include <string_view>

namespace win {

// True when a and b are the same but for the case of ASCII letters.
bool equalNoCase(std::string_view a, std::string_view b);
// The ASCII lower case of c; other characters as they are.
inline char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Splits a path like the C runtime's _splitpath. Both '\' and '/' separate. drive is "X:" when
// the path starts with a letter and a colon, else empty; dir is everything up to and including
// the last separator; ext starts at the last '.' of the remaining name (and includes it); fname
// is the name before it.
void splitPath(std::string_view path, std::string& drive, std::string& dir, std::string& fname, std::string& ext);

// The POSIX path of a stored path: '\' becomes '/', and each component that exists is found
// without regard to case (an exact match wins; among others, the first in byte order). From the
// first component that does not exist on, the asked spelling is kept. Relative paths stay
// relative to the current folder; a drive prefix is not mapped.
std::string resolvePath(const std::string& path);

// These resolve their path first. Failures set the last error (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_ALREADY_EXISTS).
bool deleteFile(const char* path);      // a file; never a folder
bool fileExists(const char* path);      // exists and is not a folder
bool directoryExists(const char* path);
bool createDirectory(const char* path); // false when it already exists

} // namespace win

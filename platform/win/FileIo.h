#pragma once
// File handles opened with the parameters the game's code passes (access rights, share mode,
// creation disposition, attributes), byte-range locks between handles, and the attribute, time and
// move calls on stored paths. Handles are POSIX descriptors; every path is resolved first.

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace win {

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// A descriptor; this value while closed.
using FileHandle = int;
constexpr FileHandle INVALID_FILE_HANDLE = -1;

// Opens or creates a regular file (never a folder, FIFO, socket or device, and without blocking on one). The share mode is accepted and not enforced. Read-only
// when access holds GENERIC_READ alone or neither right. INVALID_FILE_HANDLE on failure, with the
// last error set.
FileHandle createFile(const char* path, DWORD access, DWORD shareMode, DWORD creationDisposition, DWORD flagsAndAttributes);
bool closeFile(FileHandle handle);
// Replaces the file at path (as given, not resolved) by bytes through a temporary file in the same folder
// renamed into place, so that the old contents stay whole until the new are. mode is the permission
// bits to give, or -1 for a new file (0666 less the umask). Answers 0 or an errno value.
int replaceFileContents(const std::string& path, std::string_view bytes, int mode);
// Why a data file cannot be opened for reading, for the player: "is missing", "is a folder, not a
// file", "is not a regular file", "cannot be read: <reason>"; with forWriting, also "cannot be
// written: <reason>" when it can be read but not opened for writing. Empty when it can be opened.
std::string describeOpenFailure(const char* path, bool forWriting = false);

// An exclusive lock on [offset, offset + count) without waiting, held by this handle against every
// other handle of any process; released when the handle closes. A count of 0 locks nothing and
// succeeds.
bool lockFileRange(FileHandle handle, DWORD offset, DWORD count);
bool unlockFileRange(FileHandle handle, DWORD offset, DWORD count);

// 100-nanosecond units since 1 January 1601 (the system file time).
std::uint64_t toFileTime(const timespec& time);
// Seconds since 1970 of a file time (0 for times before 1970).
std::int64_t fileTimeToUnixSeconds(std::uint64_t fileTime);
// The last-write time of an open file; 0 when it cannot be had.
std::uint64_t getFileWriteTime(FileHandle handle);

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_ARCHIVE for a file, with
// FILE_ATTRIBUTE_READONLY when its owner may not write it; INVALID_FILE_ATTRIBUTES when missing.
DWORD getFileAttributes(const char* path);
// Only FILE_ATTRIBUTE_READONLY has an effect (it clears or sets the write permissions).
bool setFileAttributes(const char* path, DWORD attributes);

// Renames a file or folder; fails (ERROR_ALREADY_EXISTS) when the new path exists.
bool moveFile(const char* from, const char* to);
// Puts the file from in the place of to in one step, replacing what was there: after its data has
// reached the disk, a reader sees either the old file or the new one, never a part.
bool replaceFile(const char* from, const char* to);

} // namespace win

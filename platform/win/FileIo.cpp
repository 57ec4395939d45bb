/*
 * Maps Windows-style file calls onto POSIX descriptors, permission bits, locks and timestamps.
 * Most path functions first pass the name through resolvePath, while replaceFileContents uses its
 * path as given and returns an errno value. The Windows-style calls report failure through the
 * return value and mostly leave a code with setLastError. A handle is the plain descriptor, owned
 * by the caller until closeFile.
 */
#include "platform/win/FileIo.h"

#include "platform/win/FileSystem.h"
#include "platform/win/System.h"

#include <atomic>
#include <string_view>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

// write may accept fewer bytes than asked or be interrupted by a signal, so the loop drops what
// was written and continues. On false, errno still holds the cause.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}


// The Unix epoch counted in 100 ns ticks since 1601.
constexpr std::uint64_t unixEpochAsFileTime = 116444736000000000ull;

bool setRangeLock(FileHandle handle, DWORD offset, DWORD count, short type)
{
    if (handle < 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // For fcntl a length of 0 means up to the end of the file, so an empty range must return
    // before it gets there.
    if (count == 0)
        return true;
    // Zeroing also clears l_pid, which open-file-description locks require to be 0. F_OFD_SETLK
    // does not wait: a conflicting lock makes the call fail at once.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(count);
    // Open-file-description locks conflict between handles of one process too.
    if (fcntl(handle, F_OFD_SETLK, &lock) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

} // namespace

// Translates access and disposition into open flags. The share mode and the attributes are
// ignored, so a caller that needs exclusion must use lockFileRange.
FileHandle createFile(const char* path, DWORD access, DWORD /*shareMode*/, DWORD creationDisposition, DWORD /*flagsAndAttributes*/)
{
    if (!path || !*path) {
        setLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_HANDLE;
    }
    int flags = O_CLOEXEC;
    const bool canRead = (access & GENERIC_READ) != 0;
    const bool canWrite = (access & GENERIC_WRITE) != 0;
    flags |= canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        setLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_HANDLE;
    }
    // Refused before the open, because POSIX leaves O_TRUNC on a read-only descriptor undefined.
    // CREATE_ALWAYS with GENERIC_READ alone therefore fails.
    if ((flags & O_TRUNC) && !canWrite) {
        setLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_HANDLE;
    }
    const std::string resolved = resolvePath(path);
    // Without waiting: a FIFO in a file's place would otherwise block the open until a peer comes.
    const int fd = ::open(resolved.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        setLastErrorFromErrno(errno);
        return INVALID_FILE_HANDLE;
    }
    // Only a regular file: a folder, FIFO, socket or device in its place is refused.
    struct stat st {};
    // Checked on the open descriptor, so the test concerns the very file that was opened. The last
    // step clears O_NONBLOCK, which was wanted just for the open.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        setLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_HANDLE;
    }
    setLastError(ERROR_SUCCESS);
    return fd;
}

// Explains in words why a file cannot be used; an empty string means the test opens succeeded.
std::string describeOpenFailure(const char* path, bool forWriting)
{
    if (!path || !*path)
        return "is missing";
    const std::string resolved = resolvePath(path);
    struct stat st {};
    if (stat(resolved.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "is missing" : std::string("cannot be read: ") + std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return "is a folder, not a file";
    if (!S_ISREG(st.st_mode))
        return "is not a regular file";
    int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    ::close(fd);
    if (!forWriting)
        return {};
    // Has neither O_CREAT nor O_TRUNC, so testing for write access leaves the contents alone.
    fd = ::open(resolved.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::string("cannot be written: ") + std::strerror(errno);
    ::close(fd);
    return {};
}

// Writes a temporary file beside the target and renames it over the target, so a reader opening
// the path finds the old contents or the complete new ones. Returns 0 or an errno value. A
// negative mode means default permissions.
int replaceFileContents(const std::string& path, std::string_view bytes, int mode)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // Lies in the target's folder because rename cannot cross file systems. For "save/a.txt"
        // the name is "save/.a.txt.tmp-" plus process id and counter; if it is taken, the next
        // counter value is tried, up to 16 times.
        temp = folder + "." + base + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        // With an explicit mode the file stays private to its owner until fchmod has set the final
        // bits, which the umask does not reduce.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode < 0 ? 0666 : 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = 0;
    if (!writeAll(fd, bytes) || (mode >= 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0))
        error = errno;
    // close can report a write error that was delayed until now, but an earlier error takes
    // precedence.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temp.c_str());
    return error;
}

bool closeFile(FileHandle handle)
{
    if (handle < 0 || ::close(handle) != 0) {
        setLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

bool lockFileRange(FileHandle handle, DWORD offset, DWORD count)
{
    return setRangeLock(handle, offset, count, F_WRLCK);
}

bool unlockFileRange(FileHandle handle, DWORD offset, DWORD count)
{
    return setRangeLock(handle, offset, count, F_UNLCK);
}

// One second and 500 ns after the Unix epoch is 10000005 ticks plus the offset; anything finer
// than 100 ns is dropped. Times before 1601 become 0.
std::uint64_t toFileTime(const timespec& time)
{
    const std::int64_t ticks = static_cast<std::int64_t>(time.tv_sec) * 10000000 + time.tv_nsec / 100;
    const std::int64_t fileTime = ticks + static_cast<std::int64_t>(unixEpochAsFileTime);
    return fileTime < 0 ? 0 : static_cast<std::uint64_t>(fileTime);
}

std::int64_t fileTimeToUnixSeconds(std::uint64_t fileTime)
{
    // Earlier times would wrap around in the unsigned subtraction, so they give 0. Later ones
    // round down: 19999999 ticks past the epoch is 1 second.
    if (fileTime < unixEpochAsFileTime)
        return 0;
    return static_cast<std::int64_t>((fileTime - unixEpochAsFileTime) / 10000000);
}

// Returns 0 on failure and leaves the last error unchanged.
std::uint64_t getFileWriteTime(FileHandle handle)
{
    struct stat st {};
    if (handle < 0 || fstat(handle, &st) != 0)
        return 0;
    return toFileTime(st.st_mtim);
}

DWORD getFileAttributes(const char* path)
{
    struct stat st {};
    if (!path || stat(resolvePath(path).c_str(), &st) != 0) {
        setLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if ((st.st_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

bool setFileAttributes(const char* path, DWORD attributes)
{
    struct stat st {};
    if (!path) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string resolved = resolvePath(path);
    if (stat(resolved.c_str(), &st) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    // Keeps the permission bits without the file type. Read-only clears the write bit for
    // everyone, but lifting it gives write access back to the owner alone: 0664 becomes 0444, then
    // 0644.
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (chmod(resolved.c_str(), mode) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

// Renames from over to, replacing an existing target.
bool replaceFile(const char* from, const char* to)
{
    if (!from || !to) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string source = resolvePath(from);
    const std::string target = resolvePath(to);
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    // The source's data is flushed before the rename, so the target name is not switched to
    // contents still waiting to be written.
    const bool synced = ::fsync(fd) == 0;
    // Saved here because the close that follows may change errno.
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        setLastErrorFromErrno(syncError);
        return false;
    }
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool moveFile(const char* from, const char* to)
{
    if (!from || !to) {
        setLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string source = resolvePath(from);
    const std::string target = resolvePath(to);
    // The kernel tests for an existing target and renames in one step. Only EINVAL and ENOSYS lead
    // to the fallback; an existing target gives EEXIST and fails here.
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) {
        setLastErrorFromErrno(errno);
        return false;
    }
    // File systems without the no-replace rename: test, then rename.
    struct stat st {};
    // lstat does not follow links, so a dangling symbolic link at the target also counts as
    // existing.
    if (lstat(target.c_str(), &st) == 0) {
        setLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    if (std::rename(source.c_str(), target.c_str()) != 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

} // namespace win

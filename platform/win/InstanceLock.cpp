#include "platform/win/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

bool isPrivateFolderOfOurs(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string lockPath(const std::string& name)
{
    const std::string folder = InstanceLock::runtimeFolder();
    if (folder.empty())
        return {};
    std::string file;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        file += plain ? c : '_';
    }
    return folder + "/" + file + ".lock";
}

} // namespace

std::string InstanceLock::runtimeFolder()
{
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg && isPrivateFolderOfOurs(xdg)) {
        const std::string folder = std::string(xdg) + "/q7";
        if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
            if (isPrivateFolderOfOurs(folder))
                return folder;
        }
    }
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = (tmp && *tmp) ? tmp : "/tmp";
    const std::string folder = base + "/q7-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Somebody else may have made the folder first: it must be ours and closed to others.
    return isPrivateFolderOfOurs(folder) ? folder : std::string();
}

InstanceLock::~InstanceLock() { release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool InstanceLock::acquire(const std::string& name)
{
    release();
    const std::string path = lockPath(name);
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    // isHeld probes by taking the lock for an instant; short retries over a tenth of a second keep
    // such a probe, even one the scheduler pauses, from being mistaken for a holder.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return true;
        }
        if (errno != EWOULDBLOCK)
            break;
        usleep(2000);
    }
    close(fd);
    return false;
}

void InstanceLock::release()
{
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        close(fd_);
        fd_ = -1;
    }
}

bool InstanceLock::isHeld(const std::string& name)
{
    const std::string path = lockPath(name);
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd); // closing drops a lock this probe may have taken
    return held;
}

} // namespace win

#include "platform/win/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

// The folder must be a real folder (no link), ours, and closed to everybody else.
std::string problemWithFolder(const std::string& path)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "cannot be examined: " + std::string(std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return "is not a folder";
    if (st.st_uid != getuid())
        return "belongs to another user";
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return "is open to other users";
    return {};
}

std::string lockPath(const std::string& name)
{
    const std::string folder = InstanceLock::runtimeFolder();
    if (!InstanceLock::folderProblem().empty())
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
#ifdef Q7_TEST_INSTANCE_FOLDER
    // Test builds only: each test run keeps its names in a folder of its own.
    if (const char* folder = std::getenv("Q7_TEST_INSTANCE_DIR"); folder && *folder)
        return folder;
#endif
    // Chosen by the user's number alone, so every start of this user meets every other, whatever
    // its environment says.
    return "/tmp/q7-" + std::to_string(getuid());
}

std::string InstanceLock::folderProblem()
{
    const std::string folder = runtimeFolder();
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot be made: " + std::string(std::strerror(errno));
    // Somebody else may have made the folder first.
    return problemWithFolder(folder);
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

#pragma once
// Process-wide named locks that stand for the system-wide names the game tests for a running copy
// (a window class in use, a named event). Each name is a file in the user's private lock folder
// held with flock, so only processes of the same user can hold a name against each other, and a
// name is released when its holder exits, however it exits.

#include <string>

namespace win {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;

    // Takes the name; false when another holder (another process, or another lock object of this
    // process) has it, or when the runtime folder cannot be used (see folderProblem).
    bool acquire(const std::string& name);
    void release();
    bool held() const { return fd_ >= 0; }

    // True when some holder has the name right now; takes nothing.
    static bool isHeld(const std::string& name);

    // The folder of the lock files: /tmp/q7-<user number>, the same for every start of the user
    // whatever the environment. Test builds honour Q7_TEST_INSTANCE_DIR instead.
    static std::string runtimeFolder();
    // Makes the folder (mode 0700) when it is missing; answers why it cannot be used, for example
    // "belongs to another user", or empty when it can.
    static std::string folderProblem();

private:
    int fd_ = -1;
};

} // namespace win

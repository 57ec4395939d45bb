#pragma once
// A program started as a separate process, its standard error going to a file.

#include <chrono>
#include <string>

#include <sys/types.h>

namespace testsupport {

class ChildProcess {
public:
    // Starts the binary with no arguments and this process's environment, in workingFolder when
    // one is given; standard input reads /dev/null.
    ChildProcess(const std::string& binary, const std::string& stderrPath, const std::string& workingFolder = {});
    // Kills the program when it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit code (128 + the signal when a signal ended it), or stillRunning after the timeout.
    int waitForExit(std::chrono::milliseconds timeout);
    void terminate();

    static constexpr int stillRunning = -1000;

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// Waits until the file holds the text; false after the timeout.
bool waitForText(const std::string& path, const std::string& text, std::chrono::milliseconds timeout);

} // namespace testsupport

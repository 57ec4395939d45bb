/*
 * Exercises events and InstanceLock inside one process and between two. Waits with a timeout of 0
 * read an event's state without blocking. A named event holds a lock called "event-" plus its
 * name, so the tests can follow the event's life through InstanceLock::isHeld. NameHolder supplies
 * the second process: a forked child that takes the name, reports through one pipe and stays until
 * another pipe is closed. The folder tests change environment variables, which SavedVariable
 * restores afterwards.
 */
#include "platform/win/Sync.h"

#include "platform/win/InstanceLock.h"
#include "platform/win/System.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A name no other test run uses at the same time; its lock file is removed at the end of the test.
class UniqueName {
public:
    // The process id keeps test programs that run side by side apart. A forked child has a
    // different id, so it is handed the finished name and does not build its own.
    explicit UniqueName(const char* what) : name_(std::string("q7test-") + what + "-" + std::to_string(getpid())) {}
    // A test may use the name as a bare lock or as an event, so both possible files are removed;
    // unlink on the absent one merely fails. The folder is looked up here again, so it must still
    // be the one the test used.
    ~UniqueName()
    {
        const std::string folder = win::InstanceLock::runtimeFolder();
        unlink((folder + "/" + name_ + ".lock").c_str());
        unlink((folder + "/event-" + name_ + ".lock").c_str());
    }
    const std::string& str() const { return name_; }
    const char* c_str() const { return name_.c_str(); }
    std::string eventLock() const { return "event-" + name_; } // the lock a named event holds

private:
    std::string name_;
};

TEST(Event, AutoResetReleasesOneWait)
{
    // The first flag chooses manual reset and the second the starting state, so this event resets
    // itself and starts unsignalled.
    const win::HANDLE event = win::createEvent(win::FALSE, win::FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(win::waitForSingleObject(event, 0), win::WAIT_TIMEOUT);
    EXPECT_TRUE(win::setEvent(event));
    EXPECT_EQ(win::waitForSingleObject(event, 0), win::WAIT_OBJECT_0);
    // The wait before this one consumed the signal, so this one has to run out.
    EXPECT_EQ(win::waitForSingleObject(event, 10), win::WAIT_TIMEOUT);
    EXPECT_TRUE(win::closeHandle(event));
}

TEST(Event, ManualResetStaysSignalledUntilReset)
{
    // Starts signalled with manual reset: two waits in a row succeed because neither clears the
    // state.
    const win::HANDLE event = win::createEvent(win::TRUE, win::TRUE, nullptr);
    EXPECT_EQ(win::waitForSingleObject(event, 0), win::WAIT_OBJECT_0);
    EXPECT_EQ(win::waitForSingleObject(event, 0), win::WAIT_OBJECT_0);
    EXPECT_TRUE(win::resetEvent(event));
    EXPECT_EQ(win::waitForSingleObject(event, 0), win::WAIT_TIMEOUT);
    EXPECT_TRUE(win::closeHandle(event));
}

TEST(Event, WakesAWaitingThread)
{
    const win::HANDLE event = win::createEvent(win::FALSE, win::FALSE, nullptr);
    // Starts with a value the wait must replace, so a thread that stored nothing would be noticed.
    std::atomic<win::DWORD> result{win::WAIT_FAILED};
    std::thread waiter([&] { result = win::waitForSingleObject(event, win::INFINITE); });
    // This may run before the thread has begun to wait. An auto-reset event keeps its signal until
    // a wait takes it, so the thread finishes in either order.
    win::setEvent(event);
    waiter.join();
    EXPECT_EQ(result.load(), win::WAIT_OBJECT_0);
    EXPECT_EQ(win::waitForSingleObject(event, 0), win::WAIT_TIMEOUT); // the wait took the signal
    win::closeHandle(event);
}

TEST(Event, ClosedHandlesAreRejected)
{
    const win::HANDLE event = win::createEvent(win::FALSE, win::FALSE, nullptr);
    EXPECT_TRUE(win::closeHandle(event));
    // The value of a closed handle must be recognised as stale; closing, waiting and setting all
    // report failure.
    EXPECT_FALSE(win::closeHandle(event));
    EXPECT_EQ(win::getLastError(), win::ERROR_INVALID_HANDLE);
    EXPECT_EQ(win::waitForSingleObject(event, 0), win::WAIT_FAILED);
    EXPECT_FALSE(win::setEvent(event));
    EXPECT_FALSE(win::closeHandle(nullptr));
}

TEST(NamedEvent, SecondOpenInTheProcessSharesTheEvent)
{
    const UniqueName name("shared");
    const win::HANDLE first = win::createEvent(win::FALSE, win::FALSE, name.c_str());
    // createEvent returns a handle whether the name was new or not, so the last error is what
    // tells the two apart. It must therefore be set to success here, not just left alone.
    EXPECT_EQ(win::getLastError(), win::ERROR_SUCCESS);
    const win::HANDLE second = win::createEvent(win::FALSE, win::FALSE, name.c_str());
    EXPECT_EQ(win::getLastError(), win::ERROR_ALREADY_EXISTS);
    ASSERT_NE(second, nullptr);
    // The two handles are distinct but lead to one event: the signal set through the first
    // releases a wait on the second.
    EXPECT_NE(first, second);
    win::setEvent(first);
    EXPECT_EQ(win::waitForSingleObject(second, 0), win::WAIT_OBJECT_0);

    EXPECT_TRUE(win::closeHandle(first));
    EXPECT_TRUE(win::InstanceLock::isHeld(name.eventLock())); // still open through the second handle
    EXPECT_TRUE(win::closeHandle(second));
    // The lock goes with the last handle, after which the name counts as new again.
    EXPECT_FALSE(win::InstanceLock::isHeld(name.eventLock()));
    const win::HANDLE again = win::createEvent(win::FALSE, win::FALSE, name.c_str());
    EXPECT_EQ(win::getLastError(), win::ERROR_SUCCESS);
    win::closeHandle(again);
}

// Runs a child process that holds the name (as a named event, or as a bare InstanceLock) until
// the parent closes the pipe; returns once the child reports that it holds it.
class NameHolder {
public:
    // The child answers over "ready" and waits on "release". If a pipe cannot be made, pid_ stays
    // at -1 and holding() is false, so callers assert holding() before relying on the name.
    NameHolder(const std::string& name, bool asEvent)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        pid_ = fork();
        // The child leaves through _exit on each path, so it never returns into the test runner it
        // was copied from.
        if (pid_ == 0) {
            close(ready[0]);
            // If the child kept its own copy of the write end, its read below would never see the
            // end of the pipe.
            close(release[1]);
            bool held = false;
            // Declared outside the branch so that an acquired lock lives on while the child waits.
            win::InstanceLock lock;
            if (asEvent) {
                // The handle is not closed, which leaves the event open until the process ends.
                // The name counts as held only if this call created it.
                held = win::createEvent(win::FALSE, win::FALSE, name.c_str()) != nullptr
                    && win::getLastError() == win::ERROR_SUCCESS;
            } else {
                held = lock.acquire(name);
            }
            const char answer = held ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1)
                _exit(2);
            char ignored;
            // The read blocks while the parent has its end open and returns 0 once that end is
            // closed.
            while (read(release[0], &ignored, 1) > 0) {
            }
            _exit(0);
        }
        // With the parent's copy closed, a child that dies early ends the read below and does not
        // leave it blocked.
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char answer = 0;
        // Blocks until the child has answered, so no test looks at the name before the child has
        // tried to take it.
        holding_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }

    // Does nothing more after an explicit finish(), because that has set pid_ to -1.
    ~NameHolder() { finish(); }

    bool holding() const { return pid_ > 0 && holding_; }

    // Lets the child exit and waits for it; true when it exited cleanly.
    bool finish()
    {
        if (pid_ <= 0)
            return false;
        // Must come before waitpid: the child exits when this end closes, and otherwise both
        // processes would wait for each other.
        close(release_);
        int status = 0;
        const bool ok = waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        pid_ = -1;
        return ok;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

TEST(NamedEvent, AnotherProcessHoldingTheNameIsSeen)
{
    const UniqueName name("running");
    NameHolder child(name.str(), true);
    ASSERT_TRUE(child.holding());

    const win::HANDLE event = win::createEvent(win::FALSE, win::FALSE, name.c_str());
    ASSERT_NE(event, nullptr); // the handle comes back even though the name exists
    EXPECT_EQ(win::getLastError(), win::ERROR_ALREADY_EXISTS);
    // This handle has to go before the name is tried again, since an event still open in this
    // process would also be reported as already existing.
    EXPECT_TRUE(win::closeHandle(event));

    ASSERT_TRUE(child.finish());
    const win::HANDLE mine = win::createEvent(win::FALSE, win::FALSE, name.c_str());
    EXPECT_EQ(win::getLastError(), win::ERROR_SUCCESS);
    EXPECT_TRUE(win::InstanceLock::isHeld(name.eventLock()));
    win::closeHandle(mine);
}

TEST(InstanceLockAcrossProcesses, NameIsFreedWhenTheHolderExits)
{
    const UniqueName name("lock");
    // The false flag makes the child take a bare InstanceLock under the name itself, without the
    // "event-" prefix.
    NameHolder child(name.str(), false);
    ASSERT_TRUE(child.holding());
    EXPECT_TRUE(win::InstanceLock::isHeld(name.str()));
    win::InstanceLock lock;
    EXPECT_FALSE(lock.acquire(name.str()));
    EXPECT_FALSE(lock.held());

    ASSERT_TRUE(child.finish());
    EXPECT_FALSE(win::InstanceLock::isHeld(name.str()));
    EXPECT_TRUE(lock.acquire(name.str()));
    win::InstanceLock other;
    EXPECT_FALSE(other.acquire(name.str())); // a second lock object of the same process is refused too
}

} // namespace

namespace {

// Puts Q7_TEST_INSTANCE_DIR (and any other variable) back as it was.
class SavedVariable {
public:
    // Copies the value because a later setenv may invalidate what getenv returned. The name is
    // kept as a pointer, so it must outlive the object, as the string literals used here do.
    explicit SavedVariable(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name))
            value_ = value, had_ = true;
    }
    ~SavedVariable()
    {
        if (had_)
            setenv(name_, value_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string value_;
    // Tells a variable that was set to an empty string from one that was not set, which the
    // destructor must unset again.
    bool had_ = false;
};

TEST(InstanceLockFolder, IsChosenByTheUserAloneWhateverTheEnvironment)
{
    const SavedVariable test("Q7_TEST_INSTANCE_DIR"), xdg("XDG_RUNTIME_DIR"), tmp("TMPDIR");
    // This variable redirects the lock folder in the next test, so it must be absent for the
    // default to show.
    unsetenv("Q7_TEST_INSTANCE_DIR");
    const std::string expected = "/tmp/q7-" + std::to_string(getuid());
    // The places include folders that exist and one that does not; the answer must depend on the
    // user id alone.
    for (const char* place : {"/run", "/var/tmp", "/nonexistent"}) {
        setenv("XDG_RUNTIME_DIR", place, 1);
        setenv("TMPDIR", place, 1);
        EXPECT_EQ(win::InstanceLock::runtimeFolder(), expected) << place;
    }
}

TEST(InstanceLockFolder, AFolderThatCannotBeTrustedGuardsNothingAndSaysWhy)
{
    const SavedVariable test("Q7_TEST_INSTANCE_DIR");
    char base[] = "/tmp/q7-lock-test-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string open = std::string(base) + "/open";
    const std::string file = std::string(base) + "/file";
    const std::string link = std::string(base) + "/link";
    ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
    // The umask can take bits away from the mode given to mkdir, so the open permissions are set
    // separately.
    chmod(open.c_str(), 0777);
    // The local string named open hides the system call, hence the leading colons.
    close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    // The link leads to a real folder, yet "is not a folder" is expected for it: the link itself
    // is judged, not its target.
    ASSERT_EQ(symlink(base, link.c_str()), 0);
    const struct {
        std::string folder;
        const char* problem;
    } cases[] = {
        {open, "is open to other users"},
        {file, "is not a folder"},
        {link, "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        setenv("Q7_TEST_INSTANCE_DIR", c.folder.c_str(), 1);
        EXPECT_EQ(win::InstanceLock::folderProblem(), c.problem);
        win::InstanceLock lock;
        EXPECT_FALSE(lock.acquire("q7test-untrusted"));
        // Here no handle comes back at all, unlike the case where the name is merely taken.
        EXPECT_EQ(win::createEvent(win::FALSE, win::FALSE, "q7test-untrusted"), nullptr);
        EXPECT_EQ(win::getLastError(), win::ERROR_ACCESS_DENIED);
    }
    const std::string fresh = std::string(base) + "/fresh";
    setenv("Q7_TEST_INSTANCE_DIR", fresh.c_str(), 1);
    // The folder does not exist before this call, and the stat below finds it, so asking for the
    // problem also creates it, with access for its owner alone.
    EXPECT_EQ(win::InstanceLock::folderProblem(), "");
    struct stat st {};
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::filesystem::remove_all(base);
}

} // namespace

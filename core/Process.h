#pragma once

#include <cstdint>
#include <cstdio>

class ProcessTable;
struct ProcessSaveRecord;

// Base of everything that behaves over time. A process registers itself in the one process table
// when constructed and is deleted by the scheduler's reap pass after it terminates (or by
// killAllProcesses); deleting a registered process any other way is reported on standard output.
class Process {
public:
    // Bits of the flag word.
    static constexpr std::uint32_t FlagTerminated = 0x01;   // runs no more; reaped at the end of this or the next scheduler call
    static constexpr std::uint32_t FlagSleeping = 0x02;     // skipped while sleepCount counts down
    static constexpr std::uint32_t FlagSuspended = 0x04;    // skipped until resumed
    static constexpr std::uint32_t FlagWaitLink = 0x08;     // waits for another process or is waited for
    static constexpr std::uint32_t FlagReserved = 0x10;     // nothing tests it
    static constexpr std::uint32_t FlagRunLimited = 0x20;   // terminated once runCount reaches runLimit
    static constexpr std::uint32_t FlagHighlightRequested = 0x40;
    static constexpr std::uint32_t FlagHighlightShown = 0x80;
    static constexpr std::uint32_t FlagReaped = 0x100;      // deletion by the table under way: the destructor stays silent

    static constexpr std::uint32_t AllRunMask = 0xFFFFFFFFu;
    static constexpr int NameSize = 100;                     // including the terminating zero

    Process();
    virtual ~Process();

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    virtual void run() = 0;
    // Write or read the 136-byte base record; answer how many of its ten items were transferred
    // (10 when complete). load keeps the name this process was constructed with.
    virtual int save(std::FILE* file);
    virtual int load(std::FILE* file);
    // Once every process of a loaded game is back; the base does nothing.
    virtual void postLoad();
    virtual void terminate();
    // Skips the next count scheduler passes. A count below 1 does not sleep: the call changes nothing.
    virtual void sleep(int count);
    virtual void suspend();
    virtual void resume();
    // This process waits for other: other's waiter becomes this process, and this one is suspended.
    virtual void waitFor(Process* other);
    // The mirror of waitFor: other waits for this process and is suspended; answers other.
    virtual Process* addWaiter(Process* other);
    virtual void fail();
    // The scheduler's two vetoes before a run; the base always runs (true), item processes check
    // their items in isValid.
    virtual bool canRun();
    virtual bool isValid();

    // Copies at most NameSize - 1 characters.
    void setName(const char* text);
    const char* getName() const { return name; }
    int getPid() const { return pid; }
    // Sets pid and unlinks both waiting links.
    void setPid(int newPid);
    int getProcType() const { return procType; }
    int getKind() const { return kind; }
    void setKind(int newKind) { kind = newKind; }
    // A limit of 1 or more sets the run-limited flag, below 1 clears it; runCount is kept.
    void setRunLimit(std::uint32_t limit);
    std::uint32_t getRunLimit() const { return runLimit; }
    std::uint32_t getRunCount() const { return runCount; }
    void setRunMask(std::uint32_t mask) { runMask = mask; }
    std::uint32_t getRunMask() const { return runMask; }
    // Sets the reserved bit to the low bit of value.
    void setReservedFlag(int value);

    std::uint32_t getFlags() const { return flags; }
    bool hasFlag(std::uint32_t bit) const { return (flags & bit) != 0; }
    int getSleepCount() const { return sleepCount; }
    int getWaiterPid() const { return waiterPid; }
    int getWaitedForPid() const { return waitedForPid; }
    std::uint64_t getProfileTime() const { return profileTime; }
    void setProfileTime(std::uint64_t value) { profileTime = value; }

protected:
    std::uint64_t profileTime = 0;
    std::int32_t procType = -1;        // save-game factory key; -1 for classes that are not saved
    std::uint32_t flags = 0;
    std::int32_t pid = -1;             // slot in the process table, -1 while unregistered
    std::int32_t kind = -1;            // 1 for item processes
    std::int32_t sleepCount = 0;       // passes still to skip while sleeping
    std::uint32_t runLimit = 0;
    std::uint32_t runCount = 0;
    std::int32_t waiterPid = -1;       // the process that waits for this one
    std::int32_t waitedForPid = -1;    // the process this one waits for
    std::uint32_t runMask = AllRunMask;
    char name[NameSize] = {};

private:
    void fillRecord(ProcessSaveRecord& record) const;

    friend class ProcessTable;
};

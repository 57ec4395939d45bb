/*
 * Keeps a process's state as flag bits, counters and pids; terminating, sleeping and suspending
 * only change that state, and the scheduler acts on it later. Waiting is recorded on both
 * processes as pids instead of pointers, so save and load can move the links through the record as
 * plain numbers.
 */
#include "core/Process.h"

#include "core/ProcessSaveRecord.h"
#include "core/ProcessTable.h"

#include <cstring>

Process::Process()
{
    setName("Default");
    // This runs before any derived constructor body, so a virtual call made on the process during
    // registration would reach the base versions.
    registerProcess(this);
}

Process::~Process()
{
    // An unregistered process (pid -1) was never in the table, so its creator may delete it.
    if (!(flags & FlagReaped) && pid != -1)
        std::fputs("Process dying prematurely\n", stdout);
}

void Process::fillRecord(ProcessSaveRecord& record) const
{
    record.pid = pid;
    record.kind = kind;
    record.sleepCount = sleepCount;
    record.runLimit = runLimit;
    record.runCount = runCount;
    record.waiterPid = waiterPid;
    record.waitedForPid = waitedForPid;
    record.runMask = runMask;
    record.flags = flags;
    std::memcpy(record.name, name, sizeof record.name);
}

int Process::save(std::FILE* file)
{
    ProcessSaveRecord record;
    fillRecord(record);
    return record.write(file);
}

int Process::load(std::FILE* file)
{
    // Items the file does not hold keep their current values; the stored name is dropped.
    ProcessSaveRecord record;
    // Starting from the current values is what makes a short read harmless to the fields it did
    // not reach, since every field is copied back below.
    fillRecord(record);
    const int items = record.read(file);
    pid = record.pid;
    kind = record.kind;
    sleepCount = record.sleepCount;
    runLimit = record.runLimit;
    runCount = record.runCount;
    waiterPid = record.waiterPid;
    waitedForPid = record.waitedForPid;
    runMask = record.runMask;
    flags = record.flags;
    return items;
}

void Process::postLoad()
{
}

void Process::terminate()
{
    flags |= FlagTerminated;
}

void Process::sleep(int count)
{
    if (count < 1)
        return;
    sleepCount = count;
    flags |= FlagSleeping;
}

void Process::suspend()
{
    flags |= FlagSuspended;
}

void Process::resume()
{
    // Only the suspension ends: a process that is also sleeping keeps its sleep flag and count.
    flags &= ~FlagSuspended;
}

void Process::waitFor(Process* other)
{
    if (!other)
        return;
    // If pid 3 waits for pid 7, process 7 gets waiterPid 3 and process 3 gets waitedForPid 7.
    // There is room for one waiter, so a second call on the same other replaces the first link.
    other->waiterPid = pid;
    waitedForPid = other->pid;
    other->flags |= FlagWaitLink;
    flags |= FlagWaitLink;
    suspend();
}

Process* Process::addWaiter(Process* other)
{
    if (!other)
        return nullptr;
    other->waitedForPid = pid;
    waiterPid = other->pid;
    other->flags |= FlagWaitLink;
    flags |= FlagWaitLink;
    other->suspend();
    return other;
}

void Process::fail()
{
    // terminate is virtual, so a class that overrides it has its own ending run on failure too.
    terminate();
}

bool Process::canRun()
{
    return true;
}

bool Process::isValid()
{
    return true;
}

void Process::setName(const char* text)
{
    std::memset(name, 0, sizeof name);
    // The array was zeroed and at most 99 characters are copied, so the last byte stays zero and a
    // longer name is cut.
    if (text)
        std::memcpy(name, text, strnlen(text, sizeof name - 1));
}

void Process::setPid(int newPid)
{
    pid = newPid;
    // Only this side of the links is cleared; the process at the other end keeps its pid entry,
    // and FlagWaitLink stays set here.
    waiterPid = -1;
    waitedForPid = -1;
}

void Process::setRunLimit(std::uint32_t limit)
{
    runLimit = limit;
    if (limit >= 1)
        flags |= FlagRunLimited;
    else
        flags &= ~FlagRunLimited;
}

void Process::setReservedFlag(int value)
{
    if (value & 1)
        flags |= FlagReserved;
    else
        flags &= ~FlagReserved;
}

#include "core/ProcessTable.h"

#include "core/CrashBox.h"
#include "core/Process.h"

#include <cstring>

namespace {

constinit ProcessTable theTable;

} // namespace

std::uint32_t processRunsThisFrame = 0;

ProcessTable& processTable()
{
    return theTable;
}

void ProcessTable::init()
{
    std::memset(slots, 0, sizeof slots);
    std::memset(runList, 0, sizeof runList);
    runListCount = 0;
    cursorIndex = 0;
    cursorKind = -1;
    registrationEnabled = true;
    globalRunMask = 0xFFFFFFFFu;
}

int ProcessTable::registerProcess(Process* process)
{
    if (!process || !registrationEnabled)
        return -1;
    for (int pid = 0; pid < SlotCount; ++pid) {
        if (!slots[pid]) {
            slots[pid] = process;
            process->pid = pid;
            runList[runListCount++] = pid;
            return pid;
        }
    }
    logMessage("Process table full: %s not registered\n", process->name);
    return -1;
}

bool ProcessTable::reregisterProcess(Process* process)
{
    if (!process)
        return false;
    const int pid = process->pid;
    if (pid < 0 || pid >= SlotCount || slots[pid] || runListCount >= SlotCount) {
        process->pid = -1;
        return false;
    }
    slots[pid] = process;
    runList[runListCount++] = pid;
    return true;
}

void ProcessTable::killAll()
{
    // Each slot is emptied before its process goes, so that a destructor looking up another
    // process finds only live ones; runListCount is read at every step for processes a destructor
    // registers.
    for (int i = 0; i < runListCount; ++i) {
        const int pid = runList[i];
        Process* process = slots[pid];
        if (!process)
            continue;
        slots[pid] = nullptr;
        process->flags |= Process::FlagReaped;
        delete process;
    }
    runListCount = 0;
    cursorIndex = 0;
    cursorKind = -1;
}

int ProcessTable::count(int kind) const
{
    int n = 0;
    for (int i = 0; i < runListCount; ++i) {
        const Process* process = slots[runList[i]];
        if (process && !(process->flags & Process::FlagTerminated) && (kind == -1 || process->kind == kind))
            ++n;
    }
    return n;
}

Process* ProcessTable::first(int kind)
{
    cursorIndex = 0;
    cursorKind = -1;
    for (int i = 0; i < runListCount; ++i) {
        Process* process = slots[runList[i]];
        if (process && !(process->flags & Process::FlagTerminated) && (kind == -1 || process->kind == kind)) {
            cursorIndex = i;
            cursorKind = kind;
            return process;
        }
    }
    return nullptr;
}

Process* ProcessTable::next()
{
    for (int i = cursorIndex + 1; i < runListCount; ++i) {
        Process* process = slots[runList[i]];
        if (process && !(process->flags & Process::FlagTerminated) && (cursorKind == -1 || process->kind == cursorKind)) {
            cursorIndex = i;
            return process;
        }
    }
    return nullptr;
}

Process* ProcessTable::get(int pid) const
{
    if (pid < 0 || pid >= SlotCount)
        return nullptr;
    return slots[pid];
}

void ProcessTable::run()
{
    runPass();
    reapPass();
}

void ProcessTable::runPass()
{
    constexpr std::uint32_t blocked =
        Process::FlagTerminated | Process::FlagSleeping | Process::FlagSuspended;

    // runListCount is read at every step: processes registered during the pass run in it too.
    for (int i = 0; i < runListCount; ++i) {
        Process* process = slots[runList[i]];
        const bool skip = (process->flags & blocked) != 0 || (process->runMask & globalRunMask) == 0 ||
                          !process->canRun() || !process->isValid();
        if (skip) {
            // A sleeping process counts down whatever held it. A count already below 1 (only a
            // damaged record holds one) wakes it now rather than never.
            if (process->flags & Process::FlagSleeping) {
                if (process->sleepCount > 1) {
                    --process->sleepCount;
                } else {
                    process->sleepCount = 0;
                    process->flags &= ~Process::FlagSleeping;
                }
            }
            continue;
        }
        process->run();
        ++process->runCount;
        if ((process->flags & Process::FlagRunLimited) && process->runCount >= process->runLimit)
            process->terminate();
        ++processRunsThisFrame;
    }
}

void ProcessTable::reapPass()
{
    int i = 0;
    while (i < runListCount) {
        const int pid = runList[i];
        Process* process = slots[pid];
        if (!(process->flags & Process::FlagTerminated)) {
            ++i;
            continue;
        }

        if ((process->flags & Process::FlagWaitLink) && process->waiterPid != -1) {
            if (Process* waiter = get(process->waiterPid)) {
                waiter->waitedForPid = -1;
                if (waiter->waiterPid == -1)
                    waiter->flags &= ~Process::FlagWaitLink;
                waiter->resume();
            }
        }
        // A reaped process that itself waits must not stay named as its target's waiter, or the
        // target would later resume whatever process reuses this pid.
        if (process->waitedForPid != -1) {
            Process* target = get(process->waitedForPid);
            if (target && target->waiterPid == pid) {
                target->waiterPid = -1;
                if (target->waitedForPid == -1)
                    target->flags &= ~Process::FlagWaitLink;
            }
        }

        process->flags |= Process::FlagReaped;
        delete process;
        slots[pid] = nullptr;
        std::memmove(&runList[i], &runList[i + 1],
                     static_cast<std::size_t>(runListCount - i - 1) * sizeof runList[0]);
        --runListCount;
    }
}

void ProcessTable::killChain(Process* process)
{
    if (!process)
        return;
    // Inward to the process that waits for nobody; bounded so that a looped chain from a damaged
    // save cannot hang.
    Process* inner = process;
    for (int steps = 0; steps < SlotCount && inner->waitedForPid != -1; ++steps) {
        Process* target = get(inner->waitedForPid);
        if (!target)
            break;
        inner = target;
    }
    // Outward along the waiters; each visited process has its links cleared, so this ends.
    Process* current = inner;
    while (current) {
        const int waiter = current->waiterPid;
        current->terminate();
        current->flags &= ~Process::FlagWaitLink;
        current->waiterPid = -1;
        current->waitedForPid = -1;
        current = waiter == -1 ? nullptr : get(waiter);
    }
}

void initProcessTable()
{
    theTable.init();
}

int registerProcess(Process* process)
{
    return theTable.registerProcess(process);
}

bool reregisterProcess(Process* process)
{
    return theTable.reregisterProcess(process);
}

void setProcessRegistrationEnabled(bool enabled)
{
    theTable.setRegistrationEnabled(enabled);
}

void killAllProcesses()
{
    theTable.killAll();
}

int countProcesses(int kind)
{
    return theTable.count(kind);
}

Process* firstProcess(int kind)
{
    return theTable.first(kind);
}

Process* nextProcess()
{
    return theTable.next();
}

Process* getProcess(int pid)
{
    return theTable.get(pid);
}

void setGlobalRunMask(std::uint32_t mask)
{
    theTable.setGlobalRunMask(mask);
}

std::uint32_t getGlobalRunMask()
{
    return theTable.getGlobalRunMask();
}

void runProcesses()
{
    theTable.run();
}

void killProcessChain(Process* process)
{
    theTable.killChain(process);
}

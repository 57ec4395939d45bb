/*
 * Finds and ends item processes by the item they hold or the map they belong to. Finding and
 * killing by item share one scan that moves the process table's cursor, so each search resumes
 * where the last one stopped and the kill loops need no list of their own.
 */
#include "world/ItemProcessLookup.h"

#include "core/ProcessTable.h"
#include "world/ItemProcess.h"

namespace {

constexpr int LookupItemProcessKind = 1;

// Null for a process that is not an ItemProcess, even if its kind is 1, so callers test the
// result.
ItemProcess* asItemProcess(Process* process)
{
    return dynamic_cast<ItemProcess*>(process);
}

bool matches(const ItemProcess* process, const Item* item, int procType)
{
    return process->hasItem(item) && (procType == -1 || process->getProcType() == procType);
}

ItemProcess* scanFrom(Process* process, const Item* item, int procType)
{
    for (; process; process = nextProcess()) {
        ItemProcess* candidate = asItemProcess(process);
        if (candidate && matches(candidate, item, procType))
            return candidate;
    }
    return nullptr;
}

void kill(ItemProcess* process)
{
    if (process->hasFlag(Process::FlagWaitLink))
        killProcessChain(process);
    else
        process->terminate();
}

} // namespace

ItemProcess* findItemProcess(const Item* item, int procType)
{
    return scanFrom(firstProcess(LookupItemProcessKind), item, procType);
}

// Has no starting point of its own: it needs an earlier findItemProcess call, with no other use of
// the cursor in between.
ItemProcess* findNextItemProcess(const Item* item, int procType)
{
    return scanFrom(nextProcess(), item, procType);
}

void killItemProcesses(const Item* item, int procType)
{
    for (ItemProcess* process = findItemProcess(item, procType); process;
         process = findNextItemProcess(item, procType))
        kill(process);
}

void killTaggedItemProcesses(int mapNumber)
{
    for (Process* process = firstProcess(LookupItemProcessKind); process; process = nextProcess()) {
        ItemProcess* candidate = asItemProcess(process);
        if (candidate && candidate->isOnMap(mapNumber))
            kill(candidate);
    }
}

/*
 * Tests finding and killing processes by the item or map they belong to. Small process classes
 * register themselves in the global process table when created, and the table deletes them, so
 * tests only keep borrowed pointers. Runs and deletions are written to a shared trace that a test
 * reads as one string. Finds share a single cursor with the table's own iteration, and a kill also
 * takes the processes its target waits for.
 */
#include "core/ProcessTable.h"
#include "world/ItemProcess.h"
#include "world/ItemProcessLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> trace;

// An item process bound to one item; records its runs and deletion.
class BoundProcess : public ItemProcess {
public:
    // Create it with new only: the table deletes a terminated process itself. The type lets
    // lookups tell apart several processes on the same item.
    BoundProcess(std::string label, const Item* item, int type = 1) : label(std::move(label)), item(item)
    {
        procType = type;
        setName("BoundProcess");
    }
    ~BoundProcess() override { trace.push_back("~" + label); }

    void run() override { trace.push_back(label); }
    bool hasItem(const Item* candidate) const override { return candidate == item; }

    std::string label;
    const Item* item;
};

// A plain process of kind 1 that is no item process: lookups must not take it for one.
class Impostor : public Process {
public:
    // Has the same kind number as an item process, so a lookup that trusted the kind alone would
    // call hasItem on an object that lacks it.
    Impostor() { setKind(1); }
    void run() override {}
};

// Joins the entries with spaces and empties the trace, so each call shows only what happened since
// the last one.
std::string takeTrace()
{
    std::string joined;
    for (const std::string& entry : trace)
        joined += (joined.empty() ? "" : " ") + entry;
    trace.clear();
    return joined;
}

class ItemProcessLookupTest : public ::testing::Test {
protected:
    // A fresh table also restarts the process numbers at 0, which the check for pid 2 depends on.
    void SetUp() override
    {
        initProcessTable();
        trace.clear();
    }
    void TearDown() override
    {
        killAllProcesses();
        initProcessTable();
        // Cleared last, since destructors run by the kill add their own entries.
        trace.clear();
    }

    // Items are only compared by address here, never read.
    int swordTag = 0;
    int shieldTag = 0;
    const Item* sword = reinterpret_cast<const Item*>(&swordTag);
    const Item* shield = reinterpret_cast<const Item*>(&shieldTag);
};

TEST_F(ItemProcessLookupTest, ItemProcessIsKindOneWithoutAMap)
{
    BoundProcess* p = new BoundProcess("P", sword);
    EXPECT_EQ(p->getKind(), 1);
    // -1 stands for having no map, both before setMap and after clearMap.
    EXPECT_TRUE(p->isOnMap(-1));
    p->setMap(12);
    EXPECT_TRUE(p->isOnMap(12));
    EXPECT_FALSE(p->isOnMap(-1));
    p->clearMap();
    EXPECT_TRUE(p->isOnMap(-1));
    // The qualified call reaches the base version, which claims no item; the override would answer
    // true.
    EXPECT_FALSE(p->ItemProcess::hasItem(sword));
}

TEST_F(ItemProcessLookupTest, FindWalksRunOrderByItemAndProcType)
{
    new Impostor;
    BoundProcess* a = new BoundProcess("A", sword, 5);
    BoundProcess* b = new BoundProcess("B", shield, 5);
    BoundProcess* c = new BoundProcess("C", sword, 6);
    BoundProcess* d = new BoundProcess("D", sword, 5);
    BoundProcess* e = new BoundProcess("E", sword, 5);
    // D matches the item but is terminated. It is still in the table, and the finds below have to
    // pass over it.
    d->terminate();

    // A type of -1 matches any type. Each findNext goes on from where the last find stopped, so
    // the sword gives A, C, E and then null.
    EXPECT_EQ(findItemProcess(sword, -1), a);
    EXPECT_EQ(findNextItemProcess(sword, -1), c);
    EXPECT_EQ(findNextItemProcess(sword, -1), e);
    EXPECT_EQ(findNextItemProcess(sword, -1), nullptr);

    EXPECT_EQ(findItemProcess(sword, 6), c);
    EXPECT_EQ(findNextItemProcess(sword, 6), nullptr);
    EXPECT_EQ(findItemProcess(shield, 5), b);
    EXPECT_EQ(findItemProcess(shield, 6), nullptr);
    EXPECT_EQ(findItemProcess(nullptr, -1), nullptr);
}

TEST_F(ItemProcessLookupTest, StartingAFindInsideAnotherIterationEndsTheOuterOne)
{
    BoundProcess* a = new BoundProcess("A", sword);
    new BoundProcess("B", shield);
    new BoundProcess("C", sword);
    EXPECT_EQ(firstProcess(-1), a);
    // The outer walk stood at A, pid 0. The find moves the shared cursor to B, pid 1, so the next
    // process is C, pid 2, and the outer loop never sees B.
    EXPECT_NE(findItemProcess(shield, -1), nullptr);
    EXPECT_EQ(nextProcess()->getPid(), 2) << "the cursor now continues from the find";
}

TEST_F(ItemProcessLookupTest, KillingByItemTerminatesTheWholeChainWithItsLinksCleared)
{
    // A waits for B, B waits for C; only A holds the sword.
    BoundProcess* a = new BoundProcess("A", sword);
    BoundProcess* b = new BoundProcess("B", shield);
    BoundProcess* c = new BoundProcess("C", shield);
    BoundProcess* other = new BoundProcess("O", shield);
    a->waitFor(b);
    b->waitFor(c);

    // Only A matches, but the kill goes down the wait links to B and C. The links are cleared as
    // well, so no process is left waiting for one that is about to be deleted.
    killItemProcesses(sword, -1);
    for (BoundProcess* p : {a, b, c}) {
        EXPECT_TRUE(p->hasFlag(Process::FlagTerminated)) << p->label;
        EXPECT_FALSE(p->hasFlag(Process::FlagWaitLink)) << p->label;
        EXPECT_EQ(p->getWaiterPid(), -1) << p->label;
        EXPECT_EQ(p->getWaitedForPid(), -1) << p->label;
    }
    EXPECT_FALSE(other->hasFlag(Process::FlagTerminated));

    runProcesses();
    // Terminated processes do not run again; they are deleted during this pass, after O has had
    // its turn.
    EXPECT_EQ(takeTrace(), "O ~A ~B ~C");
    runProcesses();
    EXPECT_EQ(takeTrace(), "O");
}

TEST_F(ItemProcessLookupTest, KillingByItemHonoursTheProcType)
{
    BoundProcess* a = new BoundProcess("A", sword, 5);
    BoundProcess* b = new BoundProcess("B", sword, 6);
    killItemProcesses(sword, 6);
    // Both hold the sword, so only the type 6 keeps A alive.
    EXPECT_FALSE(a->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(b->hasFlag(Process::FlagTerminated));
}

TEST_F(ItemProcessLookupTest, KillingByMapLeavesOtherMapsAndMaplessProcesses)
{
    BoundProcess* onOld = new BoundProcess("Old", sword);
    BoundProcess* onNew = new BoundProcess("New", sword);
    BoundProcess* mapless = new BoundProcess("None", sword);
    BoundProcess* waiting = new BoundProcess("W", shield);
    onOld->setMap(3);
    onNew->setMap(4);
    waiting->setMap(3);
    // mapless is on no map and would be spared by itself; this link is what draws it into the
    // kill.
    waiting->waitFor(mapless);

    killTaggedItemProcesses(3);
    EXPECT_TRUE(onOld->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(waiting->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(mapless->hasFlag(Process::FlagTerminated)) << "killed as the chain of a process on the map";
    EXPECT_FALSE(onNew->hasFlag(Process::FlagTerminated));
}

} // namespace

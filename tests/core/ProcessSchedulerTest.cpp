/*
 * Checks the process table and its scheduler: who runs in a pass, who is skipped, and when the
 * terminated are deleted. A scheduler call runs the processes in order of registration and
 * afterwards reaps the terminated ones, releasing those that waited for them. The first half is a
 * table of scripted scenarios compared by trace, the second half checks the table's own functions
 * one by one. The table, the run mask and the iteration cursor are global, so the tests share them
 * through a common fixture.
 */
#include "core/CrashBox.h"
#include "core/Process.h"
#include "core/ProcessTable.h"
#include "tests/core/ScriptProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One scenario: set-up, then one scheduler call per expected trace. A trace lists, in order, the
// processes that ran ("A") and those deleted ("~A:runs") during that call. before runs ahead of each
// call with the call's number, from 1.
struct SchedulerCase {
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(ScriptWorld&)> setUp;
    // May be left empty when nothing has to happen between the calls.
    std::function<void(ScriptWorld&, int call)> before;
    // Its length sets how many scheduler calls are made; an empty string means nobody ran and
    // nobody was deleted.
    std::vector<std::string> traces;
};

// googletest finds this by argument type and prints the scenario's name instead of its raw bytes.
void PrintTo(const SchedulerCase& c, std::ostream* os)
{
    *os << c.name;
}

class SchedulerTest : public ProcessTableFixture, public ::testing::WithParamInterface<SchedulerCase> {};

TEST_P(SchedulerTest, RunsSkipsAndDeletesAsScripted)
{
    const SchedulerCase& c = GetParam();
    c.setUp(world);
    // Throws away what the set-up recorded, so the first comparison covers the first call alone.
    world.takeTrace();
    for (std::size_t call = 0; call < c.traces.size(); ++call) {
        if (c.before)
            c.before(world, static_cast<int>(call) + 1);
        runProcesses();
        EXPECT_EQ(world.takeTrace(), c.traces[call]) << "scheduler call " << call + 1;
    }
}

// The new process registers itself unless registration is off. Once registered it belongs to the
// table, which deletes it when reaped, so the pointer is good only until then.
ScriptProcess* make(ScriptWorld& w, const char* label, ScriptProcess::Step step = {})
{
    return new ScriptProcess(w, label, std::move(step));
}

const std::vector<SchedulerCase> schedulerCases = {
    {"RegisteredDuringPassRunsInItAfterOlderOnes",
     [](ScriptWorld& w) {
         // C joins the end of the run list while the pass is under way, so it still gets its turn
         // in call 1, after the older B.
         make(w, "A", [&w](ScriptProcess&, int run) {
             if (run == 1)
                 make(w, "C");
         });
         make(w, "B");
     },
     {},
     {"A B C", "A B C"}},
    {"SleepOneSkipsOnePass",
     [](ScriptWorld& w) { make(w, "A")->sleep(1); },
     {},
     {"", "A", "A"}},
    {"SleepThreeSkipsThreePasses",
     [](ScriptWorld& w) { make(w, "A")->sleep(3); },
     {},
     {"", "", "", "A"}},
    {"SleepCalledInRunSkipsTheFollowingPasses",
     [](ScriptWorld& w) {
         // The pass that calls sleep does not count: run 1 is in call 1, calls 2 and 3 are
         // skipped, and run 2 comes in call 4.
         make(w, "A", [](ScriptProcess& self, int run) {
             if (run == 1)
                 self.sleep(2);
         });
     },
     {},
     {"A", "", "", "A"}},
    {"SleepBelowOneDoesNotSleep",
     [](ScriptWorld& w) {
         make(w, "A")->sleep(0);
         make(w, "B")->sleep(-5);
     },
     {},
     {"A B", "A B"}},
    {"SleepCountsDownWhileTheRunMaskHoldsIt",
     [](ScriptWorld& w) {
         ScriptProcess* a = make(w, "A");
         // 63 and 64 share no bit, so A could not run in calls 1 and 2 even if awake. Its sleep
         // still counts down in them, and it runs as soon as the mask opens; a count that stood
         // still would delay it to call 5.
         a->setRunMask(63);
         a->sleep(2);
     },
     [](ScriptWorld&, int call) { setGlobalRunMask(call <= 2 ? 64u : 0xFFFFFFFFu); },
     {"", "", "A"}},
    {"SelfTerminationIsReapedInTheSameCallWithItsRunCounted",
     [](ScriptWorld& w) {
         // Deletion waits for the end of the pass, so B still runs before A goes.
         make(w, "A", [](ScriptProcess& self, int) { self.terminate(); });
         make(w, "B");
     },
     {},
     {"A B ~A:1", "B"}},
    {"TerminationOutsideTheSchedulerIsReapedAtTheNextCall",
     [](ScriptWorld& w) { make(w, "A"); },
     [](ScriptWorld& w, int call) {
         // Terminated between two calls, A does not run again; the 1 in the trace is its run from
         // call 1.
         if (call == 2)
             w["A"]->terminate();
     },
     {"A", "~A:1", ""}},
    {"RunLimitTwoTerminatesRightAfterTheSecondRun",
     [](ScriptWorld& w) { make(w, "A")->setRunLimit(2); },
     {},
     {"A", "A ~A:2", ""}},
    {"RunLimitZeroClearsTheLimit",
     [](ScriptWorld& w) {
         ScriptProcess* a = make(w, "A");
         // Alone, this limit would end A after its first run.
         a->setRunLimit(1);
         a->setRunLimit(0);
     },
     {},
     {"A", "A"}},
    {"WaiterIsResumedTheCallAfterItsTargetIsReaped",
     [](ScriptWorld& w) {
         ScriptProcess* a = make(w, "A");
         // B is reaped at the end of call 2, when the runs of that pass are over, so A, though
         // released there, first runs in call 3.
         ScriptProcess* b = make(w, "B", [](ScriptProcess& self, int run) {
             if (run == 2)
                 self.terminate();
         });
         a->waitFor(b);
     },
     {},
     {"B", "B ~B:2", "A", "A"}},
    {"AddWaiterSuspendsTheOther",
     [](ScriptWorld& w) {
         ScriptProcess* a = make(w, "A", [](ScriptProcess& self, int) { self.terminate(); });
         ScriptProcess* b = make(w, "B");
         // The same link as waitFor made from the other end: B now waits for A. The answer is the
         // waiter passed in.
         EXPECT_EQ(a->addWaiter(b), b);
     },
     {},
     {"A ~A:1", "B"}},
    {"KilledChainIsReapedWholeAndReleasesNobody",
     [](ScriptWorld& w) {
         ScriptProcess* a = make(w, "A");
         ScriptProcess* b = make(w, "B");
         ScriptProcess* c = make(w, "C");
         make(w, "D");
         a->waitFor(b);
         b->waitFor(c);
         // Starting from the middle, the kill follows the links both ways, to A who waits and to C
         // who is waited for. D has no link and goes on running; the others are deleted without
         // having run.
         killProcessChain(b);
     },
     {},
     {"D ~A:0 ~B:0 ~C:0", "D"}},
    {"GlobalMask64RunsOnlyProcessesSharingItsBit",
     [](ScriptWorld& w) {
         // 63 is bits 0 to 5 and 127 adds bit 6, which is the 64 of call 1. A process left at its
         // default mask has all bits, and Path has all but that one. In call 2 the global mask is
         // full and everybody runs.
         make(w, "Game")->setRunMask(63);
         make(w, "Tick")->setRunMask(127);
         make(w, "All");
         make(w, "Path")->setRunMask(0xFFFFFFFFu & ~64u);
     },
     [](ScriptWorld&, int call) { setGlobalRunMask(call == 1 ? 64u : 0xFFFFFFFFu); },
     {"Tick All", "Game Tick All Path"}},
    // A reaped waiting process must not stay its target's waiter: the pid it frees is reused by R,
    // which the target's own reaping must then leave suspended.
    {"ReapedWaiterLeavesNoStaleWaiterBehind",
     [](ScriptWorld& w) {
         // Q lives through call 1, in which P is reaped, and ends in call 2 after R has taken P's
         // pid.
         ScriptProcess* q = make(w, "Q", [](ScriptProcess& self, int run) {
             if (run == 2)
                 self.terminate();
         });
         ScriptProcess* p = make(w, "P");
         p->waitFor(q);
         p->terminate();
     },
     [](ScriptWorld& w, int call) {
         if (call == 2) {
             ScriptProcess* q = w["Q"];
             // Reaping P must already have cut the link on Q's side as well.
             EXPECT_EQ(q->getWaiterPid(), -1);
             EXPECT_FALSE(q->hasFlag(Process::FlagWaitLink));
             ScriptProcess* r = make(w, "R");
             EXPECT_EQ(r->getPid(), 1) << "R reuses P's pid";
             // Suspended without waiting for anyone. Were Q still naming pid 1 as its waiter,
             // reaping Q would wake R, and R would show up in the last two traces.
             r->suspend();
         }
     },
     {"Q ~P:0", "Q ~Q:2", "", ""}},
};

// Uses the scenario's name in place of a number, so a failing one can be picked out and run by
// itself.
INSTANTIATE_TEST_SUITE_P(Scripts, SchedulerTest, ::testing::ValuesIn(schedulerCases),
                         [](const ::testing::TestParamInfo<SchedulerCase>& info) { return info.param.name; });

using ProcessTableTest = ProcessTableFixture;

TEST_F(ProcessTableTest, RunsAreCountedForTheFrameMetrics)
{
    make(world, "A");
    make(world, "B")->suspend();
    make(world, "C");
    runProcesses();
    runProcesses();
    // Two runs in each of two passes; the suspended B adds nothing.
    EXPECT_EQ(processRunsThisFrame, 4u);
}

TEST_F(ProcessTableTest, WaitingLinksBothProcesses)
{
    ScriptProcess* a = make(world, "A");
    ScriptProcess* b = make(world, "B");
    a->waitFor(b);
    // The link is stored on both sides as pids, and both carry the flag, but only the one that
    // waits is suspended.
    EXPECT_EQ(b->getWaiterPid(), a->getPid());
    EXPECT_EQ(a->getWaitedForPid(), b->getPid());
    EXPECT_TRUE(a->hasFlag(Process::FlagWaitLink));
    EXPECT_TRUE(b->hasFlag(Process::FlagWaitLink));
    EXPECT_TRUE(a->hasFlag(Process::FlagSuspended));
    EXPECT_FALSE(b->hasFlag(Process::FlagSuspended));

    // Released: A's link goes, A is resumed, nobody names B's pid any more.
    b->terminate();
    runProcesses();
    EXPECT_EQ(a->getWaitedForPid(), -1);
    EXPECT_FALSE(a->hasFlag(Process::FlagWaitLink));
    EXPECT_FALSE(a->hasFlag(Process::FlagSuspended));
}

TEST_F(ProcessTableTest, ReleasedMiddleOfAChainKeepsItsOwnWaiter)
{
    // A waits for B, B waits for C; C ends: B is resumed but keeps its link to A.
    ScriptProcess* a = make(world, "A");
    ScriptProcess* b = make(world, "B");
    ScriptProcess* c = make(world, "C");
    a->waitFor(b);
    b->waitFor(c);
    c->terminate();
    runProcesses();
    // B was released at the end of this pass, so it has not run yet.
    EXPECT_EQ(world.takeTrace(), "~C:0");
    EXPECT_FALSE(b->hasFlag(Process::FlagSuspended));
    // One flag serves both of B's links, so it may go only when neither is left; A still waits for
    // B here.
    EXPECT_TRUE(b->hasFlag(Process::FlagWaitLink));
    EXPECT_EQ(b->getWaiterPid(), a->getPid());
    EXPECT_TRUE(a->hasFlag(Process::FlagSuspended));
}

TEST_F(ProcessTableTest, FreedPidGoesToTheNextRegistrationLowestFirst)
{
    ScriptProcess* a = make(world, "A");
    make(world, "B");
    ScriptProcess* c = make(world, "C");
    // Ended in the order 2, 0, yet handed out again as 0, 2: the lowest free pid wins, not the one
    // freed first.
    c->terminate();
    a->terminate();
    runProcesses();
    EXPECT_EQ(make(world, "D")->getPid(), 0);
    EXPECT_EQ(make(world, "E")->getPid(), 2);
    EXPECT_EQ(make(world, "F")->getPid(), 3);
    ASSERT_EQ(processTable().getRunListCount(), 4);
    // The run list follows registration, not pids: B was there before D, which took over pid 0.
    const int order[] = {1, 0, 2, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(processTable().getRunListPid(i), order[i]);
}

TEST_F(ProcessTableTest, CountLeavesOutTerminatedProcessesNotYetReaped)
{
    make(world, "A");
    ScriptProcess* b = make(world, "B");
    make(world, "C")->setKind(1);
    b->terminate();
    // A kind of -1 matches all kinds. B is left out here but still fills a place in the run list
    // until it is reaped.
    EXPECT_EQ(countProcesses(-1), 2);
    EXPECT_EQ(countProcesses(1), 1);
    EXPECT_EQ(processTable().getRunListCount(), 3);
}

TEST_F(ProcessTableTest, IterationSkipsTerminatedAndKeepsOneCursor)
{
    ScriptProcess* a = make(world, "A");
    ScriptProcess* b = make(world, "B");
    ScriptProcess* c = make(world, "C");
    ScriptProcess* d = make(world, "D");
    b->setKind(1);
    c->setKind(1);
    d->setKind(1);
    c->terminate();

    EXPECT_EQ(firstProcess(-1), a);
    EXPECT_EQ(nextProcess(), b);
    // Asking for a first process sets both the kind and the place of the shared cursor, so
    // nextProcess now looks for kind 1 and passes over the terminated C.
    EXPECT_EQ(firstProcess(1), b);
    EXPECT_EQ(nextProcess(), d);
    EXPECT_EQ(nextProcess(), nullptr);
    EXPECT_EQ(nextProcess(), nullptr) << "the cursor stays at the last find";

    // Starting again abandons the iteration under way.
    EXPECT_EQ(firstProcess(-1), a);
    // No process has this kind, so there is nothing to answer.
    EXPECT_EQ(firstProcess(7), nullptr);
}

TEST_F(ProcessTableTest, GetProcessAnswersNullOutsideTheTable)
{
    ScriptProcess* a = make(world, "A");
    EXPECT_EQ(getProcess(0), a);
    EXPECT_EQ(getProcess(1), nullptr);
    EXPECT_EQ(getProcess(-1), nullptr);
    // The first index past the end; valid pids run from 0 to SlotCount - 1.
    EXPECT_EQ(getProcess(ProcessTable::SlotCount), nullptr);
}

TEST_F(ProcessTableTest, FullTableAnswersMinusOneReportsItAndNeverRunsTheProcess)
{
    std::vector<std::string> log;
    const LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });

    // The fillers report to another world, which keeps the trace of this one for X alone.
    for (int i = 0; i < ProcessTable::SlotCount; ++i)
        new ScriptProcess(quiet, "filler" + std::to_string(i));
    ASSERT_EQ(processTable().getRunListCount(), ProcessTable::SlotCount);

    ScriptProcess* extra = make(world, "X");
    // A failed registration is seen in the pid; the object itself is built as usual.
    EXPECT_EQ(extra->getPid(), -1);
    EXPECT_EQ(processTable().getRunListCount(), ProcessTable::SlotCount);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Process table full"), std::string::npos) << log[0];

    runProcesses();
    EXPECT_EQ(world.takeTrace(), "");

    // Never registered, so its creator deletes it and nothing reports a premature death.
    ::testing::internal::CaptureStdout();
    delete extra;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(world.takeTrace(), "~X:0");

    setLogSink(previous);
}

TEST_F(ProcessTableTest, DeletingARegisteredProcessOutsideTheTableIsReported)
{
    ScriptProcess* a = make(world, "A");
    ::testing::internal::CaptureStdout();
    // A registered process should be deleted by the table; deleting it directly still works but
    // prints the warning.
    delete a;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Process dying prematurely\n");
    initProcessTable();   // its slot still names it
}

TEST_F(ProcessTableTest, RegistrationSwitchedOffLeavesProcessesUnregistered)
{
    setProcessRegistrationEnabled(false);
    ScriptProcess* a = make(world, "A");
    setProcessRegistrationEnabled(true);
    EXPECT_EQ(a->getPid(), -1);
    EXPECT_EQ(processTable().getRunListCount(), 0);
    // With no slot in the table, nobody else would delete it.
    delete a;
}

TEST_F(ProcessTableTest, ReregisterPutsALoadedProcessUnderItsOwnPid)
{
    setProcessRegistrationEnabled(false);
    ScriptProcess* a = make(world, "A");
    ScriptProcess* b = make(world, "B");
    setProcessRegistrationEnabled(true);
    // Higher pid first, so run order and pid order differ.
    a->setPid(42);
    b->setPid(7);
    EXPECT_TRUE(reregisterProcess(a));
    EXPECT_TRUE(reregisterProcess(b));
    EXPECT_EQ(getProcess(42), a);
    EXPECT_EQ(getProcess(7), b);
    ASSERT_EQ(processTable().getRunListCount(), 2);
    EXPECT_EQ(processTable().getRunListPid(0), 42) << "run order is the order of reregistration";
    EXPECT_EQ(processTable().getRunListPid(1), 7);
    runProcesses();
    EXPECT_EQ(world.takeTrace(), "A B");
}

TEST_F(ProcessTableTest, ReregisterRefusesPidsOutsideTheTableAndTakenSlots)
{
    make(world, "Holder");   // pid 0
    // Negative, just past the end, far past it, and finally a valid pid that Holder already has.
    for (int pid : {-1, -7, ProcessTable::SlotCount, 99999, 0}) {
        // Off while L is built; otherwise it would register at once and take pid 1.
        setProcessRegistrationEnabled(false);
        ScriptProcess* loaded = make(world, "L");
        setProcessRegistrationEnabled(true);
        loaded->setPid(pid);
        EXPECT_FALSE(reregisterProcess(loaded)) << "pid " << pid;
        // A refusal also wipes the unusable pid, so L counts as unregistered and can be deleted
        // here.
        EXPECT_EQ(loaded->getPid(), -1) << "pid " << pid;
        EXPECT_EQ(processTable().getRunListCount(), 1) << "pid " << pid;
        delete loaded;
    }
    EXPECT_EQ(getProcess(0), world["Holder"]);
}

TEST_F(ProcessTableTest, KillAllDeletesEveryProcessSilentlyAndEmptiesTheTable)
{
    make(world, "A");
    make(world, "B")->terminate();
    // Taken before the kill, as B can no longer be asked for it afterwards. B is terminated but
    // not yet reaped, so the kill has to cover it too.
    const int b = world["B"]->getPid();
    ::testing::internal::CaptureStdout();
    killAllProcesses();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // Deleted in run order, and none of them gets a last run.
    EXPECT_EQ(world.takeTrace(), "~A:0 ~B:0");
    EXPECT_TRUE(world.live.empty());
    // Nothing of the deleted processes is left to run, count, iterate or look up.
    EXPECT_EQ(processTable().getRunListCount(), 0);
    EXPECT_EQ(getProcess(b), nullptr);
    EXPECT_EQ(firstProcess(-1), nullptr);
    runProcesses();
    EXPECT_EQ(world.takeTrace(), "");
    EXPECT_EQ(make(world, "C")->getPid(), 0);
}

// A process whose destructor walks the table, as a conversation ending its staging does.
class ScanningProcess : public Process {
public:
    // Keeps a reference, so the count can be read after the process is gone; the caller's variable
    // must outlive it.
    explicit ScanningProcess(int& seen) : seen_(seen) {}
    ~ScanningProcess() override
    {
        // Uses the one shared cursor while the table is being emptied, so the table must be
        // consistent at each deletion.
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            ++seen_;
    }
    void run() override {}

private:
    int& seen_;
};

TEST_F(ProcessTableTest, KillAllLetsADestructorWalkTheProcessesStillThere)
{
    int seen = -1;
    make(world, "A");
    new ScanningProcess(seen);
    make(world, "B");
    // Set right before the kill so that just the walk in the destructor is counted.
    seen = 0;
    killAllProcesses();
    // A has been deleted by then and the scanner is already out of its own slot, so neither is
    // found.
    EXPECT_EQ(seen, 1) << "only B is left when the scanner goes";
}

TEST_F(ProcessTableTest, ChainWithALoopFromADamagedSaveStillEnds)
{
    ScriptProcess* a = make(world, "A");
    ScriptProcess* b = make(world, "B");
    a->waitFor(b);
    // Closes the loop: following the links from A leads to B and back to A, so the kill must cut
    // or mark them on the way to come to an end.
    b->waitFor(a);
    killProcessChain(a);
    EXPECT_TRUE(a->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(b->hasFlag(Process::FlagTerminated));
    // Both ends of the links are gone afterwards, leaving no pid that could point at a later
    // process.
    EXPECT_EQ(a->getWaiterPid(), -1);
    EXPECT_EQ(b->getWaitedForPid(), -1);
}

TEST_F(ProcessTableTest, ConstructionDefaultsAndMemberOperations)
{
    ScriptProcess* p = make(world, "A");
    EXPECT_EQ(p->getProcType(), -1);
    EXPECT_EQ(p->getKind(), -1);
    EXPECT_EQ(p->getFlags(), 0u);
    EXPECT_EQ(p->getRunMask(), 0xFFFFFFFFu);
    EXPECT_EQ(p->getProfileTime(), 0u);
    EXPECT_STREQ(p->getName(), "ScriptProcess");

    p->setName(std::string(150, 'n').c_str());
    // The name field holds 100 bytes, so 99 characters and the terminator remain of the 150.
    EXPECT_EQ(std::string(p->getName()), std::string(99, 'n'));

    // Only the lowest bit of the argument counts: 3 is binary 11 and sets the flag, 2 is binary 10
    // and clears it.
    p->setReservedFlag(3);
    EXPECT_TRUE(p->hasFlag(Process::FlagReserved));
    p->setReservedFlag(2);
    EXPECT_FALSE(p->hasFlag(Process::FlagReserved));

    p->setRunLimit(5);
    EXPECT_TRUE(p->hasFlag(Process::FlagRunLimited));
    EXPECT_EQ(p->getRunLimit(), 5u);

    // Ends the process just as terminate does, leaving the deletion to the scheduler.
    p->fail();
    EXPECT_TRUE(p->hasFlag(Process::FlagTerminated));
}

} // namespace

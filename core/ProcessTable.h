#pragma once

#include <cstdint>

class Process;

// The one table of live processes: a slot per pid and the run list in run order. Main thread only;
// nothing here allocates.
class ProcessTable {
public:
    static constexpr int SlotCount = 5000;

    void init();
    int registerProcess(Process* process);
    bool reregisterProcess(Process* process);
    void killAll();
    int count(int kind) const;
    Process* first(int kind);
    Process* next();
    Process* get(int pid) const;
    void run();
    void killChain(Process* process);

    void setRegistrationEnabled(bool enabled) { registrationEnabled = enabled; }
    bool isRegistrationEnabled() const { return registrationEnabled; }
    void setGlobalRunMask(std::uint32_t mask) { globalRunMask = mask; }
    std::uint32_t getGlobalRunMask() const { return globalRunMask; }
    int getRunListCount() const { return runListCount; }
    // The pid at run-list position index (0 to getRunListCount() - 1).
    int getRunListPid(int index) const { return runList[index]; }

private:
    void runPass();
    void reapPass();

    Process* slots[SlotCount] = {};
    std::int32_t runList[SlotCount] = {};
    int runListCount = 0;
    bool registrationEnabled = true;
    std::uint32_t globalRunMask = 0xFFFFFFFFu;
    int cursorIndex = 0;
    int cursorKind = -1;
};

// The table every free function below works on.
ProcessTable& processTable();

// Process runs counted by the scheduler; the frame metrics read and reset it.
extern std::uint32_t processRunsThisFrame;

// Clears the table: no slots, empty run list, cursor reset, registration on, global mask all bits.
void initProcessTable();
// Gives the process the lowest free slot and appends it to the run list; answers its pid, or -1
// when registration is off or every slot is taken (the full table is reported to logMessage).
int registerProcess(Process* process);
// Puts a loaded process back under its own pid at the end of the run list. Answers false, and
// changes nothing but setting the process's pid to -1, when that pid is outside 0 to 4999, its
// slot is already taken or the run list is full.
bool reregisterProcess(Process* process);
// Switches registration off while a saved game's processes are rebuilt.
void setProcessRegistrationEnabled(bool enabled);
// Deletes every process of the run list, in order, and leaves the table empty (no slots, empty run
// list, cursor reset); registration and the global run mask stay as they were.
void killAllProcesses();
// Processes in the run list that are not terminated, of the given kind or of any kind for -1.
int countProcesses(int kind);
// The single iteration cursor: firstProcess restarts it (abandoning any iteration under way),
// nextProcess continues it. Both skip terminated processes; kind -1 means any kind.
Process* firstProcess(int kind);
Process* nextProcess();
// The process in slot pid, or null (also for a pid outside 0 to 4999).
Process* getProcess(int pid);
void setGlobalRunMask(std::uint32_t mask);
std::uint32_t getGlobalRunMask();
// The scheduler: a run pass over the run list, then a reap pass that deletes terminated processes
// and releases their waiters.
void runProcesses();
// Terminates every process of the waiting chain through process, innermost first, clearing all
// their links.
void killProcessChain(Process* process);

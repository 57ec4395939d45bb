#pragma once

#include "core/Process.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

class ScriptProcess;

// What the scripted processes of one test share: a trace of runs ("A") and deletions ("~A:runs"),
// and the live processes by label (a process leaves the map when it is deleted).
struct ScriptWorld {
    std::vector<std::string> trace;
    std::map<std::string, ScriptProcess*> live;

    // The trace so far, joined by spaces, then cleared.
    std::string takeTrace();
    ScriptProcess* operator[](const std::string& label) const;
};

// A process that records its runs and deletion and runs an optional script step; the step gets the
// number of this run, counting from 1.
class ScriptProcess : public Process {
public:
    using Step = std::function<void(ScriptProcess& self, int run)>;

    ScriptProcess(ScriptWorld& world, std::string label, Step step = {});
    ~ScriptProcess() override;

    void run() override;

    const std::string& label() const { return label_; }

private:
    ScriptWorld& world_;
    std::string label_;
    Step step_;
};

// A fresh process table for each test, emptied (through the reaping path) afterwards. Processes of
// the test trace into world; quiet is for those whose trace does not matter.
class ProcessTableFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ScriptWorld world;
    ScriptWorld quiet;
};

/*
 * Gives tests of the process table processes that log what happens to them. Each one enters its
 * world's live map when constructed, appends its label on each run and leaves the map when
 * destroyed, so the world must outlive its processes.
 */
#include "tests/core/ScriptProcess.h"

#include "core/ProcessTable.h"

#include <utility>

std::string ScriptWorld::takeTrace()
{
    std::string joined;
    for (const std::string& entry : trace) {
        if (!joined.empty())
            joined += ' ';
        joined += entry;
    }
    trace.clear();
    return joined;
}

ScriptProcess* ScriptWorld::operator[](const std::string& label) const
{
    const auto found = live.find(label);
    return found == live.end() ? nullptr : found->second;
}

ScriptProcess::ScriptProcess(ScriptWorld& world, std::string label, Step step)
    : world_(world), label_(std::move(label)), step_(std::move(step))
{
    setName("ScriptProcess");
    world_.live[label_] = this;
}

ScriptProcess::~ScriptProcess()
{
    world_.trace.push_back("~" + label_ + ":" + std::to_string(getRunCount()));
    world_.live.erase(label_);
}

void ScriptProcess::run()
{
    world_.trace.push_back(label_);
    // The count does not include the current run yet, hence the + 1.
    if (step_)
        step_(*this, static_cast<int>(getRunCount()) + 1);
}

void ProcessTableFixture::SetUp()
{
    initProcessTable();
    processRunsThisFrame = 0;
}

// Destructors run here still write to the worlds, which exist until the fixture itself is
// destroyed after TearDown.
void ProcessTableFixture::TearDown()
{
    killAllProcesses();
    initProcessTable();
}

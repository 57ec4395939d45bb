#pragma once
// The sample world's daily schedules and roads (the "schedules" and "highways" sections of
// data/sample-world.json), read from their readable form and written as activity.flx and
// highway.dat.
//
// A schedule: {"npc": n, "records": [{"id": 1, "steps": [...]}]}; a step names its operation
// ("Walk", "StartActivity", "Call", ...) and, when timed, "at": "HH:MM"; its arguments are "a1",
// "a2" and "seconds", or by their meaning: "from"/"type"/"node"/"record"/"label"/"state"/"trigger"
// for a1, "to"/"arg"/"map" for a2. Roads: {"nodes": [{"number", "x", "y"}], "roads": [{"from",
// "to", "through": [...]}]}, the points of a road being its "through" nodes and then its to-node.

#include <string>
#include <vector>

#include "tools/HighwayWriter.h"
#include "tools/JsonSource.h"
#include "tools/ScheduleWriter.h"

struct SampleSchedules {
    std::vector<ScheduleWriterEntry> schedules;
    std::vector<HighwayWriterNode> nodes;
    std::vector<HighwayWriterEdge> roads;

    // Throws jsonsource::SourceError naming the entry for an unknown operation, a time that is no
    // HH:MM, an NPC outside 0..351 or a road through a node that is not listed.
    static SampleSchedules read(const jsonsource::Json& root);
    // Writes static/activity.flx and static/highway.dat; false, with the path, on failure.
    bool write(const std::string& gameFolder, std::string& failedPath) const;
};

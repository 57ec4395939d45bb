/*
 * Turns the schedule and road sections of the sample world's JSON into writer structures and
 * passes these to the two file writers. read() gives each entry, record and step a path such as
 * schedules[2].records[0].steps[5], so a failure can name the exact place, and since a failure
 * leaves read() by exception, no half-filled result comes back. On the way, operation names become
 * codes and clock times become minutes, and numbers are range-checked before they are narrowed to
 * 16 or 8 bits. write() hands on what read() gathered without checking it again.
 */
#include "tools/SampleSchedules.h"

#include <algorithm>
#include <array>

using jsonsource::Json;
using jsonsource::fail;
using jsonsource::field;
using jsonsource::integer;
using jsonsource::optionalInteger;

namespace {

// The position in this list is the operation code that goes into the step: Nop is 0, Walk 1,
// GotoLabel 12. Reordering or inserting names changes the codes written for the same JSON.
constexpr std::array<const char*, 13> opNames = {"Nop",   "Walk",   "WalkCounted", "PlaceAtNode", "StartActivity",
                                                 "TalkEvent", "UseNearestItem", "Call", "Return", "Trigger",
                                                 "Jump",  "Label",  "GotoLabel"};

// The match is exact, including case, so "walk" is refused where "Walk" gives 1. There is no
// return after the last fail because fail leaves by exception.
int opOf(const Json& step, const std::string& where)
{
    const Json& name = field(step, "op", where);
    if (name.is_string())
        for (std::size_t i = 0; i < opNames.size(); ++i)
            if (name.get<std::string>() == opNames[i])
                return static_cast<int>(i);
    fail(where + ".op", "is not a schedule operation");
}

// "HH:MM" as a schedule minute; minute 0 is stored as 1 (0 means untimed).
int minuteOf(const Json& at, const std::string& where)
{
    if (!at.is_string())
        fail(where, "is not a time HH:MM");
    const std::string text = at.get<std::string>();
    const auto colon = text.find(':');
    // Exactly two characters must follow the colon, while the hour may have one digit: "7:05"
    // passes and gives 425, "7:5" does not.
    if (colon == std::string::npos || colon == 0 || text.size() - colon != 3)
        fail(where, "is not a time HH:MM");
    int hours = 0, minutes = 0;
    try {
        hours = std::stoi(text.substr(0, colon));
        minutes = std::stoi(text.substr(colon + 1));
    } catch (...) {
        // std::stoi throws its own exceptions for text without digits or a number too large; they
        // are turned into the same located error as any other bad time.
        fail(where, "is not a time HH:MM");
    }
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        fail(where, "is not a time HH:MM");
    // 00:00 therefore shares minute 1 with 00:01; the last minute of the day, 23:59, is 1439.
    return std::max(1, hours * 60 + minutes);
}

// Takes the first key of the list that the step contains, so the order of keys is their
// precedence: with both "a1" and "from" present, "a1" wins. A step with none of them gets 0. The
// range keeps the result within the 16 bits it is cast to.
int argument(const Json& step, const std::string& where, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (step.contains(key))
            return integer(step, key, where, 0, 65535);
    return 0;
}

} // namespace

SampleSchedules SampleSchedules::read(const Json& root)
{
    SampleSchedules out;
    if (root.contains("schedules")) {
        const Json& list = root["schedules"];
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "schedules[" + std::to_string(i) + "]";
            ScheduleWriterEntry entry;
            entry.npc = integer(list[i], "npc", where, 0, ScheduleWriter::entryCount - 1);
            const Json& records = field(list[i], "records", where);
            for (std::size_t r = 0; r < records.size(); ++r) {
                const std::string at = where + ".records[" + std::to_string(r) + "]";
                ScheduleWriterRecord record;
                record.id = static_cast<std::uint8_t>(integer(records[r], "id", at, 1, 255));
                const Json& steps = field(records[r], "steps", at);
                if (steps.size() > 31)
                    fail(at + ".steps", "holds more than 31 steps");
                for (std::size_t s = 0; s < steps.size(); ++s) {
                    const std::string here = at + ".steps[" + std::to_string(s) + "]";
                    ScheduleWriterStep step;
                    step.op = static_cast<std::uint8_t>(opOf(steps[s], here));
                    // A step without "at" keeps the record type's own default minute, which is why
                    // minuteOf must not return 0 for midnight.
                    if (steps[s].contains("at"))
                        step.minute = static_cast<std::uint16_t>(minuteOf(steps[s]["at"], here + ".at"));
                    step.a1 = static_cast<std::uint16_t>(
                        argument(steps[s], here, {"a1", "from", "type", "node", "record", "label", "state", "trigger"}));
                    step.a2 = static_cast<std::uint16_t>(argument(steps[s], here, {"a2", "to", "arg", "map"}));
                    step.seconds = static_cast<std::uint16_t>(optionalInteger(steps[s], "seconds", here, 0, 16383, 0));
                    record.steps.push_back(step);
                }
                entry.records.push_back(record);
            }
            out.schedules.push_back(entry);
        }
    }
    if (root.contains("highways")) {
        const Json& highways = root["highways"];
        const Json& nodes = field(highways, "nodes", "highways");
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const std::string where = "highways.nodes[" + std::to_string(i) + "]";
            out.nodes.push_back({integer(nodes[i], "number", where, 1, 65535), integer(nodes[i], "x", where, 0, 1 << 20),
                                 integer(nodes[i], "y", where, 0, 1 << 20)});
        }
        // Looks in the nodes already gathered, so the node loop has to finish before the first
        // road is checked.
        const auto listed = [&out](int number) {
            return std::any_of(out.nodes.begin(), out.nodes.end(),
                               [number](const HighwayWriterNode& n) { return n.number == number; });
        };
        const Json& roads = field(highways, "roads", "highways");
        for (std::size_t i = 0; i < roads.size(); ++i) {
            const std::string where = "highways.roads[" + std::to_string(i) + "]";
            HighwayWriterEdge road;
            road.from = static_cast<std::uint16_t>(integer(roads[i], "from", where, 1, 65535));
            road.to = static_cast<std::uint16_t>(integer(roads[i], "to", where, 1, 65535));
            if (roads[i].contains("through"))
                for (const Json& point : roads[i]["through"])
                    road.points.push_back(static_cast<std::uint16_t>(integer(point, where + ".through", 1, 65535)));
            // The destination closes the list: from 1 through 2 and 3 to 4 gives the points 2, 3,
            // 4. The start is not among them, so it is checked on its own below, while the loop
            // over the points covers the destination too.
            road.points.push_back(road.to);
            if (!listed(road.from))
                fail(where + ".from", "is not a listed node");
            for (std::uint16_t point : road.points)
                if (!listed(point))
                    fail(where, std::to_string(point) + " is not a listed node");
            out.roads.push_back(road);
        }
    }
    return out;
}

// The schedules go first and a failure there returns before the road file is touched. When the
// roads fail, activity.flx has already been written. failedPath is left alone on success.
bool SampleSchedules::write(const std::string& gameFolder, std::string& failedPath) const
{
    const std::string activity = gameFolder + "/static/activity.flx";
    if (!ScheduleWriter::write(activity, schedules)) {
        failedPath = activity;
        return false;
    }
    const std::string highway = gameFolder + "/static/highway.dat";
    if (!HighwayWriter::write(highway, nodes, roads)) {
        failedPath = highway;
        return false;
    }
    return true;
}

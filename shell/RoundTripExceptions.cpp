#include "shell/RoundTripExceptions.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/ProcessSaveRecord.h"
#include "npc/NPCRecord.h"
#include "scene/ScreenOverlay.h"
#include "scene/WorldView.h"

namespace {

const std::string PoolPrefix = "the item pool of map ";
const std::string HandleTable = "processes.dat: the item handle table";

// Bytes written otherwise by design: a field of a record (every stride bytes, count times).
struct ChangingField {
    const char* region;
    std::size_t first;
    std::size_t size;
    std::size_t stride;
    std::size_t count;
};

const ChangingField changingFields[] = {
    // The world view's screen overlays: each saves the time to its next animation frame in real
    // milliseconds of the tick count (ScreenOverlay::save), and real time passes between the load
    // and the save after it.
    {"processes.dat: the world view block", WorldView::SavedOverlaysAt + ScreenOverlay::SavedNextFrameAt, 4,
     ScreenOverlay::SavedSize, WorldView::OverlayCount},
    // Each NPC's shown equipment models: the instance number a model took as it was hung on the
    // body, which the body hands out in the order its models are hung. A load hangs them again on
    // a body made anew, in its own order; the numbers name the same models. The NPC data block
    // holds the table after its version word.
    {"processes.dat: the NPC table", offsetof(NPCRecord, equipmentNodes), sizeof NPCRecord::equipmentNodes,
     NPCRecord::recordSize, NPCRecord::tableSize},
    {"processes.dat: the NPC data block", 4 + offsetof(NPCRecord, equipmentNodes), sizeof NPCRecord::equipmentNodes,
     NPCRecord::recordSize, NPCRecord::tableSize},
};

// Processes that a load makes under another name: the process record keeps no name, and a loaded
// process takes its class's, while the running one may have been renamed by its starter. A mill's
// wheel and stone, and a swinging door, turn through item movers named for them.
struct RenamedProcess {
    const char* running;
    const char* loaded;
};
const RenamedProcess renamedProcesses[] = {
    {"WaterWheel", "NewItemMover"},
    {"WaterMillStone", "NewItemMover"},
    {"OpenDoorMover", "NewItemMover"},
    {"CloseDoorMover", "NewItemMover"},
};

// Processes no save keeps, which a load therefore ends: a wounded body's spray of blood (its
// sprays follow the tick count and last a second or two).
const char* const unsavedProcesses[] = {"ContinuousBloodSpurt"};

const std::string ProcessPrefix = "the process ";
// A process's region: its type (u32), then its process record, whose name ends it.
constexpr std::size_t SavedNameAt = 4 + ProcessSaveRecord::ByteSize - ProcessSaveRecord::NameSize;

// The running name of a renamed process's region ("processes.dat: the process <name> (pid <n>)").
const RenamedProcess* renamedIn(const std::string& region)
{
    for (const RenamedProcess& renamed : renamedProcesses)
        if (region.find(ProcessPrefix + renamed.running + " (pid ") != std::string::npos)
            return &renamed;
    return nullptr;
}

} // namespace

RoundTripExceptions::Comparison RoundTripExceptions::comparisonOf(const std::string& region)
{
    // A pool file is its pool's memory image: where each record and property block lies, and the
    // order of the sub-cell lists, follow the order the records were made and freed in, which no
    // record keeps (the particle system makes its items anew at a load, in whatever records the
    // pool hands out). Its items are compared instead.
    if (region.starts_with(PoolPrefix))
        return Comparison::ItemsOfPool;
    // The handle table's rows hold their records by place in the pool (above), and the rows of
    // items whose holders are not saved (the fast area's, the bodies') are handed out again at a
    // load in the order the holders ask: the items its live rows hold are compared, with their
    // counts, whichever rows hold them.
    if (region == HandleTable)
        return Comparison::RowsByItem;
    return Comparison::Bytes;
}

std::vector<RoundTripExceptions::Stretch> RoundTripExceptions::changingBytes(const std::string& region,
                                                                            std::size_t regionSize)
{
    std::vector<Stretch> stretches;
    for (const ChangingField& field : changingFields)
        if (region == field.region)
            for (std::size_t i = 0; i < field.count; ++i)
                if (const std::size_t at = field.first + i * field.stride; at + field.size <= regionSize)
                    stretches.push_back({at, field.size});
    // A renamed process's record keeps the name it ran under; the loaded one has its class's.
    if (renamedIn(region) && SavedNameAt + ProcessSaveRecord::NameSize <= regionSize)
        stretches.push_back({SavedNameAt, ProcessSaveRecord::NameSize});
    return stretches;
}

std::string RoundTripExceptions::regionAfterLoad(const std::string& region)
{
    const RenamedProcess* renamed = renamedIn(region);
    if (!renamed)
        return region;
    const std::string running = ProcessPrefix + renamed->running + " (pid ";
    const std::size_t at = region.find(running);
    return region.substr(0, at) + ProcessPrefix + renamed->loaded + " (pid " + region.substr(at + running.size());
}

void RoundTripExceptions::dropExpected(const std::string& aspect, std::vector<std::string>& gone,
                                       std::vector<std::string>& added)
{
    if (aspect != "processes")
        return;
    for (const char* unsaved : unsavedProcesses)
        std::erase(gone, unsaved);
    for (const RenamedProcess& renamed : renamedProcesses)
        for (auto running = std::find(gone.begin(), gone.end(), renamed.running); running != gone.end();
             running = std::find(gone.begin(), gone.end(), renamed.running)) {
            const auto loaded = std::find(added.begin(), added.end(), renamed.loaded);
            if (loaded == added.end())
                break;
            gone.erase(running);
            added.erase(loaded);
        }
}

bool RoundTripExceptions::orderMatters(const std::string& aspect)
{
    return aspect == "windows";
}

#include "shell/RoundTripExceptions.h"

#include <algorithm>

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
};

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
    return stretches;
}

void RoundTripExceptions::dropExpected(const std::string& /*aspect*/, std::vector<std::string>& /*gone*/,
                                       std::vector<std::string>& /*added*/)
{
}

bool RoundTripExceptions::orderMatters(const std::string& aspect)
{
    return aspect == "windows";
}

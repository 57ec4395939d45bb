// One NPC's schedule entry over arbitrary bytes: it is refused or read into records whose
// instructions stay within 32 and whose windows can be asked at any minute.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "npc/ActivityScheduleTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ActivityScheduleTable table;
    table.setSchedule(5, std::span<const std::uint8_t>(data, size));
    for (const ScheduleRecord& record : table.schedule(5)) {
        if (record.entryCount < 1 || record.entryCount > ScheduleRecord::maxEntries ||
            record.timedCount > record.entryCount)
            std::abort();
        for (std::uint16_t minute = 1; minute <= 1440; minute += 7)
            if (ActivityScheduleTable::entryForMinute(record, minute) >= record.timedCount)
                std::abort();
        table.findScheduleRecord(5, record.id);
    }
    return 0;
}

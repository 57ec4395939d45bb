/*
 * Encodes NPC schedules as bytes and stores them in a fresh archive, in the slot of each NPC's
 * number. write calls entryBytes for each entry, which lays out the steps through putStep. A
 * failure part way can leave a partly filled archive.
 */
#include "tools/ScheduleWriter.h"

#include "core/FlexFile.h"
#include "core/detail/LittleEndian.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr std::uint8_t endOfRecord = 0xFF;

void putStep(std::vector<std::uint8_t>& out, const ScheduleWriterStep& step)
{
    out.push_back(step.op);
    detail::appendU16(out, step.a1);
    detail::appendU16(out, step.a2);
    detail::appendU16(out, step.minute);
    // The shift leaves the low two bits zero, so 30 seconds are stored as 120; values above 16383
    // would lose their top bits.
    detail::appendU16(out, static_cast<std::uint16_t>(step.seconds << 2));
}

} // namespace

std::vector<std::uint8_t> ScheduleWriter::entryBytes(const std::vector<ScheduleWriterRecord>& records)
{
    std::vector<std::uint8_t> body;
    for (const ScheduleWriterRecord& record : records) {
        body.push_back(record.id);
        body.insert(body.end(), 15, 0);
        for (const ScheduleWriterStep& step : record.steps)
            putStep(body, step);
        // The end step takes a full nine bytes, so a record with two steps has 16 + 3 * 9 = 43
        // bytes.
        putStep(body, ScheduleWriterStep{endOfRecord});
    }
    std::vector<std::uint8_t> out;
    detail::appendU32(out, static_cast<std::uint32_t>(records.size()));
    // Counts the body without these eight leading bytes, which is why the body is built first.
    detail::appendU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool ScheduleWriter::write(const std::string& path, const std::vector<ScheduleWriterEntry>& entries)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, entryCount, 1);
    if (!archive.isOpen())
        return false;
    for (const ScheduleWriterEntry& entry : entries) {
        if (entry.npc < 0 || entry.npc >= entryCount)
            return false;
        const std::vector<std::uint8_t> bytes = entryBytes(entry.records);
        const auto size = static_cast<std::int32_t>(bytes.size());
        if (archive.writeEntry(entry.npc, bytes.data(), size, AllocBestFit) != size)
            return false;
    }
    archive.close();
    return true;
}

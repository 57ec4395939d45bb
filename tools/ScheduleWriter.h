#pragma once
// Writes NPC schedules in the stored form activity.flx holds: for each NPC with a schedule, entry n
// of an archive of 352 entries holds uint32 record count, uint32 byte size, then the records (a
// 16-byte header of the id and 15 zero bytes, then 9-byte instructions: op, uint16 a1, a2, start
// minute, a3 with the seconds in its upper 14 bits), each ending with the end instruction.

#include <cstdint>
#include <string>
#include <vector>

struct ScheduleWriterStep {
    std::uint8_t op = 0;
    std::uint16_t a1 = 0;
    std::uint16_t a2 = 0;
    std::uint16_t minute = 0;   // schedule minute it is due at; 0 untimed
    std::uint16_t seconds = 0;  // stored as a3 = seconds << 2
};

struct ScheduleWriterRecord {
    std::uint8_t id = 1;
    std::vector<ScheduleWriterStep> steps;  // the end instruction is added
};

struct ScheduleWriterEntry {
    int npc = 0;
    std::vector<ScheduleWriterRecord> records;
};

class ScheduleWriter {
public:
    static constexpr int entryCount = 352;
    static std::vector<std::uint8_t> entryBytes(const std::vector<ScheduleWriterRecord>& records);
    // Replaces the archive; false when it cannot be written or an NPC lies outside 0..351.
    static bool write(const std::string& path, const std::vector<ScheduleWriterEntry>& entries);
};

/*
 * Turns the bytes of the schedule archive into lists of records, one list per NPC, and tells which
 * instruction of a record applies at a given minute. The constructor opens the archive, publishes
 * the table and its manager through two globals, then loads the entries present. loadSchedule
 * fetches the bytes of one entry, and setSchedule checks and parses them; a damaged entry is
 * reported and costs only its own NPC the schedule.
 */
#include "npc/ActivityScheduleTable.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/CrashBox.h"
#include "core/File.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "core/detail/LittleEndian.h"
#include "npc/NPCActivityManager.h"

ActivityScheduleTable* activitySchedules = nullptr;

namespace {

const std::vector<ScheduleRecord> noSchedule;

constexpr std::size_t entryHeaderSize = 8;

// Reads nine bytes, p[0] to p[8], with no padding between the fields; the caller checks the length
// first.
ScheduleEntry decodeEntry(const std::uint8_t* p)
{
    ScheduleEntry entry;
    entry.op = p[0];
    entry.a1 = detail::loadU16(p + 1);
    entry.a2 = detail::loadU16(p + 3);
    entry.startMinute = detail::loadU16(p + 5);
    entry.a3 = detail::loadU16(p + 7);
    return entry;
}

// Parses one record from the front of bytes; the bytes it used, 0 when it runs past them.
std::size_t parseRecord(std::span<const std::uint8_t> bytes, ScheduleRecord& record)
{
    if (bytes.size() < ScheduleRecord::headerSize)
        return 0;
    record.id = bytes[0];
    for (std::size_t i = 0; i < record.kept.size(); ++i)
        record.kept[i] = bytes[1 + i];
    std::size_t at = ScheduleRecord::headerSize;
    record.entryCount = 0;
    // Stands when no end instruction is met before the record is full. Otherwise the end is stored
    // and counted in entryCount but left out of timedCount: three instructions and an end give 4
    // and 3.
    record.timedCount = ScheduleRecord::maxEntries;
    while (record.entryCount < ScheduleRecord::maxEntries) {
        if (bytes.size() - at < ScheduleEntry::storedSize)
            return 0;
        const ScheduleEntry entry = decodeEntry(bytes.data() + at);
        at += ScheduleEntry::storedSize;
        record.entries[static_cast<std::size_t>(record.entryCount)] = entry;
        ++record.entryCount;
        if (entry.isEnd()) {
            record.timedCount = record.entryCount - 1;
            break;
        }
    }
    record.computeWindows();
    return at;
}

} // namespace

// manager_ is declared ahead of schedules_ and so is built first: its constructor may keep the
// reference to the table but must not ask it for schedules.
ActivityScheduleTable::ActivityScheduleTable(const std::string& archivePath)
    : manager_(std::make_unique<NPCActivityManager>(*this)), schedules_(scheduledNpcCount)
{
    archivePath_ = archivePath;
    if (!archivePath.empty()) {
        std::error_code ignored;
        if (!std::filesystem::exists(archivePath, ignored)) {
            logMessage("%s: missing; NPCs run without schedules", archivePath.c_str());
        } else {
            archive_ = std::make_unique<FlexFile>();
            if (!archive_->open(archivePath.c_str(), win::GENERIC_READ, scheduledNpcCount, 1)) {
                logMessage("%s: cannot be opened", archivePath.c_str());
                // Returning from here leaves open_ false, both globals untouched and the lists
                // empty.
                archive_.reset();
                return;
            }
        }
    }
    open_ = true;
    activitySchedules = this;
    npcActivityManager = manager_.get();
    reloadSchedules();
}

ActivityScheduleTable::~ActivityScheduleTable()
{
    // If a later table has taken over the global, the older one must not clear it.
    if (activitySchedules == this)
        activitySchedules = nullptr;
    if (npcActivityManager == manager_.get())
        npcActivityManager = nullptr;
}

void ActivityScheduleTable::update()
{
    manager_->update();
}

std::int32_t ActivityScheduleTable::takeRoundRobinNpc()
{
    const std::int32_t npc = roundRobinNpc_;
    roundRobinNpc_ = npc + 1 >= scheduledNpcCount ? 0 : npc + 1;
    return npc;
}

void ActivityScheduleTable::resetRoundRobin()
{
    roundRobinNpc_ = 0;
    roundRobinState_ = 0;
    manager_->resetGlanceTimer();
}

void ActivityScheduleTable::reloadSchedules()
{
    if (!archive_)
        return;
    std::vector<std::uint8_t> present(scheduledNpcCount);
    archive_->getEntryPresence(present.data(), 0, scheduledNpcCount);
    // Absent entries are passed over, so their NPCs keep the lists they had; a damaged entry does
    // not stop the loop.
    for (int npc = 0; npc < scheduledNpcCount; ++npc) {
        if (present[static_cast<std::size_t>(npc)])
            loadSchedule(npc);
    }
}

void ActivityScheduleTable::entryRefused(int npc, const std::string& fault) const
{
    FileProblems::report(archivePath_.empty() ? std::string(archiveName) : archivePath_,
                         "is damaged: entry " + std::to_string(npc) + " " + fault + "; NPC " + std::to_string(npc) +
                             " has no schedule");
}

bool ActivityScheduleTable::loadSchedule(int npc)
{
    if (!archive_ || npc < 0 || npc >= scheduledNpcCount)
        return false;
    const std::int32_t size = archive_->entrySize(npc);
    // An entry of size 0 or less becomes an empty buffer, which setSchedule takes as no schedule
    // and answers with true.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
    if (size > 0 && archive_->readEntry(npc, bytes.data(), size, 0) != size) {
        entryRefused(npc, "cannot be read");
        schedules_[static_cast<std::size_t>(npc)].clear();
        return false;
    }
    return setSchedule(npc, bytes);
}

bool ActivityScheduleTable::setSchedule(int npc, std::span<const std::uint8_t> bytes)
{
    if (npc < 0 || npc >= scheduledNpcCount)
        return false;
    std::vector<ScheduleRecord>& list = schedules_[static_cast<std::size_t>(npc)];
    // Emptied before the checks, so that an early return leaves the NPC without a schedule rather
    // than with its old one.
    list.clear();
    if (bytes.empty())
        return true;
    if (bytes.size() < entryHeaderSize) {
        entryRefused(npc, "is shorter than its 8-byte header");
        return false;
    }
    const std::uint32_t count = detail::loadU32(bytes.data());
    const std::uint32_t size = detail::loadU32(bytes.data() + 4);
    if (count == 0 || size == 0)
        return true;
    // The subtraction cannot wrap, as at least 8 bytes are known to be there. Bytes beyond size
    // are ignored.
    if (size > bytes.size() - entryHeaderSize) {
        entryRefused(npc, "claims " + std::to_string(size) + " bytes of records but holds " +
                              std::to_string(bytes.size() - entryHeaderSize));
        return false;
    }
    // Every record takes at least its header and one instruction, which bounds the count.
    constexpr std::uint32_t smallestRecord = ScheduleRecord::headerSize + ScheduleEntry::storedSize;
    // Checked before the reserve below, so a damaged count cannot ask for a huge allocation.
    if (count > size / smallestRecord) {
        entryRefused(npc, "claims " + std::to_string(count) + " records in " + std::to_string(size) + " bytes");
        return false;
    }
    std::span<const std::uint8_t> rest = bytes.subspan(entryHeaderSize, size);
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ScheduleRecord record;
        const std::size_t used = parseRecord(rest, record);
        if (used == 0) {
            entryRefused(npc, "record " + std::to_string(i) + " runs past the entry's " + std::to_string(size) + " bytes");
            // Records parsed before the bad one go too: an NPC gets the whole entry or nothing.
            list.clear();
            return false;
        }
        list.push_back(record);
        rest = rest.subspan(used);
    }
    return true;
}

const std::vector<ScheduleRecord>& ActivityScheduleTable::schedule(int npc) const
{
    if (npc < 0 || npc >= scheduledNpcCount)
        return noSchedule;
    return schedules_[static_cast<std::size_t>(npc)];
}

// The pointer leads into the NPC's list and dangles once that list is loaded again.
const ScheduleRecord* ActivityScheduleTable::findScheduleRecord(int npc, std::uint8_t id) const
{
    if (id == 0)
        return nullptr;
    for (const ScheduleRecord& record : schedule(npc)) {
        if (record.id == id)
            return &record;
    }
    return nullptr;
}

// Minute 0 becomes 1 because entryForMinute skips a startMinute of 0 as having no time. 4,500,000
// units give minute 500; 8,999 units give 1.
std::uint16_t ActivityScheduleTable::scheduleMinute(std::uint32_t timeOfDay)
{
    constexpr std::uint32_t unitsPerMinute = 9000;
    const std::uint32_t minute = timeOfDay / unitsPerMinute;
    return static_cast<std::uint16_t>(minute == 0 ? 1 : minute);
}

bool ActivityScheduleTable::inWindow(std::uint16_t start, std::uint16_t end, std::uint16_t minute)
{
    if (start == end)
        return minute == end;
    if (start < end)
        return start <= minute && minute < end;
    // From 1320 to 360, minutes 1400 and 100 are inside, while 600 and 360 are outside, the end
    // being exclusive.
    return minute >= start || minute < end;
}

int ActivityScheduleTable::entryForMinute(const ScheduleRecord& record, std::uint16_t minute)
{
    for (int i = 0; i < record.timedCount; ++i) {
        const std::uint16_t start = record.entries[static_cast<std::size_t>(i)].startMinute;
        if (start == 0)
            continue;
        const std::uint16_t end = record.windowEnd[static_cast<std::size_t>(i)];
        // Equal ends are tested first because inWindow would take them as a single minute. Where
        // windows overlap the earlier instruction wins, so stored order matters.
        if (start == end || inWindow(start, end, minute))
            return i;
    }
    return -1;
}

#pragma once
// One record of an NPC's daily schedule: a 16-byte header and up to 32 timed instructions, with
// the minute at which each instruction's time window closes.

#include <array>
#include <cstdint>

// Schedule operations; EndOfRecord ends a record's instructions.
enum class ScheduleOp : std::uint8_t {
    Nop = 0,
    Walk = 1,
    WalkCounted = 2,
    PlaceAtNode = 3,
    StartActivity = 4,
    TalkEvent = 5,
    UseNearestItem = 6,
    Call = 7,
    Return = 8,
    Trigger = 9,
    Jump = 10,
    Label = 11,
    GotoLabel = 12,
    EndOfRecord = 0xFF,
};

// One stored 9-byte instruction, decoded field by field.
struct ScheduleEntry {
    static constexpr int storedSize = 9;

    std::uint8_t op = 0;
    std::uint16_t a1 = 0;
    std::uint16_t a2 = 0;
    std::uint16_t startMinute = 0;  // schedule minute at which the instruction is due; 0 untimed
    std::uint16_t a3 = 0;           // a3 >> 2 is a duration in seconds

    bool isEnd() const { return op == static_cast<std::uint8_t>(ScheduleOp::EndOfRecord); }
    std::uint16_t seconds() const { return static_cast<std::uint16_t>(a3 >> 2); }
};

struct ScheduleRecord {
    static constexpr int headerSize = 16;
    static constexpr int maxEntries = 32;

    std::uint8_t id = 0;                   // 1 is the record a schedule starts at
    std::uint8_t hasTimes = 0;             // 1 when any instruction has a start minute
    std::array<std::uint8_t, 15> kept{};  // header bytes 1..15, carried along unread
    std::array<ScheduleEntry, maxEntries> entries{};
    std::int32_t entryCount = 0;           // instructions held, the end instruction included
    std::int32_t timedCount = 0;           // instructions before the end instruction
    std::array<std::uint16_t, maxEntries> windowEnd{};  // slots from timedCount on are 0

    // Fills windowEnd and hasTimes from the instructions' start minutes: a window runs from an
    // instruction's minute to the next different minute, the last wraps to the first; untimed
    // instructions take the window of the group they follow.
    void computeWindows();
};

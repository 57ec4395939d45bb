/*
 * Gives a kind of townsfolk its default talk: the constructor stores the record and both lists,
 * step picks a list by entry state, and the two sayRemark overloads draw a line, speak it and end.
 * Derived classes that override step reuse these helpers and need no end() after sayRemark.
 */
#include "talk/dialogues/GenericConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"

namespace {

constexpr int EveningStarts = 1700;
constexpr int CompassionCleansedFlag = 2;

} // namespace

GenericConversationProcess::GenericConversationProcess(const char* className, int npc, Item* item, Item* other,
                                                       std::int32_t a, std::int32_t b,
                                                       std::span<const char* const> onTalk,
                                                       std::span<const char* const> onApproach)
    : ConversationProcess(item, other, a, b), kindRecord(getNpcRecord(npc)), talkRemarks(onTalk),
      approachRemarks(onApproach)
{
    setName(className);
    init({npc});
}

void GenericConversationProcess::sayRemark(std::span<const char* const> remarks, bool unstaged)
{
    // Must come before the draw, which would otherwise have a range of zero and no element to
    // index.
    if (remarks.empty()) {
        end();
        return;
    }
    sayRemark(remarks[static_cast<std::size_t>(randomBelow(static_cast<int>(remarks.size())))], unstaged);
}

void GenericConversationProcess::sayRemark(const char* remark, bool unstaged)
{
    if (unstaged)
        sayLineUnstaged(kindRecord, remark);
    else
        sayLine(kindRecord, remark);
    end();
}

bool GenericConversationProcess::isEvening()
{
    // Midnight wraps the clock to 0, so 1659 and 30 count as day while 1700 and 2359 count as
    // evening.
    return getTimeOfDay() >= EveningStarts;
}

bool GenericConversationProcess::isClear() const
{
    return getWeatherAtSpeaker() == 0;
}

bool GenericConversationProcess::knowsAvatar()
{
    return getFlag(CompassionCleansedFlag);
}

bool GenericConversationProcess::step(std::int32_t current)
{
    if (current == 1)
        sayRemark(talkRemarks, true);
    else if (current == 2)
        sayRemark(approachRemarks, true);
    else
        end();
    return true;
}

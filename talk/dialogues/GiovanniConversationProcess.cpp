/*
 * Plays one of two short exchanges when Giovanni is talked to, or a single unstaged line in state
 * 2, and ends in the same step. Two flags decide whether the sword comes up, and his place decides
 * which of the ordinary lines he uses.
 */
#include "talk/dialogues/GiovanniConversationProcess.h"

namespace {

constexpr int KnowsAboutDuskstoneSword = 299;
constexpr int TalkedAboutSword = 461;

} // namespace

GiovanniConversationProcess::GiovanniConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("GiovanniConversationProcess");
    init({Npc});
}

bool GiovanniConversationProcess::step(std::int32_t current)
{
    NPCRecord* giovanni = getParticipant(0);
    switch (current) {
    case 1:
        // The sword is discussed once: the avatar must know of it and must not have asked before.
        // With the first flag set and the second clear both tests fail and the else branch runs;
        // after that TalkedAboutSword brings back the ordinary greeting.
        if (!getFlag(KnowsAboutDuskstoneSword) || getFlag(TalkedAboutSword)) {
            if (isSpeakerInArea(Smithy)) {
                sayVoiced(giovanni, "Welcome, welcome!");
                sayVoiced(giovanni, "I am Giovanni, the blacksmith.");
                sayVoiced(giovanni, "I make all manner of arms and armour.");
                sayVoiced(giovanni, "If you want to buy, see my wife Olwyn.");
            } else {
                sayVoiced(giovanni, "I'm on a break. See my wife at the shop.");
            }
        } else {
            // Set in the same step as the exchange, so the journal entry below is not added again
            // by a later talk.
            setFlag(TalkedAboutSword);
            sayVoiced(avatarRecord(), "Can you make me a sword of Duskstone?");
            sayVoiced(giovanni, "Duskstone? That is beyond me.");
            sayVoiced(giovanni, "Rupert of Ravuvor is a craftsman in exotic materials. Ask him.");
            addJournalEntry(makeUiLine("Giovanni the blacksmith cannot forge Duskstone. Rupert, a craftsman in "
                                       "Ravuvor, works exotic materials."),
                            false);
        }
        end();
        return true;
    case 2:
        if (isSpeakerInArea(Smithy))
            sayLineUnstaged(giovanni, "(whistles)");
        else
            sayLineUnstaged(giovanni, "Who's there?");
        end();
        return true;
    default:
        return false;
    }
}

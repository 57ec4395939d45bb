/*
 * Plays the knight's last words as one fixed chain without replies: step 2 speaks, 4 hands over
 * the shield and 5 fires trigger 1 on him. There is no step 1, so the talk has to be entered at 2.
 */
#include "talk/regions/SirReynaldConversationProcess.h"

namespace sirreynaldtalk {

constexpr int AskedAfterBrother = 100;
constexpr int ReynaldSpoke = 478;
constexpr int JournalReynald = 712;

} // namespace sirreynaldtalk

SirReynaldConversationProcess::SirReynaldConversationProcess(Item* item, Item* other, std::int32_t a,
                                                             std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SirReynaldConversationProcess");
    init({Npc});
}

bool SirReynaldConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 2:
        says("Demons... too many of them.");
        says("Take my shield to my brother. Be valorous.");
        // Lambert's talk reads this flag in step 101 to word its journal entry.
        setFlag(sirreynaldtalk::ReynaldSpoke);
        // Flag 100 is set when Lambert asks for his brother; without it the avatar has no name to
        // connect.
        if (getFlag(sirreynaldtalk::AskedAfterBrother))
            journalOnce(sirreynaldtalk::JournalReynald, "A dying knight gave me his shield for his brother. Is he Sgt. Lambert?");
        else
            journalOnce(sirreynaldtalk::JournalReynald, "A dying knight gave me his shield, but died before naming his brother.");
        then(4);
        return true;
    case 4:
        giveItem(avatarRecord(), Shield, ShieldTag, 1);
        then(5);
        return true;
    case 5:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        return false;
    }
}

/*
 * Plays two scenes with the same two speakers and picks between them by flag 164. While it is
 * clear, step 1 leads to the talk with the taskmaster at 17 and step 100 to the shouts at 15; once
 * it is set, step 1 leads to 16, where Linus does the talking, and step 100 ends at once. The
 * taskmaster's branches 8 and 19 meet at 18, where the fight starts.
 */
#include "talk/dialogues/BrutusConversationProcess.h"

#include "npc/NPCRecord.h"
#include "talk/dialogues/LinusConversationProcess.h"

namespace {

constexpr int WhirlpoolsGone = 164;

} // namespace

BrutusConversationProcess::BrutusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("BrutusConversationProcess", {Npc, LinusConversationProcess::Npc}, item, other, a, b)
{
}

bool BrutusConversationProcess::step(std::int32_t current)
{
    constexpr int Linus = LinusConversationProcess::Npc;
    switch (current) {
    case 1:
        then(getFlag(WhirlpoolsGone) ? 16 : 17);
        return true;
    case 100:
        if (getFlag(WhirlpoolsGone))
            end();
        else
            then(15);
        return true;
    case 4:
        says(Npc, "He asked too many questions about things that were none of his business. Anything else?");
        // Each pair holds the step to run when picked and the words shown: 19 leads to the threat
        // with the club, 7 to the argument.
        offer({{19, "I don't much like your tone."}, {7, "There are better ways to discipline a man."},
               {6, "In that case, by all means beat him."}});
        return true;
    case 7:
        says(Npc, "This is a pirates' den. There must be discipline.");
        says(Npc, "What did you expect?");
        says(Npc, "Now shove off.");
        offer({{8, "I demand that you release this man."}, {9, "Carry on then. Farewell."}});
        return true;
    case 8:
        says(Npc, "I would not let even Lord Harrowmere talk to me so.");
        says(Npc, "You need some discipline too.");
        then(18);
        return true;
    // "Yes" runs 16, 10, 12 and skips the account of the beating; "No" runs 16, 11, 12 and hears
    // it first.
    case 10:
        then(12);
        return true;
    case 11:
        says(Linus, "He beat me horribly, supposedly for insubordination.");
        then(12);
        return true;
    case 12:
        says(Linus, "I am going to Thornwick to sue that taskmaster. Everyone he treated so must be compensated.");
        offer({{14, "So you'll take this to Thornwick, the City of Justice."},
               {13, "But you are a pirate, and pirates are lawless."}});
        return true;
    case 13:
        says(Linus, "Take responsibility for my own actions? Not a chance.");
        says(Linus, "Farewell.");
        end();
        return true;
    case 14:
        says(Linus, "Yes, I will sue him. Farewell.");
        end();
        return true;
    case 15:
        // The flogging is spoken unstaged and asks for no reply, so the same step ends it.
        saysUnstaged(Linus, "Aaargh!", true);
        saysUnstaged(Npc, "Take your stripes like a pirate!", true);
        saysUnstaged(Linus, "Aaaaargh!", true);
        saysUnstaged(Npc, "I said take your stripes like a pirate!", true);
        end();
        return true;
    case 16:
        says(Linus, "Did you witness the crime done to me?");
        offer({{11, "No."}, {10, "Yes."}});
        return true;
    case 17:
        says(Npc, "What do you want?");
        offer({{4, "What has he done to deserve this?"}, {5, "I best stay out of it."}});
        return true;
    case 18:
        // Common end of both threats, reached by 4, 7, 8, 18 or by 4, 19, 18.
        setEnemy(getNpcRecord(Npc), avatarRecord());
        end();
        return true;
    case 19:
        says(Npc, "How about my club across your head?");
        then(18);
        return true;
    default:
        return false;
    }
}

/*
 * Runs the talk of a villager whose house is overrun by spiders. Entry 1 follows his quest through
 * two flags: the plea in 7 before it is taken on, a call to hurry while it is open, and thanks in
 * 6 when the portal is closed. Entries 2 and 101 are one-line remarks that offer no replies. In
 * the plea, refusing goes to 4 and ends silently, while accepting goes to 5, which records the
 * quest.
 */
#include "talk/regions/VirgilConversationProcess.h"

namespace {

constexpr int HonorCleansed = 117;
constexpr int ChaliceRetrieved = 121;
constexpr int SpiderQuest = 135;
constexpr int PortalClosed = 290;
constexpr int PortalGuard = 703;

} // namespace

VirgilConversationProcess::VirgilConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("VirgilConversationProcess");
    init({Npc});
}

bool VirgilConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The quest flag is tested before the portal flag, so the thanks in 6 need both 135 and
        // 290; with 290 alone he still makes his plea.
        if (!getFlag(SpiderQuest)) {
            then(7);
        } else if (getFlag(PortalClosed)) {
            then(6);
        } else {
            says("Thank thee for coming back. But hurry, the spiders grow bolder every night!");
            end();
        }
        return true;
    case 2:
        if (getFlag(ChaliceRetrieved))
            says("Please, traveller, I need help!");
        else if (getFlag(HonorCleansed))
            says("Good day to thee, friend.");
        else
            sayLineUnstaged(getParticipant(0), "Beware, the spiders are everywhere!");
        end();
        return true;
    case 101:
        // The same warning as the last case of entry 2, spoken without looking at any flag.
        sayLineUnstaged(getParticipant(0), "Beware, the spiders are everywhere!");
        end();
        return true;
    case 4:
        end();
        return true;
    case 5:
        says("I shall go home and wait. My house stands east of the bridge, by the old mill.");
        // Uses the number that entry 1 tests as the quest flag. The two must stay the same for the
        // plea to give way to the later lines.
        journalOnce(SpiderQuest, "Virgil begged me to find a paladin to seal the spider portal in his house east of "
                                 "the bridge.");
        end();
        return true;
    case 6:
        says("The spiders are gone. I thank thee, and Lucero most of all. May he rest in peace.");
        end();
        return true;
    case 7:
        says("Spiders that walk through walls come into my home through a glowing portal.");
        says("Only a paladin can close such a thing.");
        says("My family was promised help long ago, but nobody honours the debt any more.");
        // Has a number of its own, apart from the quest flag, so hearing the plea and refusing
        // leaves the quest untaken and entry 1 leads here again.
        journalOnce(PortalGuard, "Phase spiders enter Virgil's home through a portal only a paladin can close.");
        reply(4, "I cannot help thee. Farewell.");
        reply(5, "I shall seek a paladin for thee.");
        offerChoices();
        return true;
    default:
        return false;
    }
}

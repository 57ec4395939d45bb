/*
 * Voices a knight who wants to surrender the sigil, as a web of questions around one refrain. From
 * step 4 the replies lead between the topics in any order, and the talk ends only through the
 * farewell in step 6. The sole flag set is the one that records the meeting. Steps 2, 16, 100 and
 * 101 are separate entries that no step here leads to; all but 16 finish at once.
 */
#include "talk/regions/SirErisConversationProcess.h"

namespace {

constexpr int MetMeranthon = 96;
constexpr int MetArtos = 108;
constexpr int MetEris = 109;
constexpr int GatesOpen = 179;

constexpr const char* Farewell = "I cannot allay thy fears. Farewell.";
constexpr const char* WhatDemons = "What demons?";
constexpr const char* Swayed = "Thy mind is swayed by dark forces.";
constexpr const char* Combine = "Surely we can combine our efforts.";
constexpr const char* HereToHelp = "I am here to help defeat them.";

// True only when 109, 108 and 96 are all set. Step 4 sets 109 itself and Sir Artos's talk sets
// 108. This is no member of the class, so it names ScriptServices to reach getFlag().
bool metAllThree()
{
    return ScriptServices::getFlag(MetEris) && ScriptServices::getFlag(MetArtos) &&
           ScriptServices::getFlag(MetMeranthon);
}

} // namespace

SirErisConversationProcess::SirErisConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SirErisConversationProcess");
    init({Npc});
}

bool SirErisConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // He falls silent only with the gates open and all three met. With 179, 109 and 108 set
        // but 96 clear the talk still goes to step 4, as it does whenever the gates are closed.
        if (getFlag(GatesOpen)) {
            if (metAllThree())
                end();
            else
                then(4);
            return true;
        }
        [[fallthrough]];
    case 4:
        setFlag(MetEris);
        says("The demons cannot be defeated.");
        reply(12, WhatDemons);
        reply(13, HereToHelp);
        reply(7, Swayed);
        offerChoices();
        return true;
    // Ends in either case; with the gates closed he says nothing.
    case 2:
        if (getFlag(GatesOpen))
            saysUnstaged(Npc, "So this is the brave Avatar.", true);
        end();
        return true;
    case 6:
        end();
        return true;
    case 7:
        says("It is not. They cannot be defeated.");
        says("It is hopeless. Do not try to get me out of it.");
        reply(6, Farewell);
        reply(12, WhatDemons);
        reply(8, Combine);
        offerChoices();
        return true;
    case 8:
        says("It is hopeless. Commander Hays has fled.");
        says("Follow him or die.");
        says("Hide, or get us out of here.");
        reply(6, Farewell);
        reply(12, WhatDemons);
        reply(7, Swayed);
        offerChoices();
        return true;
    case 12:
        says("The demons that want the Dagger of Valor.");
        reply(6, Farewell);
        reply(14, "What is the Dagger of Valor?");
        reply(17, "I am here to help.");
        offerChoices();
        return true;
    // The same answer serves two replies. Number 17 comes from step 12, where the dagger has just
    // been mentioned, so its question is offered again; 13 comes from steps 4, 14 and 15 and
    // leaves it out.
    case 13:
    case 17:
        says("They are invincible.");
        says("Many knights have died. I want out.");
        says("We should give the demons the sigil.");
        reply(6, Farewell);
        reply(12, WhatDemons);
        if (current == 17)
            reply(14, "What is the Dagger of Valor?");
        reply(8, Combine);
        reply(7, Swayed);
        offerChoices();
        return true;
    case 14:
        says("The dagger is the sigil of valor. The demons want it; better to give it to them.");
        reply(6, Farewell);
        reply(12, WhatDemons);
        reply(13, HereToHelp);
        reply(15, "Where is the dagger?");
        offerChoices();
        return true;
    // Offered only by step 14, so the avatar must ask what the dagger is before he can ask where
    // it lies.
    case 15:
        says("In the volcano. Only a Darevuzn knight can call it out; the demons hate its virtue.");
        reply(6, Farewell);
        reply(12, WhatDemons);
        reply(13, HereToHelp);
        offerChoices();
        return true;
    case 16:
        says("The demons will take the sigil. What wilt thou do?");
        reply(6, Farewell);
        reply(8, Combine);
        reply(7, Swayed);
        offerChoices();
        return true;
    // This entry and 101 speak only after all three meetings; otherwise they end without a word.
    case 100:
        if (metAllThree())
            saysUnstaged(Npc, "He is here.", false);
        end();
        return true;
    case 101:
        if (metAllThree())
            saysUnstaged(Npc, "Here is the sigil. Keep thy end of the deal.", false);
        end();
        return true;
    default:
        return false;
    }
}

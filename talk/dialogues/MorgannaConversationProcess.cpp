/*
 * Leads the player through the seer's knowledge towards the mantra, after which she goes to her
 * rest. Steps add their answers by the number of the step to run next, and the topics can be taken
 * in several orders. The mantra is offered after either the other island, step 15, or the column's
 * entrance, step 5. Giving it in step 6 runs on without a further menu through 11 to 14, which
 * sets the AtRest flag, and with that flag set step 1 ends a new conversation at once.
 */
#include "talk/dialogues/MorgannaConversationProcess.h"

namespace morgannatalk {

constexpr int ToldOfIsland = 239;
constexpr int BallJournal = 241;
constexpr int GaveMantra = 374;
constexpr int KnowsWhereBallIs = 458;
constexpr int AtRest = 464;
constexpr int VigilJournal = 617;

constexpr const char* Entrance = "Where is the entrance to the column?";
constexpr const char* WhatHappened = "What happened on this island?";
constexpr const char* OtherIsland = "Tell me about the other island.";
constexpr const char* Mantra = "May I have the mantra?";
constexpr const char* Goodbye = "Goodbye, dear lady.";

} // namespace morgannatalk

MorgannaConversationProcess::MorgannaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("MorgannaConversationProcess");
    init({Npc});
}

bool MorgannaConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested before anything is said, so once she is at rest a new conversation closes without
        // a line.
        if (getFlag(morgannatalk::AtRest))
            end();
        else
            then(18);
        return true;
    case 18:
        says(Npc, "I know you, Avatar. We have met before, though not as you think.");
        says(Npc, "I see that you want to help us, and I will help you.");
        addChoice(16, nullptr, "What is your name?");
        addChoice(5, nullptr, morgannatalk::Entrance);
        addChoice(4, nullptr, morgannatalk::WhatHappened);
        offerChoices();
        return true;
    case 16:
        says(Npc, "I am Morganna. I await my eternal rest.");
        addChoice(5, nullptr, morgannatalk::Entrance);
        addChoice(4, nullptr, morgannatalk::WhatHappened);
        addChoice(10, nullptr, morgannatalk::Goodbye);
        offerChoices();
        return true;
    case 4:
        says(Npc, "The Usurper and Dureviriri corrupted Rerov with the glyph of sacrifice at the base of the great column.");
        says(Npc, "My people turned greedy.");
        says(Npc, "The Rom Baro hoards magic gifts and no longer listens to me.");
        says(Npc, "Another island has suffered as well.");
        // Steps 17 and 15 are first offered from here, so the player cannot ask about the curse or
        // the other island without hearing this account.
        setFlag(morgannatalk::ToldOfIsland);
        addChoice(17, nullptr, "Can I lift Dureviriri's curse?");
        addChoice(15, nullptr, morgannatalk::OtherIsland);
        addChoice(5, nullptr, morgannatalk::Entrance);
        addChoice(10, nullptr, morgannatalk::Goodbye);
        offerChoices();
        return true;
    case 17:
        says(Npc, "There is no way.");
        addChoice(15, nullptr, morgannatalk::OtherIsland);
        addChoice(5, nullptr, morgannatalk::Entrance);
        addChoice(10, nullptr, morgannatalk::Goodbye);
        offerChoices();
        return true;
    case 15:
        says(Npc, "The Isle of Vigil has vanished. Many think it sunk.");
        says(Npc, "You must find it.");
        says(Npc, "Only from its mountain shrine");
        says(Npc, "can the lexicon be read.");
        // Both step 4 and step 17 lead here, and the topic can come up again in a later talk, so
        // the guard number keeps the entry single.
        journalOnce(morgannatalk::VigilJournal, "Morganna says I must find the vanished Isle of Vigil: only from its mountain shrine "
                                  "can the lexicon be read.");
        addChoice(5, nullptr, morgannatalk::Entrance);
        addChoice(6, nullptr, morgannatalk::Mantra);
        addChoice(10, nullptr, morgannatalk::Goodbye);
        offerChoices();
        return true;
    case 5:
        says(Npc, "The column's base is in the Duskstone mines of Mawdeep, where the Duskstone crystal ball lies too.");
        says(Npc, "It shows my people their future if they will not change.");
        setFlag(morgannatalk::KnowsWhereBallIs);
        journalOnce(morgannatalk::BallJournal, "Morganna wants me to use the Duskstone crystal ball on the gypsies.");
        // If the mantra has been given there is nothing left to offer and she goes straight to her
        // parting words. Otherwise step 13 puts up a menu with the mantra on it and adds no speech
        // of its own.
        then(getFlag(morgannatalk::GaveMantra) ? 11 : 13);
        return true;
    case 13:
        addChoice(6, nullptr, morgannatalk::Mantra);
        addChoice(10, nullptr, morgannatalk::Goodbye);
        offerChoices();
        return true;
    case 12:
        addChoice(5, nullptr, morgannatalk::Entrance);
        addChoice(10, nullptr, morgannatalk::Goodbye);
        offerChoices();
        return true;
    case 6:
        says(Npc, "The mantra of sacrifice is dov. Use it in your meditation.");
        setFlag(morgannatalk::GaveMantra);
        // The player may come from step 15 without having asked about the entrance, so this note
        // names the column's base as well as the mantra. It uses journal without a guard number;
        // the steps that follow set AtRest, which keeps a later conversation from coming back
        // here.
        journal("The mantra of sacrifice is dov. The base of the column lies in the Duskstone mines of Mawdeep.");
        then(11);
        return true;
    case 11:
        says(Npc, "I have told you all, and now I may rest.");
        // Steps 11 and 14 are separate so that step 5 can also join the farewell here, skipping
        // the mantra.
        says(Npc, "But first: curse you, Dureviriri!");
        then(14);
        return true;
    case 14:
        // The flag is set before the trigger and the end, so the state that silences step 1 is
        // already in place when the item event goes out. Participant 0 is Morganna, the one NPC
        // given to init.
        setFlag(morgannatalk::AtRest);
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        return false;
    }
}

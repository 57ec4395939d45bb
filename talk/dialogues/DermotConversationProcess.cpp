/*
 * Plays a monk's talk as numbered states, where each state speaks, then offers choices, jumps on
 * with then, or ends. State 1 picks the scene from the speaker's area first and from three story
 * flags second; state 2 is a one-line greeting. Before the first of those flags is set, the talk
 * circles around his complaint about the dead. Later it leads from his bad news to the skeletons
 * in the old house and a journal entry. The flags that steer the talk are only read here, so the
 * same scene returns until they change elsewhere.
 */
#include "talk/dialogues/DermotConversationProcess.h"

namespace dermottalk {

constexpr int CompassionCleansed = 2;
constexpr int DrawnToGorvath = 12;
constexpr int DermotNameKnown = 406;
constexpr int AvatarKilledRuby = 407;
constexpr int LikesUndeadJournal = 562;
constexpr int RoamingJournal = 563;

// Both ways of hearing about the skeletons, 12 and 13, write this one text.
constexpr const char* SkeletonJournal =
    "Dermot the monk says skeletons lurk in an old house west of the capital; one has a ruby in its eye socket.";
constexpr const char* WeTooDie = "But, monk, we too will die.";
constexpr const char* UnreasonableDemands = "The dead make unreasonable demands. Farewell.";
constexpr const char* LikeKilling = "I rather like killing undead.";
constexpr const char* Roaming = "Undead roaming the city?";
constexpr const char* Goodbye = "Goodbye, Dermot.";

} // namespace dermottalk

DermotConversationProcess::DermotConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("DermotConversationProcess");
    init({Npc});
}

bool DermotConversationProcess::step(std::int32_t current)
{
    NPCRecord* dermot = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Closes states 10 and 11, which tell the same news with different openings, so both lead into
    // the same three answers. It also shows the menu, so nothing can be added after it.
    auto undeadOptions = [this] {
        addChoice(13, nullptr, dermottalk::LikeKilling);
        addChoice(12, nullptr, dermottalk::Roaming);
        addChoice(9, nullptr, dermottalk::Goodbye);
        offerChoices();
    };
    switch (current) {
    case 1:
        // Place outranks story: away from the cemetery he gives a single line and ends, whatever
        // the flags say.
        if (!isSpeakerInArea(Cemetery)) {
            if (isSpeakerInArea(Tavern))
                sayVoiced(dermot, "More wine... more wine...");
            else
                sayVoiced(dermot, "I can't talk now. I must clear my head.");
            end();
        } else if (!getFlag(dermottalk::CompassionCleansed)) {
            // The flags are tested in story order, and the first unmet one decides. With
            // CompassionCleansed set and DrawnToGorvath clear, for example, he talks of the ritual
            // and the moons and ends, even if AvatarKilledRuby is set. Only with the first two set
            // and the last clear does the talk reach 7 and the skeletons.
            sayVoiced(dermot, "The dead! Always the dead!");
            sayVoiced(dermot, "They have no respect for a working man.");
            then(4);
        } else if (!getFlag(dermottalk::DrawnToGorvath)) {
            sayVoiced(dermot, "I was selfish. I am preparing the Ritual of Appeasement again.");
            sayVoiced(dermot, "Have you noticed that the moons' orbits have changed?");
            sayVoiced(dermot, "I hope they do not collide.");
            end();
        } else if (getFlag(dermottalk::AvatarKilledRuby)) {
            sayVoiced(dermot, "The ritual has worked. Few undead remain.");
            sayVoiced(dermot, "Excuse me, I have work to do.");
            end();
        } else {
            then(7);
        }
        return true;
    case 2:
        if (getFlag(dermottalk::CompassionCleansed))
            sayLineUnstaged(dermot, "Blessed be the day the Avatar came.");
        else
            sayLineUnstaged(dermot, "Curse the dead!");
        end();
        return true;
    case 4:
        addChoice(8, nullptr, "What is your name?");
        addChoice(5, nullptr, dermottalk::WeTooDie);
        // State 6 has no case below, and neither has 9, the goodbye offered later. For both
        // farewells step returns false, and Dermot speaks no reply.
        addChoice(6, nullptr, dermottalk::UnreasonableDemands);
        offerChoices();
        return true;
    case 8:
        // Telling the name sets this flag, but nothing in this talk reads it, so state 4 offers
        // the question again at the next meeting.
        setFlag(dermottalk::DermotNameKnown);
        sayVoiced(dermot, "I am Dermot. My work is with corpses.");
        addChoice(5, nullptr, dermottalk::WeTooDie);
        addChoice(6, nullptr, dermottalk::UnreasonableDemands);
        offerChoices();
        return true;
    // Reached from both 4 and 8. It sets no flag, so the next talk in the cemetery starts with the
    // same complaint.
    case 5:
        sayVoiced(dermot, "Those who die unnaturally have restless spirits.");
        sayVoiced(dermot, "The Ritual of Appeasement calms them.");
        sayVoiced(dermot, "I won't perform it any more.");
        sayVoiced(avatar, "My condolences. I will leave you to your work.");
        end();
        return true;
    case 7:
        sayVoiced(dermot, "Avatar, I have bad news.");
        addChoice(11, nullptr, "Surely it's not too bad.");
        addChoice(10, nullptr, "What is your bad news?");
        addChoice(9, nullptr, dermottalk::Goodbye);
        offerChoices();
        return true;
    case 10:
        sayVoiced(dermot, "I left my post before the shrine was restored.");
        sayVoiced(dermot, "A small plague of undead escaped into the town.");
        undeadOptions();
        return true;
    case 11:
        sayVoiced(dermot, "It is bad. I left my post before the shrine was restored.");
        sayVoiced(dermot, "A small plague of undead escaped into the town.");
        undeadOptions();
        return true;
    case 12:
        sayVoiced(dermot, "They are on the outskirts.");
        sayVoiced(dermot, "The worst are in an old house west of town. Will you help?");
        sayVoiced(avatar, "Skeletons?");
        sayVoiced(dermot, "Two outside, one inside.");
        sayVoiced(avatar, "Three, then.");
        sayVoiced(dermot, "The third is a nasty one. A former pirate.");
        sayVoiced(avatar, "Wonderful.");
        sayVoiced(dermot, "It has a ruby in one eye socket.");
        sayVoiced(avatar, "A ruby. How fitting.");
        sayVoiced(dermot, "I must go and see that no more escape.");
        // This entry and the one in 13 have separate numbers, so each route to the news is
        // recorded under its own.
        addJournalEntryOnce(dermottalk::RoamingJournal, makeUiLine(dermottalk::SkeletonJournal), false);
        end();
        return true;
    case 13:
        sayVoiced(dermot, "Then there are some nasty skeletons in an old house west of town.");
        sayVoiced(dermot, "Will you help?");
        sayVoiced(avatar, "I look forward to it.");
        sayVoiced(dermot, "One is a former pirate with a ruby in its eye.");
        sayVoiced(avatar, "Good practice.");
        sayVoiced(dermot, "I must go.");
        addJournalEntryOnce(dermottalk::LikesUndeadJournal, makeUiLine(dermottalk::SkeletonJournal), false);
        end();
        return true;
    default:
        return false;
    }
}

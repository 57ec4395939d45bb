/*
 * Plays the First Citizen's talk in two moods, chosen by story flags at entry 1. Before the shrine
 * is cleansed, his claims branch through choices shared by several states and can end in a fight,
 * which a flag makes him resume at the next talk. Afterwards he apologises and may hand over the
 * cell key, which handOverKey gives only while it is still needed. Entry 100 is a single greeting
 * outside both moods.
 */
#include "talk/dialogues/RaxosConversationProcess.h"

namespace {

constexpr int PlanJournal = 455;
constexpr int MetRaxos = 463;
constexpr int TurnedToFight = 745;

constexpr const char* Appointment = "Funny, the ruler did not mention your appointment.";
constexpr const char* Sanctify = "Then tell me how to sanctify the shrine.";
constexpr const char* Saviour = "How did you come to be the saviour?";
constexpr const char* GotToGo = "That's nice. I've got to go.";
constexpr const char* NoNeed = "There's no need to apologise.";
constexpr const char* WhyLeaving = "Why are you leaving Lakemere?";
constexpr const char* PrettyBad = "Yes, you were pretty bad.";

} // namespace

RaxosConversationProcess::RaxosConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RerovDialogue(item, other, a, b)
{
    setName("RaxosConversationProcess");
    init({Npc});
}

// Shared by the first meeting and by state 7, so the warning there returns the player to the same
// three options.
void RaxosConversationProcess::firstOptions()
{
    addChoice(6, nullptr, "What about the people's freedom to choose?");
    addChoice(5, nullptr, Saviour);
    addChoice(4, nullptr, GotToGo);
    offerChoices();
}

void RaxosConversationProcess::handOverKey()
{
    NPCRecord* avatar = avatarRecord();
    // One of the three is enough to hold the key back: the prisoner freed, the cell's own key
    // carried, or a key matched through KeyBase with tag 45. A key lost before the prisoner is
    // freed can therefore be given again. The line is skipped as well, so he does not speak of a
    // key he does not give.
    if (getFlag(PrisonerFreed) || hasItem(avatar, CellKey, CellKeyTag) || hasItem(avatar, KeyBase, CellKeyTag))
        return;
    says(Npc, "Free the prisoner with this key.");
    giveItem(avatar, CellKey, CellKeyTag, 1);
}

bool RaxosConversationProcess::step(std::int32_t current)
{
    NPCRecord* raxos = getParticipant(0);
    switch (current) {
    case 1:
        // The order matters: cleansing the shrine outranks an earlier fight, so with both flags
        // set he goes to 19 and apologises rather than to 15. With neither set, MetRaxos picks the
        // repeat greeting (18) or the introduction (17).
        if (getFlag(SacrificeCleansed))
            then(19);
        else if (getFlag(TurnedToFight))
            then(15);
        else
            then(getFlag(MetRaxos) ? 18 : 17);
        return true;
    case 100:
        saysUnstaged(Npc, "Welcome, guest.", false);
        end();
        return true;
    case 17:
        setFlag(MetRaxos);
        says(Npc, "I am the First Citizen, leader of Lakemere and saviour of the land.");
        firstOptions();
        return true;
    case 18:
        says(Npc, "You have returned. What do you need?");
        addChoice(6, nullptr, "Remind me why the people cannot choose.");
        addChoice(5, nullptr, "Tell me again how you became the saviour.");
        addChoice(20, nullptr, "I must leave now.");
        offerChoices();
        return true;
    case 7:
        says(Npc, "Such dangerous topics are not tolerated in Lakemere.");
        firstOptions();
        return true;
    case 5:
        says(Npc, "The ruler declared me leader of the people.");
        says(Npc, "Lakemere is a master strain, destined to revive the land's glory.");
        addChoice(12, nullptr, Appointment);
        // Asking how to sanctify the shrine makes no sense once it is cleansed, so the option is
        // then left out; state 12 does the same.
        if (!getFlag(SacrificeCleansed))
            addChoice(11, nullptr, Sanctify);
        addChoice(4, nullptr, GotToGo);
        offerChoices();
        return true;
    case 6:
        says(Npc, "I have relieved the people of the burden of choice.");
        says(Npc, "It is a task I gladly bear.");
        addChoice(7, nullptr, "But what of the people's sacred rights?");
        addChoice(5, nullptr, Saviour);
        addChoice(4, nullptr, "I've got to go.");
        offerChoices();
        return true;
    case 11:
        says(Npc, "The only way to sanctify the shrine is to sacrifice the unbelievers who work against Lakemere.");
        says(Npc, "Many may be needed.");
        says(Npc, "Then the shrine of sacrifice will be whole again.");
        journalOnce(PlanJournal, "Raxos, the First Citizen of Lakemere, means to restore the shrine of sacrifice by "
                                 "sacrificing unbelievers.");
        addChoice(12, nullptr, Appointment);
        addChoice(13, nullptr, "How can sacrificing a person be virtuous?");
        addChoice(14, nullptr, "Good plan. Farewell.");
        offerChoices();
        return true;
    case 12:
        says(Npc, "Why should the ruler have told you? You are nothing.");
        if (!getFlag(SacrificeCleansed))
            addChoice(11, nullptr, Sanctify);
        addChoice(15, nullptr, "You test me. Prepare to fight!");
        addChoice(4, nullptr, "I will not speak with you any longer.");
        offerChoices();
        return true;
    case 13:
        says(Npc, "I know the virtue of sacrifice better than anyone.");
        says(Npc, "I will not have dangerous thoughts spread in my town.");
        addChoice(12, nullptr, Appointment);
        addChoice(25, nullptr, "Don't threaten me, you little dictator.");
        addChoice(24, nullptr, "I understand. Good luck with your plan.");
        offerChoices();
        return true;
    case 24:
        says(Npc, "There is no luck. My plan will succeed because it is right.");
        end();
        return true;
    case 25:
        says(Npc, "How dare you! Prepare to die!");
        then(16);
        return true;
    case 10:
        says(Npc, "You question me? Prepare to defend yourself!");
        then(16);
        return true;
    // State 12 and a resumed fight come in at 15, the outbursts in 25 and 10 at 16. The flag is
    // set before the talk ends, so entry 1 returns here until SacrificeCleansed is set.
    case 15:
    case 16:
        setFlag(TurnedToFight);
        setEnemy(raxos, avatarRecord());
        triggerItem(raxos, 1);
        end();
        return true;
    // Here the key follows a won argument, without the shrine flag being checked.
    case 9:
        says(Npc, "Explain yourself.");
        says(0, "True sacrifice is giving up something of value so that another may benefit.");
        says(Npc, "Then another's life would never restore the shrine. Thank you.");
        handOverKey();
        end();
        return true;
    case 19:
        says(Npc, "I am glad to meet you before I leave Lakemere. I must apologise for my behaviour.");
        addChoice(23, nullptr, PrettyBad);
        addChoice(22, nullptr, NoNeed);
        addChoice(21, nullptr, WhyLeaving);
        offerChoices();
        return true;
    // States 23 and 22 lead to each other, so this can run more than once in a talk; the checks in
    // handOverKey stop a second key while the avatar holds the first. Answers 22 and 21 give no
    // key by themselves.
    case 23:
        says(Npc, "Indeed I was. I will make apologies and amends.");
        handOverKey();
        addChoice(22, nullptr, NoNeed);
        addChoice(21, nullptr, WhyLeaving);
        offerChoices();
        return true;
    case 22:
        says(Npc, "Thank you for your kindness, and for cleansing the shrine.");
        says(Npc, "You have freed me of my madness.");
        addChoice(23, nullptr, PrettyBad);
        addChoice(21, nullptr, WhyLeaving);
        offerChoices();
        return true;
    // The way out of the apology: 19, 22 and 23 each offer it, and it offers nothing further.
    case 21:
        says(Npc, "I give my fortune to the people of Lakemere.");
        says(Npc, "I go to the mountains as a hermit, to meditate on the virtues.");
        end();
        return true;
    case 20:
        says(Npc, "You may go.");
        end();
        return true;
    default:
        return false;
    }
}

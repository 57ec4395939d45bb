/*
 * Runs the jail guard's talk as numbered steps: step() plays one, then queues the next with
 * then(), offers choices whose numbers are further steps, or closes with end(). Step 1 picks a
 * greeting from two flags, 2, 3 and 104 forward to steps that trigger the guard, and 100 to 103
 * are the warnings and their aftermath. Those flags are what one talk leaves for the next.
 */
#include "talk/dialogues/TysonConversationProcess.h"

namespace {

constexpr int MetTyson = 250;
constexpr int ThrownInJail = 251;
constexpr int ChallengeLeadsIn = 756;

// These steps double as choice values, so each number must match its case label and clash with no
// other.
constexpr std::int32_t Locked = 4;
constexpr std::int32_t Name = 5;
constexpr std::int32_t Going = 6;
constexpr const char* AskName = "What's your name, guard?";
constexpr const char* AskLocked = "Do you have people locked up in here?";
constexpr const char* MustGo = "I've got to go.";

} // namespace

TysonConversationProcess::TysonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("TysonConversationProcess");
    // The order matters: step() takes participant 0 as Tyson.
    init({Npc, Inmate});
}

bool TysonConversationProcess::step(std::int32_t current)
{
    NPCRecord* tyson = getParticipant(0);
    switch (current) {
    case 1:
        // MetTyson is tested first, so ThrownInJail counts only once he has given his name:
        // neither flag leads to 8, MetTyson alone to 7, both to 9.
        if (getFlag(MetTyson))
            then(getFlag(ThrownInJail) ? 9 : 7);
        else
            then(8);
        return true;
    case 2:
    case 104:
        then(10);
        return true;
    case 3:
        then(11);
        return true;
    case Locked:
        says(Npc, "This is a jail for the worst criminals of the land.");
        says(Npc, "Look around if you like, but open no doors. They stay locked up, and they are better not "
                  "talked to.");
        says(Npc, "One of them is a madman who believes he is someone he is not.");
        addChoice(Name, nullptr, AskName);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case Name:
        says(Npc, "The name's Tyson. I keep the keys here.");
        // Set only here, so an avatar who leaves without asking the name is greeted by step 8
        // again.
        setFlag(MetTyson);
        addChoice(Locked, nullptr, AskLocked);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case Going:
        says(Npc, "I don't blame you. I'd get out of here myself if I could.");
        end();
        return true;
    case 7:
        says(Npc, "Hello again.");
        end();
        return true;
    case 8:
        says(Npc, "I know you. What brings you to the jail?");
        addChoice(Name, nullptr, AskName);
        addChoice(Locked, nullptr, AskLocked);
        addChoice(Going, nullptr, MustGo);
        offerChoices();
        return true;
    case 9:
        says(Npc, "I said get out of here.");
        end();
        return true;
    case 10:
        triggerItem(tyson, 1);
        then(12);
        return true;
    case 11:
        triggerItem(tyson, 2);
        end();
        return true;
    case 12:
        saysUnstaged(Npc, "Stop right there! Let me have a look at you.", true);
        // Goes straight to the questions at 8, past the flag tests of step 1.
        if (getFlag(ChallengeLeadsIn))
            then(8);
        else
            end();
        return true;
    case 100:
        says(Npc, "I told you not to do that. These criminals stay locked up for good.");
        end();
        return true;
    case 101:
        says(Npc, "Are you deaf or just slow? Leave the bars be!");
        says(Npc, "And you should be out there saving the world...");
        end();
        return true;
    case 102:
        says(Npc, "That's three warnings. Maybe a while behind bars will teach you.");
        setFlag(ThrownInJail);
        end();
        return true;
    case 103:
        says(Npc, "Maybe that taught you to listen. Now get out, and don't come back.");
        end();
        return true;
    default:
        return false;
    }
}

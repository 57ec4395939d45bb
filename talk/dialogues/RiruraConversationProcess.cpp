/*
 * Runs the talk with a ghost who fled his test of courage, as numbered states that share a few
 * optional questions. Entry 1 opens it, and states with replies leave the switch to reach the
 * common offerChoices. Two flags decide how far it goes: until both are set it leads at best to
 * state 16 and a challenge to visit his village, and once both are, the goblin question opens the
 * path through 15, 18 and 25 to 29, where a trigger ends it. The helpers read the flags when
 * called, so states that set one do it first.
 */
#include "talk/dialogues/RiruraConversationProcess.h"

namespace {

constexpr int KnowsRirura = 266;
constexpr int SentToVillage = 267;
constexpr int LookingForBellCourage = 327;
constexpr int KnowsVillageDestroyed = 482;
constexpr int ToldOfVillage = 519;
constexpr int VillageGuard = 628;
constexpr int HolmgangGuard = 629;
constexpr int GoSeeGuard = 630;

constexpr const char* WhyHurtYou = "Why would I hurt thee?";
constexpr const char* FearNot = "Fear not, I am a friend.";
constexpr const char* IAmTheAvatar = "I am the Avatar.";
constexpr const char* WhereIsVillage = "Where is thy village?";
constexpr const char* WhatIsHolmgang = "What is a Holmgang?";
constexpr const char* WhatWasYourHolmgang = "What was thy Holmgang?";
constexpr const char* HowDidYouDie = "How didst thou die?";
constexpr const char* WretchedCoward = "Thou art a wretched coward.";
constexpr const char* GoblinsSeePoorly = "Goblins see poorly at night.";
constexpr const char* VillageLies = "My village lies just northwest of Thornwick.";

} // namespace

RiruraConversationProcess::RiruraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("RiruraConversationProcess");
    init({Npc});
}

void RiruraConversationProcess::says(const char* text)
{
    sayLine(getParticipant(0), text);
}

void RiruraConversationProcess::reply(std::int32_t next, const char* text)
{
    addChoice(next, avatarRecord(), text);
}

// Adds the goblin question only when the village is known to be destroyed and Rirura has spoken of
// it. The result tells villageOrCourage whether it was added; the other callers ignore it.
bool RiruraConversationProcess::villageQuestion()
{
    if (!getFlag(KnowsVillageDestroyed) || !getFlag(ToldOfVillage))
        return false;
    reply(15, "Didst thou know that goblins destroyed thy village?");
    return true;
}

// Uses the name only once he has given it: in state 5 the player sees the plain farewell unless
// state 6 has run before.
void RiruraConversationProcess::farewellChoice()
{
    reply(8, getFlag(KnowsRirura) ? "Farewell, Rirura." : "Farewell.");
}

void RiruraConversationProcess::nameQuestion()
{
    if (!getFlag(KnowsRirura))
        reply(6, "What is thy name?");
}

// The two questions take the same place: the goblin question replaces the one on courage, so the
// player is offered either the path through 15 or the one through 16.
void RiruraConversationProcess::villageOrCourage()
{
    if (!villageQuestion())
        reply(16, "But courage is important.");
}

// Ends the talk itself, so its callers return at once and must not go on to offerChoices.
void RiruraConversationProcess::sentToVillage()
{
    addJournalEntryOnce(GoSeeGuard, makeUiLine("Rirura challenged me to go to his village and see its people."),
                        false);
    setFlag(SentToVillage);
    end();
}

bool RiruraConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        says("Please, do not hurt me!");
        villageQuestion();
        reply(7, WhyHurtYou);
        reply(6, "What is thy name?");
        reply(5, FearNot);
        reply(4, IAmTheAvatar);
        break;
    // A lone remark with no replies, so it ends here instead of breaking to offerChoices.
    case 2:
        sayLineUnstaged(getParticipant(0), "Who art thou, and why art thou here?");
        end();
        return true;
    case 4:
        says("Another brave warrior, come to torment me.");
        villageQuestion();
        nameQuestion();
        reply(5, FearNot);
        reply(7, WhyHurtYou);
        break;
    case 5:
        says("I never had a friend, since I would not be a warrior.");
        says("The brave boys go off to their Holmgang and never return.");
        says("I fled my own.");
        villageQuestion();
        reply(10, WhereIsVillage);
        reply(9, WhatIsHolmgang);
        farewellChoice();
        break;
    case 6:
        says("I am Rirura. I wanted to become a mage, but I died first.");
        // From here on nameQuestion adds nothing and the farewell carries his name.
        setFlag(KnowsRirura);
        villageQuestion();
        reply(4, IAmTheAvatar);
        reply(5, FearNot);
        reply(7, WhyHurtYou);
        break;
    case 7:
        says("I never wanted to be a warrior. I wanted to study magic in Vezereve.");
        says("The other boys bullied me, and I am still afraid.");
        villageQuestion();
        reply(5, FearNot);
        nameQuestion();
        reply(4, IAmTheAvatar);
        break;
    case 8:
        says("Farewell.");
        end();
        return true;
    case 9:
        says("The Holmgang is a test of bravery. A boy who passes it becomes a man.");
        says("Mine was dangerous, and I ran.");
        says("I see no worth in courage.");
        villageQuestion();
        reply(12, HowDidYouDie);
        reply(30, WhereIsVillage);
        reply(11, WhatWasYourHolmgang);
        farewellChoice();
        break;
    // One answer reached by two routes. State 5 leads to 10, which writes the journal note and
    // offers the question on the Holmgang; 9 and 12 lead to 30, where the Holmgang has been
    // explained, so the replies ask about his death and his own test instead.
    case 10:
    case 30:
        // Set before villageQuestion below, so that a player who knows of the destruction can
        // raise it in this same set of replies.
        setFlag(ToldOfVillage);
        says(VillageLies);
        if (current == 10)
            addJournalEntryOnce(VillageGuard, makeUiLine("Rirura's village lies just northwest of Thornwick."), false);
        villageQuestion();
        if (current == 30)
            reply(12, HowDidYouDie);
        if (current == 30)
            reply(11, WhatWasYourHolmgang);
        else
            reply(9, WhatIsHolmgang);
        farewellChoice();
        break;
    case 11:
        says("I was sent to steal the war totem of a goblin tribe.");
        says("Certain death, in my eyes.");
        says("So I did the smart thing.");
        addJournalEntryOnce(HolmgangGuard, makeUiLine("Rirura fled his Holmgang: stealing a goblin tribe's war totem."),
                            false);
        // The flag must precede villageOrCourage. With KnowsVillageDestroyed set the replies lead
        // to 15, 14 and 13; without it, to 16, 14 and 13.
        setFlag(ToldOfVillage);
        villageOrCourage();
        reply(14, GoblinsSeePoorly);
        reply(13, WretchedCoward);
        break;
    case 12:
        says("Wolves killed me on the way to Vezereve.");
        villageQuestion();
        reply(30, WhereIsVillage);
        reply(11, WhatWasYourHolmgang);
        farewellChoice();
        break;
    // States 13 and 14 offer each other but not themselves, and both keep the way on to 15 or 16
    // open.
    case 13:
        says("Thou art like the rest of them. Do not hit me!");
        villageOrCourage();
        reply(14, GoblinsSeePoorly);
        break;
    case 14:
        says("So I was told, but I took no chances.");
        villageOrCourage();
        reply(13, WretchedCoward);
        break;
    case 15:
        says("What?");
        sayLine(avatarRecord(), "Goblins destroyed thy village. The totem thou didst not steal would have saved it.");
        then(18);
        return true;
    // Whichever answer is picked, the talk ends with the challenge to see the village: 17, 19 and
    // 20 differ only in their line.
    case 16:
        says("Why does courage matter?");
        reply(20, "It just does.");
        reply(19, "The people need heroes.");
        reply(17, "A man simply must be courageous.");
        break;
    case 17:
        says("A real man is an educated man. Go to my village and see its people, if thou dost not believe me.");
        sentToVillage();
        return true;
    case 19:
        says("My heroes are learned men. Go to my village and see its people, if thou dost not believe me.");
        sentToVillage();
        return true;
    case 20:
        says("An intelligent reply. Go to my village and see its people, if thou dost not believe me.");
        sentToVillage();
        return true;
    case 21:
        says("Thou hast not been to my village.");
        says("Go and see its people.");
        sentToVillage();
        return true;
    // A plain no goes straight to 25, while the other three pass through one more line of his and
    // arrive there too.
    case 18:
        says("Did anyone survive?");
        reply(25, "No.");
        reply(24, "Now dost thou see the importance of courage?");
        reply(23, "If thou wert not such a coward...");
        reply(22, "There is a place for courage as well as education.");
        break;
    case 22:
        says("I understand now.");
        then(25);
        return true;
    case 23:
        says("I was a coward.");
        then(25);
        return true;
    case 24:
        says("I have been a fool.");
        then(25);
        return true;
    case 25:
        says("Everyone died because of me.");
        says("Now I know why I was bound to this place.");
        says("If I were alive, I would make the pilgrimage to the Bell of Courage.");
        says("But I am not.");
        // All three replies meet in 29; only 28 adds the place of the Bell and its journal note on
        // the way.
        reply(28, "Dost thou know where the Bell of Courage is?");
        reply(27, "I am glad I could help. Goodbye.");
        reply(26, "Too late now. Goodbye, coward.");
        break;
    case 26:
        says("At least I have learned the worth of courage.");
        then(29);
        return true;
    case 27:
        says("Thank thee for helping me understand.");
        then(29);
        return true;
    case 28:
        says("The Bell lies in the sunken ruins of Stormwatch, southeast of the coast of Ravuvor.");
        says("Go there for me. I must ascend and rest.");
        says("Beware: an evil arch-mage haunts the place.");
        addJournalEntryOnce(LookingForBellCourage,
                            makeUiLine("The Bell of Courage lies in the sunken ruins of Stormwatch, southeast of Ravuvor."),
                            false);
        then(29);
        return true;
    // The trigger runs on his own record before the talk ends, and this is the only state that
    // runs it.
    case 29:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        return false;
    }
    offerChoices();
    return true;
}

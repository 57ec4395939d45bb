/*
 * Leads the avatar through a branching talk in which a player's choice names the next state.
 * States 1 and 2 are the ways in, and both go straight to the fight in state 18 once
 * TurnedOnAvatar is set. Otherwise state 1 picks the introduction at 5 or, after an earlier
 * meeting, the short reception at 4. The questions from 7 onwards lead to a dismissal, a journal
 * note or the fight, and the flags set on the way shape the next visit.
 */
#include "talk/dialogues/SapheraConversationProcess.h"

namespace {

constexpr int DragonDead = 232;
constexpr int MetSaphera = 233;
constexpr int JournalSeekHer = 605;
constexpr int TurnedOnAvatar = 734;

constexpr const char* DontCare = "I don't care.";
constexpr const char* PotScrubber = "Let me guess: thou scrubbest the ruler's pots.";
constexpr const char* WhoAreYou = "No. Who art thou?";
constexpr const char* Going = "I'll be going.";
constexpr const char* WhatIsZeroriri = "What is Zeroriri?";
constexpr const char* WhoXarnthal = "Who is Xarnthal?";

} // namespace

SapheraConversationProcess::SapheraConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SapheraConversationProcess");
    init({Npc});
}

bool SapheraConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Hostility is tested before the meeting, so an avatar she has turned on gets neither
        // greeting nor questions.
        if (getFlag(TurnedOnAvatar))
            then(18);
        else
            then(getFlag(MetSaphera) ? 4 : 5);
        return true;
    case 2:
        if (getFlag(TurnedOnAvatar)) {
            then(18);
        } else {
            saysUnstaged(Npc, "Thou art not welcome here.", true);
            end();
        }
        return true;
    case 4:
        // A dead dragon leads through 16 to the fight; a living one only to a curt dismissal.
        then(getFlag(DragonDead) ? 16 : 17);
        return true;
    case 5:
        says("This is a sacred place. Dost thou know who I am?");
        reply(6, DontCare);
        reply(8, PotScrubber);
        reply(7, WhoAreYou);
        offerChoices();
        return true;
    case 6:
        says("That was not amusing. Be respectful.");
        says("Dost thou know who I am?");
        reply(8, PotScrubber);
        reply(7, WhoAreYou);
        offerChoices();
        return true;
    case 8:
        says("Not amusing.");
        reply(6, DontCare);
        reply(7, WhoAreYou);
        offerChoices();
        return true;
    case 7:
        says("I am the new leader of the cult of the dragon Zeroriri, founded by Xarnthal.");
        reply(11, Going);
        reply(9, WhatIsZeroriri);
        reply(10, WhoXarnthal);
        offerChoices();
        return true;
    case 9:
        // The meeting counts only from here or state 10. An avatar who goes 5, 7, 11 hears the
        // introduction again next time, while one who goes 5, 7, 9, 11 starts at state 4.
        setFlag(MetSaphera);
        says("Zeroriri is the great dragon of these caverns, to be served and obeyed.");
        says("Believe, or burn.");
        reply(11, Going);
        reply(13, "Art thou with the Scaleguard?");
        reply(10, WhoXarnthal);
        offerChoices();
        return true;
    case 10:
        setFlag(MetSaphera);
        says("Xarnthal founded the cult.");
        says("He chose to serve the dragon rather than fight her.");
        says("He lies in a guarded tomb, and I carry on his work.");
        reply(11, Going);
        reply(12, "What work?");
        reply(9, WhatIsZeroriri);
        offerChoices();
        return true;
    case 12:
        says("We grow in magical knowledge and power, chiefly by calling up strong creatures.");
        says("Zeroriri has promised us a reward.");
        reply(11, Going);
        reply(10, WhoXarnthal);
        reply(9, WhatIsZeroriri);
        offerChoices();
        return true;
    case 13:
        says("We serve the dragon, but we are no Scaleguard and do not believe in the Usurper.");
        says("Zeroriri will favour us. What dost thou intend for her?");
        reply(15, "To serve her.");
        reply(14, "To kill her.");
        offerChoices();
        return true;
    case 14:
        says("Blasphemer! Thou must die.");
        then(18);
        return true;
    case 15:
        says("Then seek her. Perhaps thou wilt become one of us.");
        // JournalSeekHer guards the entry, so promising to serve again does not write it twice.
        journalOnce(JournalSeekHer, "Saphera, leader of the dragon's cult, sent me on to Zeroriri.");
        end();
        return true;
    case 16:
        says("Thou hast killed Zeroriri, and thou must die.");
        then(18);
        return true;
    case 17:
        says("Go away. I am busy.");
        end();
        return true;
    case 11:
        says("Go. I am busy.");
        end();
        return true;
    case 18:
        // This flag makes the quarrel last: states 1 and 2 read it and return here.
        setFlag(TurnedOnAvatar);
        fightAvatar();
        return true;
    default:
        return false;
    }
}

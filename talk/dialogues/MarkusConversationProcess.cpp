/*
 * Stages a talk between the avatar and two boys who lie to strangers. State 1 reads flag 49: while
 * it is clear they recognise him and state 4 offers questions that meet with denials, and once it
 * is set they apologise in 11. The class sets no flags, so the same lies are told again on each
 * visit until flag 49 changes.
 */
#include "talk/dialogues/MarkusConversationProcess.h"

namespace markustalk {

constexpr int HonestyCleansed = 49;

} // namespace markustalk

MarkusConversationProcess::MarkusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("MarkusConversationProcess");
    // The order fixes the indices used in step(): getParticipant(0) is Markus and
    // getParticipant(1) is Tommy. Swapping them would swap the boys' lines.
    init({Npc, Tommy});
}

bool MarkusConversationProcess::step(std::int32_t current)
{
    NPCRecord* markus = getParticipant(0);
    NPCRecord* tommy = getParticipant(1);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        if (getFlag(markustalk::HonestyCleansed)) {
            then(11);
            // Returns at once because then() does not leave the function; otherwise the lines
            // below would be spoken before the apology.
            return true;
        }
        sayVoiced(markus, "Look, Tommy! It is the Avatar!");
        sayVoiced(tommy, "It is not.");
        sayVoiced(markus, "Is it? Are you the Avatar?");
        then(4);
        return true;
    case 4:
        addChoice(14, nullptr, "How did you know who I am?");
        addChoice(6, nullptr, "Where can I find Tydus?");
        addChoice(13, nullptr, "Can you give me information about this place?");
        offerChoices();
        return true;
    // The one question in state 4 that does not close the talk. It offers 6 and 13 again but not
    // itself, so a player can go 4, 14, 6 and hear both answers in one visit.
    case 14:
        sayVoiced(markus, "I told you so, Tommy!");
        sayVoiced(markus, "Word gets around here.");
        sayVoiced(tommy, "We heard the moment you arrived.");
        addChoice(6, nullptr, "Where is the house of Tydus?");
        addChoice(13, nullptr, "Can you give me some information?");
        addChoice(12, nullptr, "I must go. Farewell.");
        offerChoices();
        return true;
    // Ends the talk with the denial, so asking about Tydus first means the other questions must
    // wait for another visit. State 13 works the same way.
    case 6:
        sayVoiced(markus, "There is no Tydus here. Is there, Tommy?");
        sayVoiced(tommy, "Oh, no.");
        sayVoiced(tommy, "No Tydus here at all. Bye!");
        end();
        return true;
    case 13:
        sayVoiced(markus, "About what?");
        sayVoiced(avatar, "About Vezereve.");
        sayVoiced(markus, "We know nothing about that.");
        sayVoiced(tommy, "We are not from there.");
        sayVoiced(markus, "Bye!");
        end();
        return true;
    case 7:
        sayVoiced(markus, "This is Vezereve!");
        sayVoiced(markus, "No, wait, it is Thornwick.");
        sayVoiced(tommy, "Check your map. Farewell!");
        end();
        return true;
    // The avatar's lines are fixed here too: there are no replies to choose, and forgiveness is
    // given without asking the player.
    case 11:
        sayVoiced(markus, "We are sorry we lied to you.");
        sayVoiced(tommy, "Everyone told us to lie to strangers.");
        sayVoiced(avatar, "Why would anyone tell you that?");
        sayVoiced(markus, "We do not know. It seemed the thing to do.");
        sayVoiced(tommy, "Nobody told the truth any more.");
        sayVoiced(avatar, "That makes no sense at all.");
        sayVoiced(markus, "We know. It feels strange now.");
        sayVoiced(tommy, "Will you forgive us?");
        sayVoiced(avatar, "Of course I forgive you both.");
        sayVoiced(markus, "Thank you! We will never lie again.");
        end();
        return true;
    default:
        return false;
    }
}

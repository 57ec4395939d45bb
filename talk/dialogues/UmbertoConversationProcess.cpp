/*
 * Walks the fisherman's talk through numbered steps, where each reply carries the number of the
 * step it leads to. Entries 1 and 2 test the same flag: set, they go to the speech of thanks at
 * 16; clear, to the questions that start at 4. The talk closes only in 5, 6 and 16, and every
 * other step queues or offers a next one. No flag is set here, so the avatar's answers leave no
 * trace for a later talk.
 */
#include "talk/dialogues/UmbertoConversationProcess.h"

namespace umbertotalk {

constexpr int HonorCleansed = 117;
constexpr int CheerfulGesture = 109;
constexpr int HesitantGesture = 60;
constexpr int ByeGesture = 255;
constexpr int ReliefGesture = 91;

// Reply texts shared by several steps. Each keeps one target wherever it is offered: Goodbye leads
// to 6, Name to 10, GiveFish to 14, GetBack to 5 and Snivel to 13.
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* Name = "What is thy name?";
constexpr const char* GiveFish = "Dost thou give him thy fish?";
constexpr const char* GetBack = "How dost thou get him back?";
constexpr const char* Snivel = "Look how thou snivellest. Thou art pathetic.";

} // namespace umbertotalk

UmbertoConversationProcess::UmbertoConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("UmbertoConversationProcess");
    init({Npc});
}

bool UmbertoConversationProcess::step(std::int32_t current)
{
    NPCRecord* umberto = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    // Greets first and then takes the same route as step 1, which is silent. With the flag set he
    // cheers with gesture 109 and goes to 16; with it clear he hesitates with gesture 60 and goes
    // to 4.
    case 2:
        if (getFlag(umbertotalk::HonorCleansed))
            sayLineUnstaged(umberto, "Hello there, friend!", umbertotalk::CheerfulGesture);
        else
            sayLineUnstaged(umberto, "Er... hello?", umbertotalk::HesitantGesture);
        then(getFlag(umbertotalk::HonorCleansed) ? 16 : 4);
        return true;
    case 1:
        then(getFlag(umbertotalk::HonorCleansed) ? 16 : 4);
        return true;
    case 4:
        speak(umberto, "May I help thee?");
        addReply(10, -1, umbertotalk::Name);
        addReply(8, -1, "May I ask what thou dost?");
        addReply(6, -1, umbertotalk::Goodbye);
        offerChoices();
        return true;
    case 5:
        speak(umberto, "I fish Marek's spot early each morning, before he wakes.");
        speak(umberto, "So I catch Marek's fish.");
        speak(umberto, "Half of what he takes from me is really his own.");
        speak(avatar, "Thou art really teaching him a lesson.");
        speak(umberto, "Do not tell Marek, or he will beat me!");
        end();
        return true;
    case 6:
        speak(umberto, "Bye.", umbertotalk::ByeGesture);
        end();
        return true;
    // Reached only from the honor question in 14. It offers no way back there, just his revenge at
    // 5 or the farewell at 6.
    case 7:
        speak(umberto, "It sounds bad, but it beats being beaten up. And I get back at him.");
        addReply(5, -1, umbertotalk::GetBack);
        addReply(6, -1, umbertotalk::Goodbye);
        offerChoices();
        return true;
    case 8:
        speak(umberto, "I am a fisherman.");
        addReply(10, -1, umbertotalk::Name);
        addReply(6, -1, umbertotalk::Goodbye);
        offerChoices();
        return true;
    // Offers no Goodbye, as in 11: the avatar must say yes (15) or no (12) to get on.
    case 9:
        speak(umberto, "Marek is another fisherman, a big one. Did Marek send thee?");
        addReply(12, -1, "No, Marek did not send me.");
        addReply(15, -1, "Yes, Marek sent me to get thee.");
        offerChoices();
        return true;
    case 10:
        speak(umberto, "I am Umberto. Did Marek send thee?");
        addReply(9, -1, "Who is Marek?");
        addReply(11, -1, "Thou dost seem nervous.");
        addReply(6, -1, umbertotalk::Goodbye);
        offerChoices();
        return true;
    case 11:
        speak(umberto, "Marek makes me nervous. Did he send thee?");
        addReply(12, -1, "No.");
        addReply(15, -1, "Yes.");
        offerChoices();
        return true;
    // Offers the same three replies as 15, so the answer about Marek changes only what Umberto
    // says and his gesture, not where the talk can go.
    case 12:
        speak(umberto, "Thank goodness. I feared thou camest for more of my catch, and to beat me.", umbertotalk::ReliefGesture);
        addReply(14, -1, umbertotalk::GiveFish);
        addReply(13, -1, umbertotalk::Snivel);
        addReply(6, -1, umbertotalk::Goodbye);
        offerChoices();
        return true;
    // Leaves out the taunt that led here, and 14 does not offer it either, so it can be used once
    // in a talk.
    case 13:
        speak(umberto, "I cannot help it. I want no trouble.");
        addReply(14, -1, umbertotalk::GiveFish);
        addReply(6, -1, umbertotalk::Goodbye);
        offerChoices();
        return true;
    case 14:
        speak(umberto, "Marek takes about half my catch every day and sells it.");
        speak(umberto, "Everyone thinks him the best fisherman. But I get back at him.");
        addReply(7, -1, "Hast thou no honor?");
        addReply(5, -1, umbertotalk::GetBack);
        addReply(6, -1, umbertotalk::Goodbye);
        offerChoices();
        return true;
    case 15:
        speak(umberto, "I already gave Marek his share! Please do not hurt me.");
        addReply(14, -1, umbertotalk::GiveFish);
        addReply(13, -1, umbertotalk::Snivel);
        addReply(6, -1, umbertotalk::Goodbye);
        offerChoices();
        return true;
    // Offers no replies: the speech runs through and the talk is over.
    case 16:
        speak(umberto, "I did not know thee at first.");
        speak(umberto, "Everyone says thou didst restore the shrine, and the town's honor with it.");
        speak(umberto, "I have settled things with the other fisherman.");
        speak(umberto, "I feel better about life.");
        speak(avatar, "Maybe the change was thine own doing.");
        speak(umberto, "At least I was inspired. Thank thee, and good luck.");
        end();
        return true;
    default:
        return false;
    }
}

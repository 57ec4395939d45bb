/*
 * Plays a begging boy's talk that has no peaceful way out among its answers. The questions lead
 * through further demands until the player picks state 5, 6 or 8, and these three pass to state
 * 12, which turns the boy on the avatar and sets the flag that the next greeting reads.
 */
#include "talk/dialogues/PellyConversationProcess.h"

namespace {

constexpr int PellyMet = 426;

constexpr const char* Brat = "Thou art a little brat. No money for thee.";
constexpr const char* TwentyGold = "Alright, here is 20 gold.";
constexpr const char* GoodbyeKid = "Right. Goodbye, kid.";
constexpr const char* WhatsWrong = "What is wrong, little boy?";
constexpr const char* WhyGive = "Why should I give thee money?";

} // namespace

PellyConversationProcess::PellyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("PellyConversationProcess");
    init({Npc});
}

bool PellyConversationProcess::step(std::int32_t current)
{
    NPCRecord* pelly = getParticipant(0);
    // The common menu of states 4, 7 and 10. Each of its answers leads to state 12 by way of 8, 6
    // or 5, so once it is shown the fight is settled. It shows the choices itself and must be the
    // last call in a state.
    const auto bratOrPay = [this] {
        addReply(8, -1, Brat);
        addReply(6, -1, TwentyGold);
        addReply(5, -1, GoodbyeKid);
        offerChoices();
    };
    switch (current) {
    case 1:
    case 2:
        speak(pelly, "Hey, thou! Give me money!", 0);
        if (getFlag(PellyMet))
            addReply(11, -1, "Have I not met thee before?");
        addReply(10, -1, WhatsWrong);
        addReply(9, -1, WhyGive);
        offerChoices();
        return true;
    case 4:
        speak(pelly, "Everybody knows the Avatar.");
        speak(pelly, "I know who thou art, but thou dost not know me.");
        speak(pelly, "Be virtuous and give me money.");
        bratOrPay();
        return true;
    case 5:
        speak(pelly, "Not nice! I shall show thee what it means to be mean to a kid!", 2);
        then(12);
        return true;
    case 6:
        speak(pelly, "Ha! A wimp who gives money to anyone!", 2);
        then(12);
        return true;
    case 7:
        speak(pelly, "I need money.");
        speak(pelly, "I shall scream and cry!");
        bratOrPay();
        return true;
    case 8:
        speak(pelly, "Mean to a little kid!");
        speak(pelly, "I shall teach thee!");
        then(12);
        return true;
    case 9:
        speak(pelly, "I need it to eat. And I doubt thou art really the Avatar.", 97);
        speak(pelly, "Thou dost look more like a beggar thyself.", 0);
        addReply(7, -1, "That kind of talk is not nice.");
        addReply(4, -1, "How didst thou know I am the Avatar?");
        addReply(5, -1, GoodbyeKid);
        offerChoices();
        return true;
    case 10:
        speak(pelly, "Money, now!", 97);
        speak(pelly, "I am a little kid. Thou must obey me!", 40);
        bratOrPay();
        return true;
    case 11:
        // Offers the greeting's other two questions again but not the one just asked. Neither of
        // them leads back here, so it can be asked once in a talk.
        speak(pelly, "That must have been someone else. Now, about that money.");
        addReply(10, -1, WhatsWrong);
        addReply(9, -1, WhyGive);
        offerChoices();
        return true;
    case 12:
        setEnemy(pelly, avatarRecord());
        // Set at the attack and not in the greeting, so a meeting counts only once it has come to
        // blows.
        setFlag(PellyMet);
        end();
        return true;
    default:
        return false;
    }
}

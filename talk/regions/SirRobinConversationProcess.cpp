/*
 * Lets the avatar draw the way into Drakhollow out of a knight who would rather not tell it. Small
 * talk about his home, his name and Darevuz leads to one changing question, built by
 * drakhollowQuestion(), and only with Lambert's quest does that question open the branch that ends
 * in the secret. Without the quest the same topics lead to denials. Once valor is cleansed he only
 * laments, and none of this is offered. Every scene but the first reads its way from the reply
 * chosen before it.
 */
#include "talk/regions/SirRobinConversationProcess.h"

namespace sirrobintalk {

// The same number that Lambert's talk sets when the avatar agrees to bring the head.
constexpr int QuestReceived = 106;
constexpr int ValorCleansed = 123;
constexpr int JournalWayIn = 713;

constexpr const char* Farewell = "Farewell.";
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* YourName = "What is thy name?";
constexpr const char* AboutDarevuz = "Tell me about Darevuz.";
constexpr const char* WhereEntrance = "Dost thou know where the secret entrance is?";
constexpr const char* TellMe = "I think thou dost know. Tell me where it is.";
constexpr const char* Thanks = "Thanks. Goodbye.";
constexpr const char* HowMelt = "How do I melt the ice?";
constexpr const char* WhatLike = "What is it like in Drakhollow?";

} // namespace sirrobintalk

SirRobinConversationProcess::SirRobinConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SirRobinConversationProcess");
    init({Npc});
}

// Adds a single reply and nothing more, so the calling step must still offer the choices. Flag 106
// picks the branch: set, it leads to 12 and from there to the secret in 20; clear, it leads to 13,
// from which only the denials in 18 and 19 follow.
void SirRobinConversationProcess::drakhollowQuestion()
{
    if (getFlag(sirrobintalk::QuestReceived))
        reply(12, "Didst thou go into Drakhollow with Sir Drake?");
    else
        reply(13, "What art thou doing here?");
}

bool SirRobinConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested before the greeting, so a cleansed shrine closes the whole web of questions.
        if (getFlag(sirrobintalk::ValorCleansed)) {
            says("Thou art a hero, Avatar.");
            says("I was not brave enough.");
            says("I was never brave enough.");
            says("I want another drink.");
            end();
            return true;
        }
        says("Can I help thee?");
        reply(4, sirrobintalk::Farewell);
        reply(5, "Dost thou live here?");
        reply(6, sirrobintalk::YourName);
        offerChoices();
        return true;
    // A passing remark with an entry of its own; no step leads here.
    case 2:
        saysUnstaged(Npc, "Good day, passer-by.", true);
        end();
        return true;
    case 4:
        says("Goodbye.");
        end();
        return true;
    case 5:
        says("I came from Darevuz and have not settled yet.");
        reply(4, sirrobintalk::Farewell);
        reply(7, sirrobintalk::AboutDarevuz);
        reply(6, sirrobintalk::YourName);
        offerChoices();
        return true;
    // Of the three answers only the stern one, 9, gets his name and leads on. The other two end up
    // in step 8, whose replies are a farewell or step 11, where he breaks off the talk.
    case 6:
        says("Why dost thou want to know my name?");
        reply(4, sirrobintalk::Farewell);
        reply(8, "Sorry, I was only being friendly.");
        reply(9, "Do not make problems. Answer.");
        reply(10, "Sorry. I am the Avatar.");
        offerChoices();
        return true;
    case 7:
        says("Darevuz is dangerous now, and Drakhollow worse.");
        reply(4, sirrobintalk::Goodbye);
        drakhollowQuestion();
        reply(16, "Where is Drakhollow?");
        offerChoices();
        return true;
    case 8:
        says("No trouble, please.");
        reply(4, sirrobintalk::Farewell);
        reply(11, "Relax, I am a friend.");
        offerChoices();
        return true;
    case 9:
        says("I am Sir Robin, a Darevuzn knight.");
        reply(4, sirrobintalk::Farewell);
        drakhollowQuestion();
        reply(14, "A knight?");
        offerChoices();
        return true;
    // Naming oneself the Avatar earns nothing: he answers exactly as to the apology in step 8.
    case 10:
        then(8);
        return true;
    case 11:
        says("Thou art not my friend. Go away.");
        end();
        return true;
    // Reached only with flag 106 set. Step 20 is one reply away, or two by way of 21; reply 22
    // leaves without the secret, and as no flag records that, the avatar can ask again in another
    // talk.
    case 12:
        says("I did not go into Drakhollow with Drake.");
        reply(22, "Forget it. Farewell.");
        reply(20, "Stop lying.");
        reply(21, "Lambert said thou didst.");
        offerChoices();
        return true;
    // Does not call drakhollowQuestion(), which would offer this same step again while 106 is
    // clear.
    case 13:
        says("I brought my family away from Darevuz.");
        reply(4, sirrobintalk::Goodbye);
        reply(18, sirrobintalk::WhereEntrance);
        reply(19, sirrobintalk::TellMe);
        offerChoices();
        return true;
    case 14:
        says("Yes, a knight from Darevuz.");
        reply(4, sirrobintalk::Farewell);
        drakhollowQuestion();
        reply(7, sirrobintalk::AboutDarevuz);
        offerChoices();
        return true;
    case 15:
        says("I am only more careful now.");
        reply(4, sirrobintalk::Farewell);
        drakhollowQuestion();
        reply(7, sirrobintalk::AboutDarevuz);
        offerChoices();
        return true;
    case 16:
        says("Drakhollow lies west of Millbrook, full of dragons. Its entrance was sealed.");
        reply(4, sirrobintalk::Farewell);
        drakhollowQuestion();
        reply(17, "Why was it sealed?");
        offerChoices();
        return true;
    // The mention of a secret entrance brings up replies 18 and 19, but both are denied; the truth
    // comes only by way of the changing question.
    case 17:
        says("To keep the dragons in. A few know a secret entrance.");
        reply(4, sirrobintalk::Farewell);
        drakhollowQuestion();
        reply(18, sirrobintalk::WhereEntrance);
        reply(19, sirrobintalk::TellMe);
        offerChoices();
        return true;
    case 18:
        says("I do not know. Why would I go there?");
        reply(4, sirrobintalk::Farewell);
        drakhollowQuestion();
        reply(19, sirrobintalk::TellMe);
        offerChoices();
        return true;
    // Leads back to Darevuz in step 7, so without the quest the avatar can go round through 7, 16,
    // 17 and 19 and learn nothing more.
    case 19:
        says("I do not know, and I will not go back.");
        reply(4, sirrobintalk::Farewell);
        drakhollowQuestion();
        reply(7, sirrobintalk::AboutDarevuz);
        offerChoices();
        return true;
    case 20:
        says("All right, all right.");
        avatarSays("I will not hurt thee if thou tellest me.");
        says("Take the trail northwest from Millbrook where it turns west.");
        says("Follow the valley to the north.");
        says("In the mountains lies a plateau of ice. It can be melted.");
        // Written before the replies are offered, so the directions are in the journal whichever
        // way the avatar leaves.
        journalOnce(sirrobintalk::JournalWayIn, "Sir Robin: the secret entrance to Drakhollow lies northwest of Millbrook, past a "
                                  "valley to the north, under a plateau of ice that can be melted.");
        reply(23, sirrobintalk::Thanks);
        reply(24, "Where exactly is the valley?");
        reply(25, sirrobintalk::HowMelt);
        offerChoices();
        return true;
    // Naming Lambert only delays the answer: the demand for the truth still leads to step 20.
    case 21:
        says("Lambert was wrong. I must go.");
        reply(22, "Sorry. Goodbye.");
        reply(20, "Stop lying.");
        offerChoices();
        return true;
    // A silent exit for the farewells that already close the matter, while 4 and 23 let him answer
    // first.
    case 22:
        end();
        return true;
    case 23:
        says("Thou art welcome.");
        end();
        return true;
    // From here to step 27 the secret is already told, so the replies stay within 23 to 27 and the
    // changing question is not offered again.
    case 24:
        says("I have told thee all. The valley is not marked.");
        reply(23, sirrobintalk::Thanks);
        reply(25, sirrobintalk::HowMelt);
        reply(26, sirrobintalk::WhatLike);
        offerChoices();
        return true;
    case 25:
        says("Use fire, or something.");
        reply(23, sirrobintalk::Thanks);
        reply(24, "Where exactly is the valley?");
        offerChoices();
        return true;
    // Offered only from steps 24 and 27, so his own part in the venture comes up after the avatar
    // has asked about the valley.
    case 26:
        says("I did not exactly go in. Drake went in; I stayed outside to guard his back.");
        reply(23, sirrobintalk::Thanks);
        reply(25, sirrobintalk::HowMelt);
        reply(27, "What about the other knights?");
        offerChoices();
        return true;
    case 27:
        says("The other knights were ambushed and killed. I escaped to report: a higher duty.");
        reply(23, sirrobintalk::Thanks);
        reply(25, sirrobintalk::HowMelt);
        reply(26, sirrobintalk::WhatLike);
        offerChoices();
        return true;
    default:
        return false;
    }
}

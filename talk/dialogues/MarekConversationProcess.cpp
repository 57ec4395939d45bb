/*
 * Runs the talk with a fisherman who can be questioned, provoked or, later, found reformed. States
 * 1 and 2 are two openings that both test flag 117 first and flag 743 second, so a past fight is
 * taken up again until honor is restored. Between them and the endings, the replies circle through
 * his racket, Umberto and the threat in 11, where the avatar either fights in 9 or backs down in
 * 13. Flags 384 and 385 remember what was said, so that 13 and 17 can offer fitting replies.
 */
#include "talk/dialogues/MarekConversationProcess.h"

namespace marektalk {

constexpr int HonorCleansed = 117;
// Set when the avatar gives his name in state 5, even though Marek answers with mockery. State 13
// reads it.
constexpr int KnowsAvatar = 384;
constexpr int SaidHonorDead = 385;
constexpr int FoughtAvatar = 743;
constexpr int BackedOut = 767;

constexpr const char* WhatRacket = "What is this racket?";
constexpr const char* Trouble = "What if I do cause trouble?";
constexpr const char* MustGo = "I have got to go. Farewell.";
constexpr const char* WhoUmberto = "Who is Umberto?";

} // namespace marektalk

MarekConversationProcess::MarekConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("MarekConversationProcess");
    init({Npc});
}

// Shared by states 13 and 15. It calls offerChoices() itself, so a caller that wants a further
// reply must add it before calling. Umberto is not among the subjects because he is first named in
// state 14.
void MarekConversationProcess::racketChoices()
{
    addReply(14, -1, marektalk::WhatRacket);
    addReply(11, -1, marektalk::Trouble);
    addReply(7, -1, marektalk::MustGo);
    offerChoices();
}

bool MarekConversationProcess::step(std::int32_t current)
{
    NPCRecord* marek = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // Honor is tested before the fight: with 117 and 743 both set he goes to 17 and talks, and
        // only with 117 clear does 743 send him to 9.
        if (getFlag(marektalk::HonorCleansed))
            then(17);
        else
            then(getFlag(marektalk::FoughtAvatar) ? 9 : 4);
        return true;
    // The short opening, spoken with unstaged lines and without replies. It keeps the same order
    // of tests as state 1, so an earlier fight resumes from here too.
    case 2:
        if (getFlag(marektalk::HonorCleansed)) {
            sayLineUnstaged(marek, "Hello, Avatar!");
            end();
        } else if (getFlag(marektalk::FoughtAvatar)) {
            then(9);
        } else {
            sayLineUnstaged(marek, "What dost thou want?");
            end();
        }
        return true;
    case 4:
        speak(marek, "I am busy.");
        addReply(12, -1, "What is thy name?");
        addReply(8, -1, "Thou dost not look busy.");
        addReply(6, -1, "Sorry, I shall be on my way.");
        offerChoices();
        return true;
    case 5:
        setFlag(marektalk::KnowsAvatar);
        speak(marek, "Sure, and I am the ruler.", 97);
        then(15);
        return true;
    case 6:
        speak(marek, "Good idea.", 255);
        end();
        return true;
    case 7:
        speak(marek, "Yeah, whatever.", 255);
        end();
        return true;
    case 8:
        speak(marek, "Well, I am busy.", 2);
        speak(marek, "Dost thou want to make an issue of it?", 0);
        then(11);
        return true;
    case 9:
        // Once set, this flag brings states 1 and 2 straight back here while 117 is clear, and
        // each pass takes another point of maximum mana. Backing down first and then fighting
        // twice gives +1, -1, -1, a net loss of 1.
        setFlag(marektalk::FoughtAvatar);
        speak(marek, "Let us go!");
        adjustMaxMana(avatar, -1);
        setEnemy(marek, avatar);
        end();
        return true;
    case 10:
        // Read in two places: 13 then offers the question about Umberto, and 17 lets the avatar
        // remind Marek of these words.
        setFlag(marektalk::SaidHonorDead);
        speak(marek, "Honor is dead. I look out for number one.");
        speak(marek, "I have everybody fooled, and I earn without working.");
        speak(marek, "So do not go making trouble for me.");
        addReply(16, -1, marektalk::WhoUmberto);
        addReply(11, -1, marektalk::Trouble);
        addReply(7, -1, marektalk::MustGo);
        offerChoices();
        return true;
    // The threat is reached from 8, 10, 13, 15 and 16 among others, so 13 cannot tell from the
    // state alone where to resume and works it out from the flags.
    case 11:
        speak(marek, "If thou wantest a fight, thou hast found thy man.", 2);
        addReply(13, -1, "I am not looking for a fight.");
        addReply(9, -1, "Alright, let us see what thou hast got.");
        offerChoices();
        return true;
    case 12:
        speak(marek, "Everyone in Ravuvor knows me, the best fisherman. Who art thou?", 9);
        addReply(15, -1, "I am just a traveller.");
        addReply(5, -1, "I am the Avatar.");
        offerChoices();
        return true;
    case 13:
        speak(marek, "Smart man. Now, where were we?");
        // Flag 767 makes the reward a single one. Without it the player could circle between 11
        // and 13 and gain a point each time.
        if (!getFlag(marektalk::BackedOut)) {
            adjustMaxMana(avatar, 1);
            setFlag(marektalk::BackedOut);
        }
        // Picks up the talk where it was broken off. If he named himself in 5, the racket replies
        // return, even when 385 is set as well. A traveller who went 12, 15, 11 has neither flag
        // and gets the opening replies again; one who also heard state 10 gets those about
        // Umberto.
        if (getFlag(marektalk::KnowsAvatar)) {
            racketChoices();
        } else if (!getFlag(marektalk::SaidHonorDead)) {
            addReply(12, -1, "What is thy name?");
            addReply(8, -1, "Thou dost not look busy.");
            addReply(6, -1, "Sorry, I shall be on my way.");
            offerChoices();
        } else {
            addReply(16, -1, marektalk::WhoUmberto);
            addReply(11, -1, marektalk::Trouble);
            addReply(7, -1, marektalk::MustGo);
            offerChoices();
        }
        return true;
    case 14:
        speak(marek, "I do not usually tell this.");
        speak(marek, "Everyone thinks my catches are the best.");
        speak(marek, "In truth I take most of Umberto's catch.");
        speak(marek, "Half the work, twice the fish.");
        addReply(22, -1, marektalk::WhoUmberto);
        addReply(10, -1, "That does not sound honorable.");
        addReply(7, -1, marektalk::MustGo);
        offerChoices();
        return true;
    case 15:
        speak(marek, "No name? Fine.");
        speak(marek, "All I care about is that no one troubles my racket.");
        racketChoices();
        return true;
    // Reached only once 385 is set, by state 10 or by the last branch of 13, so the remark about
    // honor is no longer offered. State 22 tells the same story straight after 14 and still offers
    // it.
    case 16:
        speak(marek, "Umberto is a pipsqueak down the beach.");
        speak(marek, "We had a contest once, and he won it by rising earlier.");
        speak(marek, "So I thump him and take half his catch every day.");
        addReply(11, -1, marektalk::Trouble);
        addReply(7, -1, marektalk::MustGo);
        offerChoices();
        return true;
    case 17:
        speak(marek, "Thou hast turned things around in Ravuvor.", 29);
        // Only the words in state 10 count here. An avatar who heard of the stolen catch in 14 but
        // never went on to 10 takes the other branch, where both questions lead to 21 and Marek
        // tells of the theft himself.
        if (getFlag(marektalk::SaidHonorDead)) {
            addReply(20, -1, "Dost thou still believe honor is dead?");
            addReply(19, -1, "Art thou still taking Umberto's fish?");
        } else {
            addReply(21, -1, "Dost thou think honor has been brought back?");
            addReply(21, -1, "Really? How so?");
        }
        addReply(18, -1, "Thanks. I have to be on my way.");
        offerChoices();
        return true;
    case 18:
        speak(marek, "Take care.", 255);
        end();
        return true;
    // This and 20 end the talk after one answer. Neither changes a flag, so the next visit offers
    // both questions again.
    case 19:
        speak(marek, "I no longer take Umberto's fish. I work hard, and early, and I do not like it.");
        speak(marek, "But I can look in the mirror.");
        speak(marek, "After the shrine I felt only shame.");
        speak(marek, "At least now I can stand up straight. Goodbye.");
        end();
        return true;
    case 20:
        speak(marek, "I know little of honor.");
        speak(marek, "But I no longer shirk or steal.");
        speak(marek, "The work is hard, but I can face the mirror.");
        speak(marek, "After the shrine I felt only shame.");
        speak(marek, "At least I am not ashamed now.");
        speak(marek, "Back to work. Goodbye.", 255);
        end();
        return true;
    case 21:
        speak(marek, "Things are better. Honor seems restored.");
        speak(marek, "I used to steal the other fisherman's catch.");
        speak(marek, "Working is no great honor, but it is better.");
        speak(marek, "It is hard work, but I can face the mirror.");
        speak(marek, "Back to work. Take care.", 255);
        end();
        return true;
    case 22:
        speak(marek, "Umberto is a pipsqueak.");
        speak(marek, "We had a contest once.");
        speak(marek, "Since then I take half his catch every day.");
        addReply(10, -1, "That does not sound honorable.");
        addReply(7, -1, marektalk::MustGo);
        offerChoices();
        return true;
    default:
        return false;
    }
}

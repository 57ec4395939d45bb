/*
 * Plays a three-way talk between the avatar, a captive and her guard, with the speaker of each
 * line chosen by NPC number. State 1 sorts the story by flags and by whether the guard is dead,
 * and only the openings 4 and 5 lead into a real exchange. From 4 the answers form a web of
 * questions that can be asked again, left through 11 or 14.
 */
#include "talk/dialogues/KatieConversationProcess.h"

#include "talk/dialogues/MontegoConversationProcess.h"

namespace katietalk {

constexpr int LetterQuestReceived = 148;
constexpr int CanTalkToKatie = 149;
constexpr int KatieWorking = 452;
constexpr int DodozeviGotLetter = 472;
constexpr int KatieBought = 514;
constexpr int MetKatieJournal = 597;

constexpr const char* Kidnapped = "These people kidnapped you?";
constexpr const char* WhyDodozevi = "Why are you looking for Dodozevi?";
constexpr const char* Truth = "How do I know you tell the truth?";
constexpr const char* CantGetInvolved = "Sorry, I can't get involved.";

} // namespace katietalk

KatieConversationProcess::KatieConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("KatieConversationProcess", {Npc, MontegoConversationProcess::Npc}, item, other, a, b)
{
}

bool KatieConversationProcess::step(std::int32_t current)
{
    constexpr int Montego = MontegoConversationProcess::Npc;
    switch (current) {
    case 1:
        // The latest stage of the story is tested first, since the flags of earlier stages may
        // still be set: with 514 and 472 both set she gives thanks for the letter, not for her
        // freedom.
        if (getFlag(katietalk::KatieWorking)) {
            says(Npc, "Thank you for all you did for me.");
            says(Npc, "I work for Herzog now, and things look good.");
            end();
        } else if (getFlag(katietalk::DodozeviGotLetter)) {
            says(Npc, "Thank you for delivering my letter. Dodozevi read it and will meet me soon.");
            says(Npc, "Thank you again, and goodbye.");
            end();
        } else if (isDead(Montego) || getFlag(katietalk::KatieBought)) {
            // A dead guard counts the same as a purchase, so neither case goes on to the states
            // where Montego speaks.
            says(Npc, "Thank you, thank you so much!");
            end();
        } else {
            // The flag records that the avatar has got past Montego, so later talks skip his
            // objection in 5.
            then(getFlag(katietalk::CanTalkToKatie) ? 4 : 5);
        }
        return true;
    case 4:
        says(Npc, "Pirates kidnapped me. I came looking for Dodozevi, not to be a slave.");
        says(Npc, "Please, help me.");
        offer({{10, katietalk::Kidnapped}, {9, katietalk::WhyDodozevi}, {8, katietalk::Truth}});
        return true;
    case 5:
        says(Npc, "Please, sir, you must...");
        says(Montego, "No talking to the merchandise unless you bid.");
        offer({{7, "By the virtues, she's a human being, not cattle!"}, {6, "I'll bid on her."}});
        return true;
    case 6:
        says(Montego, "As a bidder, you may talk to the girl.");
        // Set before moving on, so breaking off after this point does not cost the avatar the
        // right to speak: the next talk opens at 4.
        setFlag(katietalk::CanTalkToKatie);
        then(4);
        return true;
    case 7:
        says(Montego, "You are not bidding, then?");
        avatarSays("This trade is barbaric.");
        says(Montego, "These people sold themselves into service to pay their debts. Now shove off.");
        // No flag is set on this way out, so the next talk starts at 5 again and the avatar may
        // still bid.
        end();
        return true;
    case 8:
        says(Npc, "I had proof that I came for Dodozevi, but the pirates took it.");
        offer({{12, "Where did the pirates take your goods?"}, {9, katietalk::WhyDodozevi}, {11, katietalk::CantGetInvolved}});
        return true;
    case 9:
        says(Npc, "My late mother knew Dodozevi. She gave me a letter of introduction for a job.");
        says(Npc, "The pirates kidnapped me and took my belongings.");
        // State 9 can be entered more than once in one talk, from 4, 8, 10 and 12, hence an entry
        // guarded by its own flag.
        journalOnce(katietalk::MetKatieJournal,
                    "I met Katie, who is being sold into slavery. The pirates say she sold herself for her "
                    "debts; she says she was kidnapped on her way to Dodozevi with a letter of introduction.");
        // The only menu that offers 13, and so the only way to the promise in 14. An avatar who
        // asks about the pirates in 8 gets 12 instead, which leads back here.
        offer({{13, "Do you know where your belongings are?"}, {8, katietalk::Truth}, {11, katietalk::CantGetInvolved}});
        return true;
    case 10:
        says(Npc, "Yes! They robbed me, and I had no debts. I will be sold if I do not get away.");
        offer({{9, katietalk::WhyDodozevi}, {8, katietalk::Truth}, {11, katietalk::CantGetInvolved}});
        return true;
    case 11:
        says(Npc, "Please, I beg you!");
        says(Montego, "Don't believe a word the girl says.");
        end();
        return true;
    case 12:
        says(Npc, "They took my things to some building in town.");
        avatarSays("Which building?");
        says(Npc, "I don't remember.");
        offer({{9, katietalk::WhyDodozevi}, {8, katietalk::Truth}, {11, katietalk::CantGetInvolved}});
        return true;
    case 13:
        says(Npc, "My belongings are in a building in town, where they took me when I arrived.");
        avatarSays("Which one?");
        says(Npc, "I do not know.");
        says(Npc, "Will you help me?");
        offer({{14, "I will try to free you."}, {8, katietalk::Truth}, {11, katietalk::CantGetInvolved}});
        return true;
    case 14:
        says(Npc, "Thank you! Please hurry.");
        // Only this answer takes on the quest. Refusing through 11 leaves the flag as it was,
        // while flag 149 still lets the next talk open at 4.
        setFlag(katietalk::LetterQuestReceived);
        end();
        return true;
    default:
        return false;
    }
}

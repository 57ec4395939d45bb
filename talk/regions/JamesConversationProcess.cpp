/*
 * Mixes gossip with a shop in one switch of numbered entries, and entry 1 chooses between two
 * separate tracks by the trial flag. Before the trial the talk is a loop: topics and both merchant
 * pages lead back to a list of replies, and only the farewell, entry 18, closes it. After the
 * trial it is a short line from entry 4 to entry 16, which ends by itself.
 */
#include "talk/regions/JamesConversationProcess.h"

namespace jamestalk {

constexpr int TrialComplete = 195;
constexpr int GuildMark = 196;
constexpr int Evening = 1800;

constexpr const char* AskProvisions = "Provisions, please.";
constexpr const char* OftenTrials = "Do you often have trials?";

} // namespace jamestalk

JamesConversationProcess::JamesConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("JamesConversationProcess");
    init({Npc});
}

// Adds replies but does not offer them: the caller appends its own and must then call
// offerChoices().
void JamesConversationProcess::jamesReply(const char* text)
{
    says(text);
    reply(18, "I must go. Goodbye.");
    // Tests the same list that entry 13 opens, so the sale is offered only when the avatar carries
    // something for that page.
    if (hasGoodsForMerchant(Buys))
        reply(13, "I would like to sell.");
}

bool JamesConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(getFlag(jamestalk::TrialComplete) ? 4 : 5);
        return true;
    case 100:
        sayLineUnstaged(getParticipant(0), "Hail, friend!");
        end();
        return true;
    case 5:
        says("I am James. Hast thou heard of the big trial?");
        // Written out instead of using jamesReply() because here the question about the trial
        // comes between the farewell and the sale.
        reply(18, "I must go. Goodbye.");
        reply(7, "What dost thou know of it?");
        if (hasGoodsForMerchant(Buys))
            reply(13, "I would like to sell.");
        reply(6, "Only provisions.");
        offerChoices();
        return true;
    case 6:
        // The mark only adds a line; with or without it the talk goes on to entry 12 and the same
        // Provisions page.
        if (getFlag(jamestalk::GuildMark))
            says("I see the guildsman's mark. My finest provisions for thee!");
        then(12);
        return true;
    case 12:
        openMerchantBuyPage(JamesConversationProcess::Provisions);
        then(19);
        return true;
    case 13:
        openMerchantSellPage(Buys);
        then(19);
        return true;
    case 19:
        jamesReply("What else can I do for thee?");
        reply(6, "Provisions, and then the trial.");
        offerChoices();
        return true;
    case 7:
        says("The murder trial!");
        // Speaker 0 is the avatar's side of the talk. The class's own says() hides the base one
        // and takes no speaker, so the base name must be spelled out.
        ScriptedDialogue::says(0, "Murder?");
        jamesReply("A pirate woman is said to have slaughtered children in the capital. She will burn.");
        reply(6, jamestalk::AskProvisions);
        reply(8, jamestalk::OftenTrials);
        reply(9, "Will she be dealt with fairly?");
        offerChoices();
        return true;
    case 8:
        says("Trials are common in the city of justice.");
        jamesReply("This is the biggest in years.");
        reply(6, jamestalk::AskProvisions);
        reply(10, "So many trials?");
        offerChoices();
        return true;
    case 9:
        then(10);
        return true;
    case 10:
        says("People sue over anything.");
        jamesReply("I myself am being sued.");
        reply(6, jamestalk::AskProvisions);
        reply(8, jamestalk::OftenTrials);
        reply(11, "By whom?");
        offerChoices();
        return true;
    case 11:
        says("A man blames a torch from my shop for his burnt house.");
        says("Absurd!");
        says("I will sue him back.");
        ScriptedDialogue::says(0, "For what?");
        jamesReply("For hurting my business.");
        reply(6, jamestalk::AskProvisions);
        reply(8, jamestalk::OftenTrials);
        offerChoices();
        return true;
    case 4:
        says("Dost thou need provisions?");
        reply(14, "Yes.");
        reply(15, "No.");
        offerChoices();
        return true;
    case 14:
        openMerchantBuyPage(JamesConversationProcess::Provisions);
        then(16);
        return true;
    case 15:
        then(16);
        return true;
    case 16:
        says("I am gratified that the trial was fair.");
        // Strictly later than Evening: at 1800 the line is left out, at 1801 it is spoken.
        if (getTimeOfDay() > jamestalk::Evening)
            says("The moons seem to follow new courses.");
        end();
        return true;
    case 18:
        end();
        return true;
    default:
        return false;
    }
}

/*
 * Runs the merchant's talk as numbered steps, with each menu given to offer as pairs of target
 * step and text. Step 1 chooses the tone from flags: the grudge at 4, a Guild member's welcome at
 * 5 or 27, a stranger's at 30. Members and strangers then go round two parallel shop loops over
 * the same stock, and only the member's loop leads to talk about the Guild.
 */
#include "talk/dialogues/WarrickConversationProcess.h"

namespace {

constexpr int WyvernFreed = 59;
constexpr int GuildAccepted = 338;
constexpr int WarrickFirstConvo = 470;
constexpr int Stock = 176;

constexpr const char* NoThanks = "No thanks, I need nothing now.";
constexpr const char* ShowMe = "Let me see what you have.";
constexpr const char* MustLeave = "Thank you, but I must leave.";
constexpr const char* HadIKnown = "Had I known what Zuriv was doing, I would have stopped her.";
constexpr const char* Essential = "Zuriv thought it essential to my success.";
constexpr const char* WalkAway = "Let me walk away before a fight begins.";
constexpr const char* SacredMission = "This worries me. I have a sacred mission.";

} // namespace

WarrickConversationProcess::WarrickConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("WarrickConversationProcess", {Npc}, item, other, a, b)
{
}

bool WarrickConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested first, so a Guild member gets the grudge too. No reply from 4 leads to the shop.
        if (getFlag(WyvernFreed))
            then(4);
        else if (getFlag(GuildAccepted))
            then(getFlag(WarrickFirstConvo) ? 27 : 5);
        else
            then(30);
        return true;
    // One greeting without a menu, whatever the flags say.
    case 2:
        saysUnstaged(Npc, "Welcome, traveller!", true);
        end();
        return true;
    case 4:
        says(Npc, "I hope you are pleased with yourself.");
        offer({{20, "Do I sense discontent?"}, {12, "Very. Farewell."}});
        return true;
    case 5:
        // Makes this welcome a single event: the next talk goes to 27, whose shorter menu leaves
        // the Guild questions to step 25.
        setFlag(WarrickFirstConvo);
        says(Npc, "Welcome, brother of the Guild! Have you come to buy?");
        offer({{25, NoThanks}, {24, ShowMe}, {7, HadIKnown}, {6, Essential}});
        return true;
    case 6:
        says(Npc, "The Guild opens every door: the finest taverns, the most beautiful ladies.");
        offer({{11, "Do you have a good tavern here?"},
               {10, "I came to help Lord Harrowmere restore order and virtue."}, {9, MustLeave}});
        return true;
    case 7:
        says(Npc, "Why? Are you a fool?");
        offer({{16, "I dislike these tattoos."}, {12, WalkAway}});
        return true;
    case 8:
        says(Npc, "Members have access to the finest of everything.");
        offer({{17, "How are these goods acquired?"}, {9, MustLeave}});
        return true;
    case 10:
        says(Npc, "Why work so hard? Enjoy life.");
        says(Npc, "You are naive about the ways of the world.");
        offer({{13, "A feeble justification for illegal activity."},
               {12, "Perhaps you understand what I do not. Farewell."}});
        return true;
    case 11:
        says(Npc, "Aneassa runs the tavern. Tell her I sent you.");
        end();
        return true;
    // Two objections, one from 10 and one from 7, that meet in the same retort. Neither step
    // speaks.
    case 13:
    case 16:
        then(14);
        return true;
    case 14:
        says(Npc, "You insult the Guild.");
        offer({{22, "Take it as you will. I want nothing to do with you."},
               {21, "I mean no insult. I do what is right."}});
        return true;
    case 17:
        says(Npc, "Consider the ends, not the means. Ask no questions.");
        offer({{21, SacredMission}, {12, "Good advice. Farewell."}});
        return true;
    case 20:
        says(Npc, "The Wyvernwine trade was shut down through your meddling.");
        says(Npc, "Dodozevi misjudged you.");
        end();
        return true;
    case 21:
        says(Npc, "As you wish. You will need the Guild soon enough.");
        end();
        return true;
    case 22:
        says(Npc, "You will regret spurning the Guild.");
        end();
        return true;
    // The member's round is 24, 23, 26 and back to 24 for as long as the player asks to see the
    // goods.
    case 23:
        openMerchantBuyPage(Stock);
        then(26);
        return true;
    // The line is shared but the way on is not: 24 goes to 23 and 31 to 28. Sent to 23, a stranger
    // would come to menu 26 and from there to the Guild questions.
    case 24:
    case 31:
        says(Npc, "I have a varied selection.");
        then(current == 24 ? 23 : 28);
        return true;
    // Declining does not end a member's talk. It brings back questions 7 and 6, which menus 26 and
    // 27 leave out.
    case 25:
        says(Npc, "What else can I do for a new member of the Guild?");
        offer({{24, ShowMe}, {7, HadIKnown}, {6, Essential}, {9, MustLeave}});
        return true;
    case 26:
        says(Npc, "Is there anything else?");
        offer({{25, NoThanks}, {24, ShowMe}, {9, MustLeave}});
        return true;
    // 27 greets a returning member and 30 someone outside the Guild. Only the targets differ, 25
    // and 24 against 32 and 31, and they keep the two loops apart.
    case 27:
    case 30:
        says(Npc, "Greetings! Have you come to buy?");
        if (current == 27)
            offer({{25, NoThanks}, {24, ShowMe}, {9, MustLeave}});
        else
            offer({{32, NoThanks}, {31, ShowMe}, {9, MustLeave}});
        return true;
    // The stranger's twin of 23: the same list, but it comes back to 29 and not to 26.
    case 28:
        openMerchantBuyPage(Stock);
        then(29);
        return true;
    case 29:
        says(Npc, "Is there anything else?");
        offer({{32, NoThanks}, {31, ShowMe}, {9, MustLeave}});
        return true;
    // The stranger's counterpart of 25. The refusal is left out of this menu because it leads here
    // and would only repeat the question.
    case 32:
        says(Npc, "Is there anything else?");
        offer({{31, ShowMe}, {9, MustLeave}});
        return true;
    // Replies 9 and 12 are farewells without a case above, so step returns false for them.
    default:
        return false;
    }
}

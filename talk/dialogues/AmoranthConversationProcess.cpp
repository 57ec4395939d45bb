/*
 * Drives a priest's talk in two separate sets of steps, one for the time before the compassion
 * shrine is cleansed and one for after. Case 1 chooses the set, and the choice ids lead from case
 * to case within it. The lore about the abbey, its ruins and the candle is spoken by lambdas that
 * both sets call, so the same flags and journal entries result either way. Those flags carry over:
 * what was heard before the cleansing shortens the talk after it.
 */
#include "talk/dialogues/AmoranthConversationProcess.h"

namespace amoranthtalk {

// The three SpokeAbout flags record lore already told, in either set of steps. FirstConvo is set
// only in steps 4 and 14, so it means the first talk after the cleansing, not the first meeting.
constexpr int CompassionCleansed = 2;
constexpr int SpokeAboutAbbey = 395;
constexpr int SpokeAboutCandle = 396;
constexpr int FirstConvo = 397;
constexpr int SpokeAboutNew = 398;
constexpr int AbbeyGuard = 556;
constexpr int RuinsGuard = 557;

// Only the farewell has a named id; the other steps appear as bare numbers, so a renumbered case
// must be changed in every addChoice() and then() that leads to it.
constexpr std::int32_t Goodbye = 7;
constexpr const char* AskWhatDo = "What do you do here?";
constexpr const char* AskNew = "I've not seen this place. Is it new?";
constexpr const char* AskAbbey = "Mercy Abbey was destroyed?";
constexpr const char* AskPoor = "You send the poor and sick out of the city?";
constexpr const char* AskCandle = "What is the Candle of Love?";
constexpr const char* AskRuins = "Where are the ruins of Mercy Abbey?";
constexpr const char* SayGoodbye = "Goodbye, brother.";

} // namespace amoranthtalk

AmoranthConversationProcess::AmoranthConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AmoranthConversationProcess");
    // Puts Amoranth at index 0, which step() relies on in getParticipant(0).
    init({Npc});
}

// Before the cleansing the talk uses steps 6 and 8 to 13, afterwards 4, 5 and 14 to 19. Steps 9,
// 10 and 11 have their later twins in 15, 16 and 17, with different follow-up menus.
bool AmoranthConversationProcess::step(std::int32_t current)
{
    NPCRecord* amoranth = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Has to be the last call of a menu step, since it shows the choices gathered so far.
    auto goodbye = [this] {
        addChoice(amoranthtalk::Goodbye, nullptr, amoranthtalk::SayGoodbye);
        offerChoices();
    };
    // Sets its flag first and adds no choices, so steps 9 and 15 can each attach the menu of their
    // own branch.
    auto abbey = [this, amoranth] {
        setFlag(amoranthtalk::SpokeAboutAbbey);
        sayVoiced(amoranth, "After the columns appeared, the three great shrines of Truth, Love and Courage were "
                            "destroyed.");
        sayVoiced(amoranth, "The Candle of Love was lost with the abbey.");
        addJournalEntryOnce(amoranthtalk::AbbeyGuard,
                            makeUiLine("Mercy Abbey was destroyed after the columns appeared, and the Candle of Love "
                                       "was lost with it."),
                            false);
    };
    // Unlike the other two lore lambdas it sets no talk flag: hearing about the ruins does not
    // influence which opening case 1 picks.
    auto ruins = [this, amoranth] {
        sayVoiced(amoranth, "The ruins lie in the Greyspine mountains, east of Thornwick. Beware, it is dangerous.");
        addJournalEntryOnce(amoranthtalk::RuinsGuard,
                            makeUiLine("The ruins of Mercy Abbey lie in the Greyspine mountains east of Thornwick."),
                            false);
    };
    auto candle = [this, amoranth] {
        setFlag(amoranthtalk::SpokeAboutCandle);
        sayVoiced(amoranth, "The Candle is the embodiment of love.");
        sayVoiced(amoranth, "It was the cathedral's most important artifact.");
    };
    switch (current) {
    // The order of tests matters. The candle counts only after the cleansing, and carrying it
    // overrides all talk flags. Step 4 needs both the candle and the abbey told; with only one of
    // them known the talk goes to the menu in step 14.
    case 1:
        if (!getFlag(amoranthtalk::CompassionCleansed))
            then(6);
        else if (hasItem(avatar, Candle, 0))
            then(5);
        else if (getFlag(amoranthtalk::SpokeAboutCandle) && getFlag(amoranthtalk::SpokeAboutAbbey))
            then(4);
        else
            then(14);
        return true;
    case 6:
        sayVoiced(amoranth, "Welcome to the Cathedral of Love. I am Brother Amoranth.");
        addChoice(12, nullptr, amoranthtalk::AskWhatDo);
        addChoice(13, nullptr, amoranthtalk::AskNew);
        goodbye();
        return true;
    case 12:
    // One answer for both branches. Step 12 leads to 13, the earlier account of the cathedral;
    // step 18 leads to 19, the later one, and drops the question once SpokeAboutNew is set,
    // leaving only the farewell.
    case 18:
        sayVoiced(amoranth, "I oversee the daily work of the cathedral.");
        if (current == 12)
            addChoice(13, nullptr, amoranthtalk::AskNew);
        else if (!getFlag(amoranthtalk::SpokeAboutNew))
            addChoice(19, nullptr, amoranthtalk::AskNew);
        goodbye();
        return true;
    case 13:
        sayVoiced(amoranth, "The cathedral was founded after Mercy Abbey was destroyed.");
        sayVoiced(amoranth, "The city prospers now.");
        sayVoiced(amoranth, "The abbey sheltered the poor and the sick.");
        sayVoiced(amoranth, "That wronged the community.");
        // Remembered beyond this branch: after the cleansing, step 14 uses it to offer the abbey
        // and candle topics at once instead of the question about the new cathedral.
        setFlag(amoranthtalk::SpokeAboutNew);
        addChoice(9, nullptr, amoranthtalk::AskAbbey);
        addChoice(8, nullptr, amoranthtalk::AskPoor);
        goodbye();
        return true;
    case 8:
        sayVoiced(amoranth, "The mayor's policy is sound.");
        sayVoiced(amoranth, "The sick are sent to Millbrook with supplies.");
        sayVoiced(amoranth, "They are better off there.");
        // The way back to the abbey: steps 10 and 11 offer this topic, and from here the player
        // can reach step 9 again.
        addChoice(9, nullptr, amoranthtalk::AskAbbey);
        goodbye();
        return true;
    case 9:
        abbey();
        addChoice(11, nullptr, amoranthtalk::AskCandle);
        addChoice(10, nullptr, amoranthtalk::AskRuins);
        goodbye();
        return true;
    case 10:
        ruins();
        addChoice(11, nullptr, amoranthtalk::AskCandle);
        addChoice(8, nullptr, amoranthtalk::AskPoor);
        goodbye();
        return true;
    case 11:
        candle();
        addChoice(8, nullptr, amoranthtalk::AskPoor);
        addChoice(10, nullptr, amoranthtalk::AskRuins);
        goodbye();
        return true;
    // Sets no flag, so this blessing repeats for as long as case 1 finds the candle on the avatar.
    case 5:
        sayVoiced(amoranth, "Bless you, Avatar, for finding the Candle!");
        sayVoiced(amoranth, "The land is improving.");
        sayVoiced(amoranth, "Keep the Candle for your quest.");
        end();
        return true;
    case 4:
        // Someone who heard both stories before the cleansing arrives here without passing step
        // 14. FirstConvo is then still unset, so the thanks are spoken once and the brush-off only
        // from the next talk on.
        if (getFlag(amoranthtalk::FirstConvo)) {
            sayVoiced(amoranth, "I am busy, Avatar.");
        } else {
            setFlag(amoranthtalk::FirstConvo);
            sayVoiced(amoranth, "Thank you, Avatar, for revealing true compassion to us.");
            sayVoiced(amoranth, "We were blind.");
            sayVoiced(amoranth, "The whole city was.");
        }
        end();
        return true;
    case 14:
        if (!getFlag(amoranthtalk::FirstConvo)) {
            sayVoiced(amoranth, "Avatar! Welcome.");
            sayVoiced(amoranth, "Thank you for what you have done for this city.");
            sayVoiced(amoranth, "We were blind to true compassion.");
        } else {
            sayVoiced(amoranth, "I am glad to see you again, Avatar.");
        }
        sayVoiced(amoranth, "What can I do for you?");
        // Set after the greeting has tested it; setting it earlier would give a newcomer the "see
        // you again" line.
        setFlag(amoranthtalk::FirstConvo);
        addChoice(18, nullptr, amoranthtalk::AskWhatDo);
        // Candle and abbey come up only after the cathedral's founding has been explained. For
        // example, with New and Candle told but not Abbey, the menu holds 18, 15 and the farewell.
        // Case 1 sends the talk here only while Candle or Abbey is untold, so at least one lore
        // topic remains.
        if (!getFlag(amoranthtalk::SpokeAboutCandle) && getFlag(amoranthtalk::SpokeAboutNew))
            addChoice(17, nullptr, amoranthtalk::AskCandle);
        if (!getFlag(amoranthtalk::SpokeAboutAbbey) && getFlag(amoranthtalk::SpokeAboutNew))
            addChoice(15, nullptr, amoranthtalk::AskAbbey);
        if (!getFlag(amoranthtalk::SpokeAboutNew))
            addChoice(19, nullptr, amoranthtalk::AskNew);
        goodbye();
        return true;
    case 19:
        sayVoiced(amoranth, "The cathedral was founded after Mercy Abbey was destroyed.");
        sayVoiced(amoranth, "It has served the city since.");
        // Opens the abbey topic directly below, and in later talks makes step 14 offer the untold
        // lore itself.
        setFlag(amoranthtalk::SpokeAboutNew);
        addChoice(15, nullptr, amoranthtalk::AskAbbey);
        goodbye();
        return true;
    case 15:
        abbey();
        addChoice(17, nullptr, amoranthtalk::AskCandle);
        addChoice(16, nullptr, amoranthtalk::AskRuins);
        goodbye();
        return true;
    case 16:
        ruins();
        // Steps 16 and 17 point at each other, so ruins and candle can be heard in either order
        // after the abbey.
        addChoice(17, nullptr, amoranthtalk::AskCandle);
        goodbye();
        return true;
    case 17:
        candle();
        addChoice(16, nullptr, amoranthtalk::AskRuins);
        goodbye();
        return true;
    // The farewell id 7 has no case, so it falls through to this result like any unknown number.
    default:
        return false;
    }
}

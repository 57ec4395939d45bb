/*
 * Runs a shop talk around one menu, built by standardSet and shown at the greeting and again after
 * the selling page. Selling goes from 4 to 7 and back to the menu; cutting goes from 6 to 8, which
 * triggers the merchant and ends the talk. Steps 100 and 101 are separate openings that no other
 * step leads to: a call in passing, and the directions about the lighthouses.
 */
#include "talk/dialogues/CameronConversationProcess.h"

namespace {

constexpr int GaveRuby = 362;
constexpr int GaveSapphire = 363;
constexpr int GaveEmerald = 364;
constexpr int LighthouseJournal = 558;

} // namespace

CameronConversationProcess::CameronConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("CameronConversationProcess");
    init({Npc});
}

bool CameronConversationProcess::step(std::int32_t current)
{
    NPCRecord* cameron = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // The tests run at each call, so the menu at step 7 reflects what is still carried after the
    // selling page of step 4. The farewell has no condition, so the menu is never empty.
    auto standardSet = [this, avatar] {
        if (hasItem(avatar, Ruby, 0) || hasItem(avatar, Emerald, 0) || hasItem(avatar, Sapphire, 0))
            addChoice(6, nullptr, "I would like some stones cut.");
        if (hasGoodsForMerchant(Gems))
            addChoice(4, nullptr, "I have gems you may want.");
        addChoice(5, nullptr, "Nothing today. Farewell.");
        offerChoices();
    };
    switch (current) {
    case 1:
        sayVoiced(cameron, "Welcome, traveller.");
        sayVoiced(cameron, "I am Cameron. I buy and sell gems and jewellery.");
        sayVoiced(cameron, "I can cut gems, too.");
        standardSet();
        return true;
    case 4:
        openMerchantSellPage(Gems);
        then(7);
        return true;
    case 7:
        sayVoiced(cameron, "Is there anything else?");
        standardSet();
        return true;
    case 5:
        sayVoiced(cameron, "Farewell.");
        end();
        return true;
    case 6: {
        sayVoiced(cameron, "These are the magic gems for the ruler's new lighthouses! They were lost on their way to me.");
        sayVoiced(cameron, "I will polish them for you.");
        // One gem a talk; with none left by now nothing is taken and the cutting still follows.
        const std::pair<int, int> gems[] = {{Ruby, GaveRuby}, {Sapphire, GaveSapphire}, {Emerald, GaveEmerald}};
        // The order of the list decides which gem goes first. With a sapphire and an emerald
        // carried, the ruby is skipped, the sapphire is taken and 363 set, and the break leaves
        // the emerald for another talk.
        for (const auto& [gem, flag] : gems) {
            if (hasItem(avatar, gem, 0)) {
                takeItem(avatar, gem, 0);
                setFlag(flag);
                break;
            }
        }
        then(8);
        return true;
    }
    case 8:
        triggerItem(cameron, 1);
        end();
        return true;
    case 100:
        sayLineUnstaged(cameron, "Welcome to my shop!");
        end();
        return true;
    case 101:
        sayVoiced(cameron, "The gems must be placed in the lighthouses.");
        sayVoiced(cameron, "The keeper of the lighthouse near the capital knows which goes where.");
        sayVoiced(avatar, "Thank you, Cameron.");
        sayVoiced(cameron, "Farewell.");
        // The guard 558 is the same whichever gem was cut, so a later gem adds no second entry.
        addJournalEntryOnce(LighthouseJournal,
                            makeUiLine("Cameron cut a lighthouse gem. The keeper of the lighthouse near the capital "
                                       "knows where each gem goes."),
                            false);
        end();
        return true;
    default:
        return false;
    }
}

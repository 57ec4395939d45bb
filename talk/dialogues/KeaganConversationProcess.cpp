/*
 * Runs a map seller whose stock follows the avatar's progress. State 1 reads the quest flags and
 * picks one of the greeting states 7 to 10, or closing lines once the sea chart and cave map flags
 * are both set. Each sale takes two steps, a state that quotes the price and checks the purse and
 * a later one that calls sell. Beside the trade runs a second topic, the way to New Dizirura,
 * which appears in the menus while asksTheWay holds.
 */
#include "talk/dialogues/KeaganConversationProcess.h"

namespace keagantalk {

constexpr int BeenToRavuvor = 150;
constexpr int HasCaveMap = 155;
constexpr int BoughtTreasureMap = 156;
constexpr int KnowsAvatar = 157;
constexpr int BoughtSecondMap = 158;
constexpr int WhirlpoolsGone = 164;
constexpr int NeedSeaChart = 199;
constexpr int HasSeaChart = 312;
constexpr int SeekingNewDizirura = 386;
constexpr int SeekingPassword = 387;
constexpr int TalkedAboutRavuvor = 471;
constexpr int LighthouseJournal = 598;
constexpr int NewDiziruraJournal = 599;
constexpr int PasswordJournal = 600;
constexpr int DirectionsJournal = 601;

constexpr int TreasureMap = 5599;
constexpr int SecondTreasureMap = 5600;
constexpr int SeaChart = 5507;
constexpr int CaveMap = 5601;

constexpr const char* FindNewDizirura = "Could you tell me how to find New Dizirura?";
constexpr const char* WrongShop = "Sorry, wrong shop.";
constexpr const char* AdventurersMap = "Tell me about this map for adventurers.";
constexpr const char* NoThankYou = "No, thank you.";
constexpr const char* MustLeave = "I must leave now.";
constexpr const char* WhereLighthouse = "Sorry, where is the lighthouse?";
constexpr const char* Extraordinary = "What's extraordinary about the tunnel?";
constexpr const char* SeaCharts = "Do you have any sea charts of Esterwold?";
constexpr const char* AnotherMap = "You have another treasure map?";
constexpr const char* MoreMaps = "Any more maps that may be of use?";
constexpr const char* NotEnough = "I don't have enough money.";

} // namespace keagantalk

KeaganConversationProcess::KeaganConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("KeaganConversationProcess", {Npc}, item, other, a, b)
{
}

bool KeaganConversationProcess::asksTheWay()
{
    // Flag 387 is set in state 24, where he tells of the password; from then on the question no
    // longer shows in the greetings.
    return getFlag(keagantalk::SeekingNewDizirura) && !getFlag(keagantalk::SeekingPassword);
}

void KeaganConversationProcess::greet(const char* question)
{
    says(Npc, getFlag(keagantalk::KnowsAvatar) ? "Greetings, Avatar." : "Greetings, friend.");
    says(Npc, question);
}

void KeaganConversationProcess::directions()
{
    says(Npc, "New Dizirura lies east of here, and a little south.");
    says(Npc, "It has no docks, so sailing there is out, and so is swimming.");
    says(Npc, "The only way is the tunnel between Rozezidad'o Rid and New Dizirura.");
    says(Npc, "The tunnel is by the lighthouse, and it is no ordinary tunnel.");
    // Each entry has its own guard flag, so asking the way again from another menu repeats the
    // spoken lines but not the journal.
    journalOnce(keagantalk::NewDiziruraJournal,
                "New Dizirura lies to the southeast. The only way there is a tunnel in Rozezidad'o Rid.");
    journalOnce(keagantalk::DirectionsJournal, "Keagan gave me directions to the tunnel to New Dizirura, near the lighthouse.");
}

// Pay the price to Keagan and take the item.
void KeaganConversationProcess::sell(int price, int type)
{
    addGesture(avatarRecord(), AvatarGesture, 0);
    addGesture(getParticipant(0), SellerGesture, 0);
    // The purse is not checked here: the state that offers the purchase must already have compared
    // avatarGold with the same price.
    takeGold(price);
    // The gold passes to Keagan, so the amount taken and the amount given must stay the same.
    giveItemQuantity(getParticipant(0), GoldType, price);
    giveItem(avatarRecord(), type, 0, 1);
}

bool KeaganConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Once the sea chart is needed, the treasure maps drop out of the opening: 9 and 10 are
        // chosen only while flag 199 is unset. After that the sea chart comes first, then the cave
        // map. With 199 and 312 set and 155 unset, for example, the talk opens at 7.
        if (!getFlag(keagantalk::NeedSeaChart))
            then(getFlag(keagantalk::BoughtTreasureMap) ? 9 : 10);
        else if (!getFlag(keagantalk::HasSeaChart))
            then(8);
        else if (!getFlag(keagantalk::HasCaveMap))
            then(7);
        else if (getFlag(keagantalk::WhirlpoolsGone)) {
            // Tested last, so the end of the whirlpools changes only his closing words and does
            // not stop him selling a chart still on offer.
            says(Npc, "My job is easier since the whirlpools went away.");
            end();
        } else {
            says(Npc, "I have nothing else of use to you.");
            says(Npc, "Good luck.");
            end();
        }
        return true;
    case 4:
        says(Npc, "Very well. Have a good day.");
        then(6);
        return true;
    case 5:
        says(Npc, "Outstanding.");
        then(18);
        return true;
    case 6:
        // The warning is kept from an avatar who has been to Ravuvor, and the flag set below keeps
        // it from being repeated. Both polite ways out, 4 and 13, pass through here, so it follows
        // the goodbye.
        if (!getFlag(keagantalk::BeenToRavuvor) && !getFlag(keagantalk::TalkedAboutRavuvor)) {
            setFlag(keagantalk::TalkedAboutRavuvor);
            says(Npc, "A word of warning: my friend Gerald went to Ravuvor, the city of honour.");
            says(Npc, "He found its people anything but honourable.");
        }
        end();
        return true;
    case 7:
        greet("What can I do for you?");
        // The question is added ahead of the standing answers, and its state differs by menu: 27
        // here, 26 in state 8, 29 in 9 and 28 in 10 and 18, so that the directions can lead back
        // to what was on sale.
        if (asksTheWay())
            option(27, keagantalk::FindNewDizirura);
        offer({{22, keagantalk::MoreMaps}, {14, keagantalk::WrongShop}});
        return true;
    case 8:
        greet("What may I do for you?");
        if (asksTheWay())
            option(26, keagantalk::FindNewDizirura);
        offer({{21, keagantalk::SeaCharts}, {17, "Any news of the troubles?"}, {14, keagantalk::WrongShop}});
        return true;
    case 9:
        // The second map is kept for an avatar he recognises: with flag 157 unset the talk ends
        // here without a word.
        if (!getFlag(keagantalk::KnowsAvatar)) {
            end();
            return true;
        }
        says(Npc, "I did not know my customer was the Avatar! Was the treasure map a success?");
        says(Npc, "I have another.");
        if (asksTheWay())
            option(29, keagantalk::FindNewDizirura);
        offer({{15, keagantalk::AnotherMap}, {14, keagantalk::WrongShop}});
        return true;
    case 10:
        says(Npc, "Have you come to buy a map? I have one for adventurers.");
        if (asksTheWay())
            option(28, keagantalk::FindNewDizirura);
        offer({{12, "What about the troubles plaguing this area?"}, {11, keagantalk::AdventurersMap}, {4, keagantalk::NoThankYou}});
        return true;
    case 11:
        says(Npc, "It is a treasure map. Perhaps a fake.");
        says(Npc, "I cannot vouch for it, so I ask only 50 gold.");
        says(Npc, "Are you interested?");
        // Exactly 50 gold is enough. With less, the purchase is not offered and the talk goes
        // through 4 to 6. The 50 also stands in the spoken line and in state 18, which does not
        // check again, so the three must change together.
        if (avatarGold() < 50) {
            avatarSays(keagantalk::NotEnough);
            then(4);
            return true;
        }
        offer({{5, "Sure, I'll buy the treasure map."}, {4, keagantalk::NoThankYou}});
        return true;
    case 12:
        says(Npc, "I know of shipwrecks by the whirlpools, but I am only a cartographer.");
        offer({{11, keagantalk::AdventurersMap}, {13, keagantalk::MustLeave}});
        return true;
    case 13:
        says(Npc, "Alright. Farewell.");
        then(6);
        return true;
    case 15:
        says(Npc, "I have had several treasure maps lately. This one is 150 gold.");
        if (avatarGold() < 150) {
            avatarSays(keagantalk::NotEnough);
            then(4);
            return true;
        }
        offer({{16, "Sure, I'll buy another treasure map."}, {4, keagantalk::NoThankYou}});
        return true;
    case 16:
        says(Npc, "Very good.");
        then(19);
        return true;
    case 17:
        says(Npc, "I hear little news over my maps.");
        offer({{21, keagantalk::SeaCharts}, {14, keagantalk::WrongShop}});
        return true;
    case 18:
        sell(50, keagantalk::TreasureMap);
        says(Npc, "Thank you.");
        // Moves the next opening from 10 to 9 for as long as no sea chart is needed.
        setFlag(keagantalk::BoughtTreasureMap);
        if (asksTheWay())
            option(28, keagantalk::FindNewDizirura);
        offer({{12, "What about the troubles plaguing this area?"}, {13, keagantalk::MustLeave}});
        return true;
    case 19:
        sell(150, keagantalk::SecondTreasureMap);
        says(Npc, "Thank you, Avatar.");
        setFlag(keagantalk::BoughtSecondMap);
        end();
        return true;
    case 20:
        sell(250, keagantalk::SeaChart);
        // Without this flag state 1 would open at 8 again and offer the chart a second time; with
        // it the cave map in 7 comes next.
        setFlag(keagantalk::HasSeaChart);
        end();
        return true;
    case 21:
        says(Npc, "I have just the thing, for 250 gold.");
        // Too little gold ends the talk on the spot, without the detour through 4 and 6, so the
        // Ravuvor warning is not heard on this way out.
        if (avatarGold() < 250) {
            avatarSays("I don't have that much.");
            says(Npc, "I will sell it to you when you have.");
            end();
            return true;
        }
        offer({{20, "Yes, I will take it."}, {4, "No thanks, I'll pass."}});
        return true;
    case 22:
        says(Npc, "A map to an old pirates' hideout came in. I doubt anything is left there.");
        says(Npc, "350 gold.");
        if (avatarGold() < 350) {
            avatarSays(keagantalk::NotEnough);
            then(4);
            return true;
        }
        offer({{30, "Sure, I'll take it."}, {4, keagantalk::NoThankYou}});
        return true;
    case 23:
        says(Npc, "The tunnel is by the lighthouse, and it is no ordinary tunnel.");
        journalOnce(keagantalk::DirectionsJournal, "Keagan gave me directions to the tunnel to New Dizirura, near the lighthouse.");
        offer({{25, keagantalk::WhereLighthouse}, {24, keagantalk::Extraordinary}, {13, keagantalk::MustLeave}});
        return true;
    case 24:
        says(Npc, "A little way in there is a fork, where a strange voice asks for a password.");
        says(Npc, "Without it you walk in a circle, back to Rozezidad'o Rid.");
        says(Npc, "The Guild controls the password.");
        setFlag(keagantalk::SeekingPassword);
        journalOnce(keagantalk::PasswordJournal, "The tunnel needs a password the Guild controls. Without it I end up back in "
                                     "Rozezidad'o Rid.");
        offer({{25, "Where is the lighthouse?"}, {13, keagantalk::MustLeave}});
        return true;
    case 25:
        says(Npc, "The lighthouse and the tunnel are on the eastern tip of the southern island.");
        journalOnce(keagantalk::LighthouseJournal, "The tunnel and the lighthouse are on the eastern tip of the southern island.");
        // States 24 and 25 offer each other, so the avatar can hear both answers in either order
        // before leaving through 13.
        offer({{24, keagantalk::Extraordinary}, {13, keagantalk::MustLeave}});
        return true;
    case 26:
        // States 26 to 29 give the same directions and differ only in the first answer, which
        // returns to the goods of the menu the avatar came from: 21 for the sea chart here, then
        // 22, 11 and 15 in the next three.
        directions();
        offer({{21, keagantalk::SeaCharts}, {25, keagantalk::WhereLighthouse}, {24, keagantalk::Extraordinary}, {13, keagantalk::MustLeave}});
        return true;
    case 27:
        directions();
        offer({{22, keagantalk::MoreMaps}, {25, keagantalk::WhereLighthouse}, {24, keagantalk::Extraordinary}, {13, keagantalk::MustLeave}});
        return true;
    case 28:
        directions();
        offer({{11, keagantalk::AdventurersMap}, {25, keagantalk::WhereLighthouse}, {24, keagantalk::Extraordinary}, {13, keagantalk::MustLeave}});
        return true;
    case 29:
        directions();
        offer({{15, keagantalk::AnotherMap}, {25, keagantalk::WhereLighthouse}, {24, keagantalk::Extraordinary}, {13, keagantalk::MustLeave}});
        return true;
    case 30:
        sell(350, keagantalk::CaveMap);
        says(Npc, "I doubt it will be of much use to you.");
        // With the sea chart flag already set, this sends the next talk to the closing lines in
        // state 1.
        setFlag(keagantalk::HasCaveMap);
        end();
        return true;
    case 31:
        saysUnstaged(Npc, "*whistles*", true);
        end();
        return true;
    default:
        return false;
    }
}

/*
 * Runs the talk of a fight promoter around a series of bouts with rising stakes. State 1 greets by
 * the flags for a running bout and for earlier wins; state 9 then tests dexterity, 27 names the
 * price and tests the gold, and 17 to 19 ask for the gear. startBout() collects both, and state 29
 * marks the bout as running and fires its trigger. States entered after the fight return the gear
 * and clear that mark. The win flags are only read here, never set.
 */
#include "talk/dialogues/PhineusConversationProcess.h"

#include "core/Random.h"

namespace {

constexpr int WonOneFight = 160;
constexpr int WonTwoFights = 161;
constexpr int WonThreeFights = 162;
constexpr int FirstOffer = 370;
constexpr int BoutRunning = 768;
constexpr int GearIntoKeeping = 12;
constexpr int GearBack = 13;
constexpr int BoutStarts = 1;
constexpr int BoutLost = 3;

constexpr const char* TryIt = "Sure, I'll give it a try.";
constexpr const char* ImportantWork = "Sorry, I've got important work to do.";
constexpr const char* GotToGo = "I've got to go.";
constexpr const char* WhatToDo = "Maybe. What do I have to do?";
constexpr const char* HereYouGo = "Okay, here you go.";
constexpr const char* ChangedMind = "I've changed my mind. Farewell.";
constexpr const char* AnotherGo = "Sure, I'll have another go.";
constexpr const char* StopAhead = "No, I'll stop while I'm ahead.";

} // namespace

// The first win still missing decides the terms. With flag 160 set and 161 clear the result is
// 2000 gold, dexterity 2 and confirmation state 18. From the second win on, the last line applies,
// whatever flag 162 says.
PhineusConversationProcess::Bout PhineusConversationProcess::nextBout()
{
    if (!getFlag(WonOneFight))
        return {300, 1, 17};
    if (!getFlag(WonTwoFights))
        return {2000, 2, 18};
    return {5000, 3, 19};
}

PhineusConversationProcess::PhineusConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("PhineusConversationProcess", {Npc}, item, other, a, b)
{
}

// Closes a won bout. State 26 clears the same flag and returns the gear after a loss, but without
// raising the fist level, so a change to the first two steps belongs in both places.
void PhineusConversationProcess::settleWin()
{
    clearFlag(BoutRunning);
    runTriggerEffect(GearBack);
    raiseFistLevel();
}

// Does not count the gold, because state 27 did so before the player could get here. The price has
// to agree with the one nextBout() gave for that path: 17 leads to 21 and 300, 18 to 22 and 2000,
// 19 to 23 and 5000.
void PhineusConversationProcess::startBout(int price)
{
    addGesture(avatarRecord(), AvatarGesture, 0);
    addGesture(getParticipant(0), SellerGesture, 0);
    takeGold(price);
    // The gear is handed over before state 29 fires the start trigger, so this effect comes ahead
    // of the fight. settleWin() and state 26 run its counterpart.
    runTriggerEffect(GearIntoKeeping);
    says(Npc, "Ladies and gentlemen, a newcomer to the ring!");
    says(Npc, "Good luck to you.");
    then(29);
}

bool PhineusConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested before the wins, so a talk that opens here while a bout is still marked as
        // running is treated as a loss. Otherwise no win leads to 7, one to 6, two to 5 and three
        // to 4.
        if (getFlag(BoutRunning))
            then(26);
        else if (!getFlag(WonOneFight))
            then(7);
        else if (getFlag(WonTwoFights))
            then(getFlag(WonThreeFights) ? 4 : 5);
        else
            then(6);
        return true;
    case 100:
        saysUnstaged(Npc, "Place your bets! Place your bets!", true);
        end();
        return true;
    case 4:
    case 103:
        says(Npc, "That back flip you learned was something to see.");
        avatarSays("So what is the problem?");
        says(Npc, "Nobody else will fight you. Here are your belongings.");
        settleWin();
        end();
        return true;
    case 5:
        says(Npc, "Welcome back! Care to try for a third win?");
        offer({{9, TryIt}, {10, ImportantWork}});
        return true;
    case 6:
        says(Npc, "Ah, the scrapper who won once. Try again?");
        offer({{9, TryIt}, {10, ImportantWork}});
        return true;
    case 7:
        if (getFlag(FirstOffer)) {
            says(Npc, "Have you changed your mind?");
            offer({{9, TryIt}, {8, GotToGo}});
        } else {
            // Set before the player answers, so even a quick refusal counts as the first offer.
            // Later visits without a win skip the explanation in 14 and go straight to the yes or
            // no.
            setFlag(FirstOffer);
            says(Npc, "You look like a hale lad. Care to try your luck in the ring?");
            offer({{13, "I need to ask about the problems in Rozezidad'o Rid."}, {14, WhatToDo}, {8, GotToGo}});
        }
        return true;
    case 8:
        says(Npc, "Come back later and test your skills.");
        end();
        return true;
    case 9:
        // Dexterity comes before the price, so an avatar who is too slow never hears what the bout
        // costs. After one win a level of 1 leads to the refusal in 28 and a level of 2 to the
        // price in 27.
        then(getDexterityLevel(avatarRecord()) < nextBout().dexterity ? 28 : 27);
        return true;
    case 10:
        says(Npc, "Come back any time. I have business to attend to.");
        end();
        return true;
    case 11:
        says(Npc, "A good fighter is welcome back any time.");
        end();
        return true;
    case 12:
        says(Npc, "Come back any time and try again.");
        end();
        return true;
    case 13:
        says(Npc, "No problems here. The fight business is booming! Care to try?");
        offer({{14, WhatToDo}, {8, GotToGo}});
        return true;
    case 14:
        // The fixed sum fits because this state is reached only from 7 and 13, before the first
        // win. It must change together with the first price in nextBout().
        says(Npc, "300 gold to enter. You fight whoever is in the ring, and win glory and experience in hand-to-hand "
                  "fighting.");
        says(Npc, "Stop after one fight or take on challengers. No weapons in the ring. Care to try?");
        offer({{9, TryIt}, {10, ImportantWork}});
        return true;
    case 15:
        says(Npc, "A shame. The arena is the best teacher. Come back when you are ready.");
        end();
        return true;
    case 17:
        says(Npc, "Are you ready?");
        avatarSays("I am.");
        says(Npc, "Bare hands only. Stow your gear with me; I will keep it safe.");
        offer({{21, HereYouGo}, {15, ChangedMind}});
        return true;
    case 18:
        says(Npc, "You know the rules. I must take your gear.");
        offer({{22, HereYouGo}, {15, ChangedMind}});
        return true;
    case 19:
        says(Npc, "I will take your gear, and we can begin.");
        offer({{23, HereYouGo}, {15, ChangedMind}});
        return true;
    case 21:
        startBout(300);
        return true;
    case 22:
        startBout(2000);
        return true;
    case 23:
        startBout(5000);
        return true;
    case 24:
    case 101:
        says(Npc, "A fine bout! You learned a good kick.");
        says(Npc, "The fights get tougher the more you win.");
        settleWin();
        // Another go returns to state 9, where nextBout() reads the win flags afresh, so the
        // stakes follow whatever wins are recorded by then.
        offer({{9, AnotherGo}, {11, StopAhead}});
        return true;
    case 25:
    case 102:
        says(Npc, "That head bash you learned is a fine move. Mind it does not come back at you.");
        settleWin();
        offer({{9, AnotherGo}, {11, StopAhead}});
        return true;
    case 26:
    case 104:
        says(Npc, "Better luck next time. Another try?");
        triggerItem(getParticipant(0), BoutLost);
        // Without this the next talk would open in state 26 again and count the same loss twice.
        // The entry price is not paid back.
        clearFlag(BoutRunning);
        runTriggerEffect(GearBack);
        offer({{9, AnotherGo}, {12, "No, I've had enough."}});
        return true;
    case 27: {
        const Bout bout = nextBout();
        // The spoken prices are written out by hand: a price other than 300 or 2000 would be
        // announced as 5000.
        says(Npc, bout.price == 300 ? "The price is 300 gold."
                                    : bout.price == 2000 ? "The price is 2000 gold." : "The price is 5000 gold.");
        // Nothing is taken yet, so the player can still back out for free here or at the gear
        // question. With 299 gold the first bout is refused, with 300 it is offered.
        if (avatarGold() < bout.price) {
            avatarSays("I don't have that much.");
            says(Npc, "Come back when you have.");
            end();
            return true;
        }
        offer({{bout.offerState, "That sounds like a fair price."}, {15, ChangedMind}});
        return true;
    }
    case 28:
        // The draw only varies the wording; both lines refuse the bout and end the talk.
        if (randomBelow(2) == 0)
            says(Npc, "The next fighters are quick and tough. Raise your dexterity by adventuring first.");
        else
            says(Npc, "I won't send you in until you are lighter on your feet.");
        end();
        return true;
    case 29:
        // Marked before the trigger fires, so whatever the trigger sets off already sees the bout
        // as running.
        setFlag(BoutRunning);
        triggerItem(getParticipant(0), BoutStarts);
        end();
        return true;
    default:
        return false;
    }
}

/*
 * Runs a tavern keeper's talk, with a sailor chiming in, and opens her two drink lists. Case 1
 * starts the talk with the player, while case 100 starts an exchange between the two that offers
 * no choices. option() and offer() attach a step number to each answer, and the buying steps pass
 * through fixed hand-overs into the shop page and back to a menu. Flags for the whirlpools, the
 * wyvern and past talk decide the openings, the drinks on offer and which topics remain.
 */
#include "talk/dialogues/AneassaConversationProcess.h"

#include "talk/dialogues/BjornConversationProcess.h"

namespace aneassatalk {

// WyvernFreed, WhirlpoolsGone, DrawnToGorvath and SeekingPassword are only read here; the other
// flags are set by this talk as it goes.
constexpr int DrawnToGorvath = 12;
constexpr int WyvernFreed = 59;
constexpr int WhirlpoolsGone = 164;
constexpr int SeekingNewDizirura = 386;
constexpr int SeekingPassword = 387;
constexpr int AltDrinkConvo = 388;
constexpr int KnowsDodozeviDead = 425;
// These two are list numbers for openMerchantBuyPage(), not flags, although they lie among similar
// values.
constexpr int Drinks = 162;
constexpr int Special = 428;

constexpr const char* Password = "What about the tunnel password for New Dizirura?";
constexpr const char* NewDizirura = "So what is happening in New Dizirura?";
constexpr const char* Whirlpools = "What can you tell me about the whirlpools?";
constexpr const char* WhatToDrink = "What have you got to drink?";
constexpr const char* Goodbye = "Goodbye.";
constexpr const char* MustGo = "No thanks, I've got to go.";
constexpr const char* LikeADrink = "I think I'd like a drink.";

} // namespace aneassatalk

// Name and participants go straight to the base class. Lines are then spoken by NPC number, Npc or
// Bjorn, rather than through record pointers.
AneassaConversationProcess::AneassaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("AneassaConversationProcess", {Npc, BjornConversationProcess::Npc}, item, other, a, b)
{
}

// Conditional topics go in with option() first, then offer() adds the fixed ones and completes the
// menu. With SeekingPassword set and SeekingNewDizirura unset the order is 20, 18, 10, 9, 8; with
// the two reversed it is just 10, 9, 8.
void AneassaConversationProcess::offerTopics()
{
    if (getFlag(aneassatalk::SeekingPassword))
        option(20, aneassatalk::Password);
    if (!getFlag(aneassatalk::SeekingNewDizirura))
        option(18, aneassatalk::NewDizirura);
    offer({{10, aneassatalk::Whirlpools}, {9, aneassatalk::WhatToDrink}, {8, aneassatalk::Goodbye}});
}

bool AneassaConversationProcess::step(std::int32_t current)
{
    constexpr int Bjorn = BjornConversationProcess::Npc;
    // Read once per step, before any case runs. No case here changes it, so the spoken drinks and
    // the choices in the same step cannot disagree.
    const bool wyvernFreed = getFlag(aneassatalk::WyvernFreed);
    switch (current) {
    // DrawnToGorvath counts only once the whirlpools are gone; without WhirlpoolsGone the talk
    // opens at the ordinary question in step 7 whatever else has happened.
    case 1:
        if (getFlag(aneassatalk::WhirlpoolsGone))
            then(getFlag(aneassatalk::DrawnToGorvath) ? 22 : 6);
        else
            then(7);
        return true;
    // Entry for the overheard exchange. Both targets use unstaged lines and end by themselves, so
    // neither waits for the player to choose.
    case 100:
        then(getFlag(aneassatalk::WhirlpoolsGone) ? 4 : 5);
        return true;
    case 4:
        saysUnstaged(Bjorn, "Glad that column was dealt with. The ships are safe again.", false);
        saysUnstaged(Npc, "The Avatar did well. Will you go back to sea now, Bjorn?", false);
        saysUnstaged(Bjorn, "Soon enough.", false);
        end();
        return true;
    case 5:
        saysUnstaged(Bjorn, "Another ship lost to the whirlpools. Three in a fortnight.", false);
        saysUnstaged(Npc, "Another drink, Bjorn?", false);
        saysUnstaged(Bjorn, "Aye. Tristan and his men went down with the last one.", false);
        saysUnstaged(Bjorn, "They say Lord Harrowmere is seeking the Avatar.", false);
        saysUnstaged(Npc, "The Avatar has not been seen in Esterwold for two hundred years.", false);
        saysUnstaged(Bjorn, "Lord Harrowmere is very old too.", false);
        saysUnstaged(Npc, "May the Avatar undo this mess, then.", false);
        saysUnstaged(Bjorn, "Even New Dizirura withers.", false);
        saysUnstaged(Npc, "How much more can Esterwold take?", false);
        saysUnstaged(Bjorn, "Not much more, I fear.", false);
        saysUnstaged(Npc, "Drink up. It will not get better tonight.", false);
        saysUnstaged(Bjorn, "That it won't.", false);
        end();
        return true;
    case 6:
        says(Npc, "You did a fine job on that column! What can I do for you?");
        // Step number and text are chosen by the same flag and must stay paired: step 21 skips the
        // list of drinks for someone who has heard it, while step 9 gives it in full.
        offer({{getFlag(aneassatalk::AltDrinkConvo) ? 21 : 9, getFlag(aneassatalk::AltDrinkConvo) ? aneassatalk::LikeADrink : aneassatalk::WhatToDrink},
               {8, aneassatalk::Goodbye}});
        return true;
    case 7:
        says(Npc, "What can I do for you?");
        offerTopics();
        return true;
    case 9:
        // Makes the next visit to step 6 offer the shorter step 21. It is set on asking, whether
        // or not anything is bought.
        setFlag(aneassatalk::AltDrinkConvo);
        if (!wyvernFreed)
            says(Npc, "Beer, grog, mead, and the special. Do you want a drink?");
        else
            says(Npc, "Beer, grog and mead. Do you want a drink?");
        option(17, "Sure, a drink or two.");
        // The special needs both halves removed once the wyvern is free: it is left out of the
        // spoken list above and this question about it is withheld. Step 21 does the same.
        if (!wyvernFreed)
            option(13, "What's the special?");
        offer({{12, aneassatalk::MustGo}});
        return true;
    case 10:
        says(Npc, "Stay off the water, that's my advice.");
        says(Npc, "I serve drinks. I'm no alchemist.");
        says(Npc, "The sailors blame a ghost ship for the whirlpools.");
        says(Npc, "Better drinking here than drowning out there.");
        says(Bjorn, "I'll drink to that!");
        // Written out rather than using offerTopics(), because that would offer the whirlpools
        // again right after they were discussed.
        option(11, "Ghost ship? What ghost ship?");
        if (getFlag(aneassatalk::SeekingPassword))
            option(20, aneassatalk::Password);
        if (!getFlag(aneassatalk::SeekingNewDizirura))
            option(18, aneassatalk::NewDizirura);
        offer({{9, aneassatalk::WhatToDrink}, {8, aneassatalk::Goodbye}});
        return true;
    case 11:
        says(Npc, "Sailors have seen a ghost ship off the lighthouse for weeks.");
        avatarSays("Is it real?");
        says(Npc, "Real, superstition, or too much rum. Take your pick.");
        offerTopics();
        return true;
    // Turning down a drink gets a parting remark and ends the talk here, whereas the plain
    // goodbye, 8, has no case and draws no reply.
    case 12:
        says(Npc, "Make up your mind. I have a tavern to run.");
        end();
        return true;
    case 13:
        says(Npc, "Not so loud!");
        avatarSays("What is it?");
        says(Npc, "I can offer you Wyvern's Venom, a concoction that improves your fighting, and more.");
        says(Npc, "Do you want some?");
        offer({{16, "Sure, I'll try the special."}, {12, aneassatalk::MustGo}});
        return true;
    // Ordinary drinks run 17, 14, 24: the question, the shop page, then "Anything else?". The
    // special runs 16, 15, 24 in the same way. Keeping the page in its own step lets the spoken
    // line come first.
    case 14:
        openMerchantBuyPage(aneassatalk::Drinks);
        then(24);
        return true;
    case 15:
        openMerchantBuyPage(aneassatalk::Special);
        then(24);
        return true;
    case 16:
        says(Npc, "Great.");
        then(15);
        return true;
    case 17:
        says(Npc, "What will it be?");
        then(14);
        return true;
    case 18:
        says(Npc, "Nothing happens in New Dizirura. It was only ever a haven for shepherds.");
        says(Npc, "People began to leave a few years ago.");
        says(Npc, "It is nearly empty now, and falling into ruin.");
        says(Bjorn, "Overrun by sheep!");
        // The password topic is carried along in every menu on this subject while the player is
        // looking for it, so asking about the town does not lose it.
        if (getFlag(aneassatalk::SeekingPassword))
            option(20, aneassatalk::Password);
        offer({{19, "How do I get to New Dizirura?"}, {10, aneassatalk::Whirlpools}, {9, aneassatalk::WhatToDrink}, {8, aneassatalk::Goodbye}});
        return true;
    case 19:
        says(Npc, "I don't know the way. Why would anyone want to go there?");
        // Set before the menu is built. It retires topic 18 from every later menu, so this list
        // equals what offerTopics() would now give.
        setFlag(aneassatalk::SeekingNewDizirura);
        if (getFlag(aneassatalk::SeekingPassword))
            option(20, aneassatalk::Password);
        offer({{10, aneassatalk::Whirlpools}, {9, aneassatalk::WhatToDrink}, {8, aneassatalk::Goodbye}});
        return true;
    case 20:
        says(Npc, "A tunnel to New Dizirura? I've never heard of one.");
        avatarSays("The one by the lighthouse.");
        says(Npc, "That tunnel only goes in circles.");
        // Step 20 leaves out its own topic but keeps New Dizirura until step 19 has been heard,
        // since only that step sets the flag.
        if (!getFlag(aneassatalk::SeekingNewDizirura))
            option(18, aneassatalk::NewDizirura);
        offer({{10, aneassatalk::Whirlpools}, {9, aneassatalk::WhatToDrink}, {8, aneassatalk::Goodbye}});
        return true;
    case 21:
        if (!wyvernFreed)
            says(Npc, "Grog, mead, or the special?");
        else
            says(Npc, "Beer, grog or mead?");
        // Joins the same buying chains as step 9: 17 for the ordinary list, 16 for the special,
        // without the explanation in step 13.
        option(17, "Yes, a drink or two.");
        if (!wyvernFreed)
            option(16, "Give me some of that special.");
        offer({{12, "Nothing, thanks. I've got to go."}});
        return true;
    case 22:
        if (getFlag(aneassatalk::KnowsDodozeviDead)) {
            says(Npc, "I'm still in shock over Dodozevi. I expect Zuriv will lead the Guild now.");
            says(Npc, "What can I get you?");
        } else {
            says(Npc, "You here? I thought you would be out looking for Dodozevi.");
            says(Npc, "Well, what can I get you?");
        }
        // The news can be broken only once. Step 23 sets the flag tested here, after which the
        // opening shows her grief and this answer is gone.
        if (!getFlag(aneassatalk::KnowsDodozeviDead))
            option(23, "I have seen Dodozevi.");
        offer({{21, aneassatalk::LikeADrink}, {8, aneassatalk::Goodbye}});
        return true;
    case 23:
        says(Npc, "When will Dodozevi be back?");
        avatarSays("He is dead.");
        says(Npc, "Dead? No!");
        avatarSays("The Usurper had him killed.");
        says(Npc, "What will become of the town? Bjorn!");
        says(Bjorn, "We must spread the word.");
        says(Npc, "Excuse me, I need a moment.");
        setFlag(aneassatalk::KnowsDodozeviDead);
        // Ends without a menu, so to buy a drink the player has to start a new talk, which then
        // opens with her knowing.
        end();
        return true;
    case 24:
        says(Npc, "Anything else?");
        // Whichever opening led to the purchase, the talk continues with the usual topics,
        // including the whirlpools.
        offerTopics();
        return true;
    default:
        return false;
    }
}

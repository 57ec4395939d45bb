/*
 * Handles a guild master's bargain, in which the avatar gets a book for dealing with a column, as
 * numbered states that speak and then offer choices, jump on with then, or end. State 1 opens the
 * business talk and state 100 is a separate way in for the welcome or a second chance after a
 * refusal. The first pitch in 31 leads into a loop of objections, 25 to 28, which leaves either
 * for the offer in 11 or for the cooler exchange in 15. Once 11 is reached, each answer ends in
 * 14, where the quest is given. Flags keep the outcome between talks.
 */
#include "talk/dialogues/DodozeviConversationProcess.h"

namespace {

constexpr int LexiconQuestReceived = 13;
constexpr int WhirlpoolsGone = 164;
constexpr int FirstDodozeviConvo = 197;
constexpr int LexiconQuestRefused = 268;
constexpr int GotKatiesLetter = 472;
constexpr int Welcomed = 762;
constexpr int Letter = 5346;

constexpr const char* WillHelp = "I will help you.";
constexpr const char* Incentive = "I am willing to work, but I need an incentive.";
constexpr const char* WhyMe = "Why talk to me about this?";
constexpr const char* NotInterested = "I'm not interested.";
constexpr const char* AllColumns = "Don't worry, I will deal with all the columns.";
constexpr const char* Proposition = "What is your proposition?";
constexpr const char* OfferIt = "Why do you offer it to me?";
constexpr const char* NoBribe = "You cannot bribe me.";

} // namespace

DodozeviConversationProcess::DodozeviConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : RidDialogue("DodozeviConversationProcess", {Npc}, item, other, a, b)
{
}

bool DodozeviConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Until the quest is received, each talk through this state starts the whole pitch again
        // at 31. Afterwards he only reminds the avatar of the terms, and once WhirlpoolsGone is
        // set he says nothing and the talk ends.
        if (!getFlag(LexiconQuestReceived)) {
            then(31);
            return true;
        }
        if (!getFlag(WhirlpoolsGone))
            says(Npc, "The Lexicon is yours only once the seas are rid of those whirlpools.");
        end();
        return true;
    case 100:
        // A refusal is tested before the welcome, so an avatar who turned him down is asked again
        // in 21 whether or not the welcome was ever spoken. With no refusal and the welcome
        // already given, the talk ends without a word.
        if (getFlag(LexiconQuestRefused)) {
            says(Npc, "Ah, you have returned.");
            then(21);
        } else if (!getFlag(Welcomed)) {
            then(4);
        } else {
            end();
        }
        return true;
    case 4:
        // Marks the welcome as given, so state 100 speaks it only once.
        setFlag(Welcomed);
        says(Npc, "Come in, come in. I hope your trip was without incident.");
        end();
        return true;
    // Saying no isn't final: both numbers lead to 15, where question 17 still turns the talk
    // towards the offer in 11.
    case 5:
    case 7:
        then(15);
        return true;
    case 6:
        says(Npc, "Have you come for fun and games, or will you help the Guild?");
        offer({{9, WillHelp}, {24, Incentive}, {8, "Vapid entertainment?"}});
        return true;
    case 8:
        says(Npc, "Amusing. But back to business: will you help me?");
        offer({{9, WillHelp}, {24, "I am willing, but I need an incentive."},
               {10, "I cannot work with you. Goodbye."}});
        return true;
    // Agreeing, asking for an incentive and asking for the proposition all get the same answer, so
    // the player's wording makes no difference to the quest.
    case 9:
    case 24:
    case 29:
        then(11);
        return true;
    case 10:
        says(Npc, "A pity. The column threatens all Esterwold, not only my shipping.");
        says(Npc, "I will be here should you change your mind.");
        setFlag(LexiconQuestRefused);
        end();
        return true;
    case 11:
        says(Npc, "Have you heard of the Lexicon, the book of all knowledge?");
        avatarSays("What about it?");
        says(Npc, "I have it. Right here.");
        // None of these answers declines. 12 and 13 go to 14, and 30 only puts the same two in
        // front of the player again.
        offer({{30, "Where did you get that book?"}, {12, OfferIt}, {13, NoBribe}});
        return true;
    case 12:
        says(Npc, "It is less an offer than a demand.");
        then(14);
        return true;
    case 13:
    case 20:
        then(14);
        return true;
    case 14:
        says(Npc, "I am a businessman, nothing more.");
        says(Npc, "Deal with the Guild's column first, and the Lexicon is yours.");
        says(Npc, "Rumour tells of a woman in New Dizirura who knows of the column.");
        says(Npc, "She may be of help to you.");
        says(Npc, "I will see you on your return.");
        // This flag moves state 1 from the pitch to the reminder, so it is set only here, where
        // the terms have been spoken, and in 23, which leads here through 9 and 11.
        setFlag(LexiconQuestReceived);
        journal("I met Dodozevi, Zuriv's master. He will give me the Lexicon once the column near New "
                "Dizirura is shut down.");
        end();
        return true;
    case 15:
        says(Npc, "I had hoped we might do business.");
        avatarSays("Why would I do business with you?");
        says(Npc, "You can do me a service, and I can pay you with something you will need.");
        // Choosing 16 finds no case, so step returns false. No flag is set on that way out, and
        // the next talk begins with the pitch again.
        offer({{17, "Are you an honourable man?"}, {16, "Goodbye, Dodozevi."}});
        return true;
    case 17:
        says(Npc, "I am a good businessman, and I have something you need.");
        avatarSays("And what is that?");
        then(11);
        return true;
    case 18:
        says(Npc, "There is much we can help each other with.");
        then(11);
        return true;
    case 21:
        says(Npc, "Have you changed your mind about working with the Guild?");
        offer({{23, "Yes, I have."}, {22, "No, I still do not wish to."}});
        return true;
    case 22:
        says(Npc, "How sad. My offer stands.");
        end();
        return true;
    case 23:
        setFlag(LexiconQuestReceived);
        then(9);
        return true;
    case 25:
        says(Npc, "Zuriv saw you deal with the column near the capital. You can deal with this one.");
        offer({{26, AllColumns}, {5, NotInterested}});
        return true;
    case 26:
        says(Npc, "I will not wait for you to reach it in your own time. The Guild's column comes first.");
        offer({{27, "All the columns in their own time. Be patient."}, {25, WhyMe}, {5, NotInterested}});
        return true;
    case 27:
        says(Npc, "I expected as much, so I have a proposition.");
        says(Npc, "I have run out of patience.");
        offer({{25, WhyMe}, {29, Proposition}, {28, "I have no time for this. Goodbye."}});
        return true;
    // A first goodbye is held back: this menu has no way to leave. The player must take 25 and
    // then decline through 5 to get out of the offer.
    case 28:
        says(Npc, "You will not want to leave before you hear my offer.");
        offer({{25, WhyMe}, {29, Proposition}});
        return true;
    case 30:
        says(Npc, "Where I got it does not matter. I am a collector, and I have what you need: the Lexicon.");
        offer({{12, OfferIt}, {13, NoBribe}});
        return true;
    case 31:
        setFlag(FirstDodozeviConvo);
        says(Npc, "Let us talk business.");
        says(Npc, "A column has risen from the ocean, and with it whirlpools that sink ships along the coast.");
        says(Npc, "The longer it stands, the more ships we lose.");
        says(Npc, "The men I sent to look into it never returned.");
        // The letter is added before offer, which supplies the remaining answers and shows the
        // menu, so it stands first in the list. Without the letter the menu has just the usual
        // three.
        if (hasItem(avatarRecord(), Letter, 0))
            option(32, "I have a letter for you.");
        offer({{26, AllColumns}, {25, WhyMe}, {5, NotInterested}});
        return true;
    case 32:
        says(Npc, "A letter? Let me see it.");
        addGesture(avatarRecord(), AvatarGesture, 0);
        addGesture(getParticipant(0), SellerGesture, 0);
        // The letter is gone from the avatar after this, so a repeat of 31 no longer offers to
        // hand it over. The menu below is the one from 31 without that choice, and the business
        // talk carries on from where it was.
        takeItem(avatarRecord(), Letter, 0);
        giveItem(getParticipant(0), Letter, 0, 1);
        setFlag(GotKatiesLetter);
        says(Npc, "Thank you. I will see to this matter at once.");
        offer({{26, AllColumns}, {25, WhyMe}, {5, NotInterested}});
        return true;
    default:
        return false;
    }
}

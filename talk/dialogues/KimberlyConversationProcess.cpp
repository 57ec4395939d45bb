/*
 * Carries two stories in one step table: the stolen Wyvern, then the missing charity money. Step 1
 * reads the story flags in order and jumps to the opening for the current stage; from there, menus
 * and follow-up steps lead on until one ends the talk. Progress between visits is kept only in
 * flags and in the avatar's items, so each stage must set its flag before it closes. Answers
 * within a topic group offer the other topics of that group, which lets the player ask in any
 * order.
 */
#include "talk/dialogues/KimberlyConversationProcess.h"

namespace {

// Two of these flags tie this talk to Killigan's. Flag 7 is set here by the promise in step 35 and
// opens the money questions there; 441 is set there when he admits to holding the funds and is
// read here in step 28. Both files must keep the same numbers.
constexpr int PromisedMoney = 7;
constexpr int GorvathStep = 12;
constexpr int WyvernBack = 59;
constexpr int MetKimberly = 60;
constexpr int VialsHanded = 61;
constexpr int Declined = 438;
constexpr int MoneyReturned = 439;
constexpr int ReportedRefusal = 440;
constexpr int KilliganAdmitted = 441;
constexpr int MoneyGuard = 572;
constexpr int WyvernGuard = 573;
constexpr int VenomGuard = 574;
constexpr int GiverGesture = 125;
constexpr int TakerGesture = 126;

// Named and bare step numbers share one switch, so a new step needs a number free in both: 5 is
// named here while 4, 6, 8 and 9 appear only as literals. Flags are a separate range, which is why
// flag 12 and step 12 do not clash.
constexpr std::int32_t Disturb = 5;
constexpr std::int32_t Wine = 7;
constexpr std::int32_t Wrong = 10;
constexpr std::int32_t Topics = 13;
constexpr std::int32_t KeepEye = 14;
constexpr std::int32_t WineHeals = 15;
constexpr std::int32_t Venom = 16;
constexpr std::int32_t Where = 17;
constexpr std::int32_t Farewell = 19;
constexpr std::int32_t Shortage = 20;
constexpr std::int32_t Threat = 21;
constexpr std::int32_t Avatar = 22;
constexpr std::int32_t Friend = 23;
constexpr std::int32_t Goodbye = 31;
constexpr std::int32_t Need = 32;
constexpr std::int32_t HandOver = 34;
constexpr std::int32_t Help = 35;
constexpr std::int32_t Busy = 36;
constexpr std::int32_t WhyTaken = 37;
constexpr std::int32_t Killigan = 38;
constexpr std::int32_t WhereSerpent = 39;
constexpr const char* AskWine = "I've come for Wyvernwine.";
constexpr const char* SayDisturb = "Don't let me disturb you. Goodbye.";
constexpr const char* AskThreat = "What threat does the venom pose?";
constexpr const char* AskShortage = "Why is there a shortage?";
constexpr const char* AskWhere = "Any idea where the serpent might be?";
constexpr const char* SayFarewell = "Thank you. Goodbye.";
constexpr const char* AskWhereShort = "Where might the serpent be?";
constexpr const char* AskVenom = "What's wrong with serpent venom?";
constexpr const char* AskWineHeals = "What can you tell me about Wyvernwine?";
constexpr const char* SayKeepEye = "I will keep an eye out. Farewell.";
constexpr const char* AskWhyTaken = "Why did they take your money?";

} // namespace

KimberlyConversationProcess::KimberlyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("KimberlyConversationProcess");
    init({Npc});
}

bool KimberlyConversationProcess::step(std::int32_t current)
{
    NPCRecord* kimberly = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    auto whereabouts = [this, kimberly] {
        // Speaks only; the two steps that use it add their own choices afterwards, because one
        // belongs to the first meeting and the other to later visits.
        sayVoiced(kimberly, "I do not know where the Wyvern is. Not in the capital; Lord Harrowmere has searched it.");
        sayVoiced(kimberly, "But where Wyvernwine or venom abounds, the Wyvern is near.");
        sayVoiced(kimberly, "Look for the venom.");
    };
    // The money passes to Kimberly: the avatar's item is destroyed and she gets a new one.
    auto handOver = [this, kimberly, avatar] {
        // The caller must have checked that the avatar carries the money, since nothing here tests
        // it. Besides moving the item, this raises the avatar's maximum mana by 1 and sets flag
        // 439. That flag sends later visits to step 30, which keeps the reward from being earned a
        // second time.
        addGesture(avatar, GiverGesture, 0);
        addGesture(kimberly, TakerGesture, 0);
        takeItem(avatar, Money, 0);
        giveItem(kimberly, Money, 0, 1);
        sayVoiced(kimberly, "Bless you, Avatar! The poor will eat again.");
        setFlag(MoneyReturned);
        adjustMaxMana(avatar, 1);
    };
    switch (current) {
    case 1:
        // The tests go from the earliest stage to the latest, and each one relies on those before
        // it. With flag 59 clear only the theft is discussed. With 59 and 12 set but 7 clear, the
        // request for help opens at 26, or at 27 after a refusal. With 7 and 440 set and 439
        // clear, the result is 29. Flag 439 is tested ahead of 440 because both can be set once
        // the money is back.
        if (!getFlag(WyvernBack)) {
            if (getFlag(MetKimberly)) {
                then(24);
            } else {
                // Set before the greeting, so even a talk broken off at the first menu counts as a
                // meeting and the next one opens at step 24.
                setFlag(MetKimberly);
                then(4);
            }
        } else if (!getFlag(GorvathStep)) {
            then(25);
        } else if (!getFlag(PromisedMoney)) {
            then(getFlag(Declined) ? 27 : 26);
        } else {
            then(getFlag(MoneyReturned) ? 30 : getFlag(ReportedRefusal) ? 29 : 28);
        }
        return true;
    case 2:
        // Once the Wyvern is back this step ends without a word, as the curse would no longer fit.
        if (!getFlag(WyvernBack))
            sayLineUnstaged(kimberly, "Curse that missing serpent!");
        end();
        return true;
    case 4:
        sayVoiced(kimberly, "Oh! I am sorry, I did not know anyone was there.");
        addChoice(Wine, nullptr, AskWine);
        addChoice(6, nullptr, "Cursing in the cathedral, are we?");
        addChoice(Disturb, nullptr, SayDisturb);
        offerChoices();
        return true;
    // Both steps close without a spoken answer, unlike 19 and 31, where she says farewell first.
    case Disturb:
    case KeepEye:
        end();
        return true;
    case 6:
        sayVoiced(kimberly, "Nothing is sacred any more. I am Kimberly. And who are you?");
        addChoice(Wine, nullptr, AskWine);
        addChoice(Friend, nullptr, "I'm just a friend.");
        addChoice(Avatar, nullptr, "I'm the Avatar.");
        addChoice(Disturb, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case Avatar:
        sayVoiced(kimberly, "I know you from the tapestry! Welcome back, Avatar.");
        addChoice(Wine, nullptr, AskWine);
        addChoice(Disturb, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case Friend:
        sayVoiced(kimberly, "A friend with a name? I am wary of false friends.");
        sayVoiced(avatar, "I am the Avatar.");
        // Giving the name leads into the same welcome as choosing to be the Avatar at once.
        then(Avatar);
        return true;
    case Wine:
        sayVoiced(kimberly, "I will add your name to the list.");
        then(8);
        return true;
    case 8:
        addChoice(Wrong, nullptr, "Please tell me what's wrong.");
        addChoice(9, nullptr, "I have no patience for riddles. Explain yourself.");
        addChoice(Disturb, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case 9:
        // The impatient reply has no answer of its own and gets the same account as the polite
        // one.
        then(Wrong);
        return true;
    case Wrong:
        sayVoiced(kimberly, "The Wyvern is gone, and Wyvernwine with it.");
        sayVoiced(kimberly, "A young novice joined us; they say she drank with pirates in the taverns.");
        sayVoiced(kimberly, "A week ago the Wyvern vanished.");
        sayVoiced(kimberly, "And so did the novice Aria.");
        // Guard 573 keeps the entry single when this account is heard again.
        addJournalEntryOnce(WyvernGuard,
                            makeUiLine("The Silver Wyvern was stolen from the cathedral by the novice Aria, perhaps "
                                       "a pirate."),
                            false);
        addChoice(12, nullptr, "So the novice is responsible?");
        addChoice(11, nullptr, "What do you think happened?");
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case 11:
    case 12:
        // Two questions share one answer, and only the first line differs. The question behind
        // step 12 already mentions the novice, so the reply can say "her", while step 11 has to
        // name Aria.
        sayVoiced(kimberly, current == 11 ? "The novice Aria's vocation was a ruse to reach the Wyvern."
                                          : "Her vocation was a ruse to reach the Wyvern.");
        sayVoiced(kimberly, "She had magical aid.");
        sayVoiced(kimberly, "The Wyvern would return by its own magic, unless it is imprisoned.");
        sayVoiced(kimberly, "Wyvernwine is short now, and the venom may be sold.");
        addChoice(Threat, nullptr, AskThreat);
        addChoice(Shortage, nullptr, AskShortage);
        addChoice(WhereSerpent, nullptr, AskWhere);
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case Shortage:
        sayVoiced(kimberly, "We refine the venom into Wyvernwine by a secret process.");
        sayVoiced(kimberly, "Whoever holds the Wyvern will hoard it and sell it dear.");
        // Steps 20, 21 and 39 form a ring: each answers one topic and offers the other two plus a
        // way out. After the shortage, for example, the menu holds the threat, the serpent's
        // whereabouts and goodbye. No record is kept of what was asked, so the player can go round
        // as often as wanted.
        addChoice(Threat, nullptr, "The venom's threat?");
        addChoice(WhereSerpent, nullptr, AskWhereShort);
        addChoice(Farewell, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case Threat:
        sayVoiced(kimberly, "The holder may sell the venom itself.");
        sayVoiced(kimberly, "It is an addictive and dangerous drug.");
        addChoice(Shortage, nullptr, AskShortage);
        addChoice(WhereSerpent, nullptr, AskWhereShort);
        addChoice(Farewell, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case WhereSerpent:
        whereabouts();
        addChoice(Threat, nullptr, "The venom's threat?");
        addChoice(Shortage, nullptr, AskShortage);
        // This exit goes to step 5 and closes in silence, while the other two steps of the ring
        // leave through her farewell in step 19.
        addChoice(Disturb, nullptr, SayDisturb);
        offerChoices();
        return true;
    case Farewell:
        sayVoiced(kimberly, "Farewell.");
        end();
        return true;
    case 24:
        sayVoiced(kimberly, "Any sign of the Wyvern, or of Aria?");
        sayVoiced(kimberly, "I fear the venom will spread.");
        // Later visits do not repeat the story unasked; this choice leads through step 18 to the
        // list of topics.
        addChoice(18, nullptr, "I need to refresh my memory.");
        addChoice(Farewell, nullptr, "I will look. Farewell.");
        offerChoices();
        return true;
    case 18:
        sayVoiced(kimberly, "Gladly.");
        sayVoiced(kimberly, "Ask away.");
        then(Topics);
        return true;
    case Topics:
        // The full list appears only here. Steps 15, 16 and 17 then each offer the two topics they
        // did not answer, in the same manner as the first-meeting ring but with their own step
        // numbers.
        addChoice(Where, nullptr, AskWhereShort);
        addChoice(Venom, nullptr, AskVenom);
        addChoice(WineHeals, nullptr, AskWineHeals);
        addChoice(KeepEye, nullptr, SayKeepEye);
        offerChoices();
        return true;
    case WineHeals:
        sayVoiced(kimberly, "Wyvernwine heals, cures disease and prolongs life.");
        sayVoiced(kimberly, "Many have died without it.");
        addChoice(Where, nullptr, AskWhereShort);
        addChoice(Venom, nullptr, AskVenom);
        addChoice(KeepEye, nullptr, SayKeepEye);
        offerChoices();
        return true;
    case Venom:
        sayVoiced(kimberly, "The venom lends strength and near invulnerability.");
        sayVoiced(kimberly, "Then comes the craving.");
        sayVoiced(kimberly, "Then the pain.");
        sayVoiced(kimberly, "Then death.");
        addChoice(Where, nullptr, AskWhereShort);
        addChoice(WineHeals, nullptr, AskWineHeals);
        addChoice(KeepEye, nullptr, SayKeepEye);
        offerChoices();
        return true;
    case Where:
        whereabouts();
        // The clue about the venom goes into the journal under guard 574, so asking again adds
        // nothing.
        addJournalEntryOnce(VenomGuard, makeUiLine("Where the venom is, the Silver Wyvern is near."), false);
        addChoice(Venom, nullptr, AskVenom);
        addChoice(WineHeals, nullptr, AskWineHeals);
        addChoice(KeepEye, nullptr, SayKeepEye);
        offerChoices();
        return true;
    case 25:
        sayVoiced(kimberly, "The Wyvern is back!");
        sayVoiced(kimberly, "Wyvernwine flows again for all Esterwold.");
        // The two vials are given once. Until flag 12 is set, later visits come back to this step,
        // find flag 61 set and hear only the good news.
        if (!getFlag(VialsHanded)) {
            setFlag(VialsHanded);
            sayVoiced(kimberly, "Take two vials from the first batch.");
            sayVoiced(avatar, "Thank you, Kimberly.");
            // A new stack when he carries no Wyvernwine, so the vials arrive.
            giveQuantity(avatar, Wyvernwine, VialsGiven, 0);
        }
        end();
        return true;
    case 26:
        sayVoiced(kimberly, "Avatar, I am glad to see you. We need your help again.");
        addChoice(33, nullptr, "How are things these days?");
        addChoice(Need, nullptr, "What do you need?");
        // Leaving this way sets no flag, so the next visit starts at step 26 again. Only the
        // refusal in step 36 changes the opening to 27.
        addChoice(Goodbye, nullptr, "I've got to go. Goodbye.");
        offerChoices();
        return true;
    case 33:
        sayVoiced(kimberly, "The city is well, but the cathedral has a problem.");
        then(Need);
        return true;
    case Need:
        sayVoiced(kimberly, "Before the shrine was cleansed, the mayor took the money set aside for the poor.");
        sayVoiced(kimberly, "He promised to return it, but his assistant refuses.");
        addJournalEntryOnce(MoneyGuard,
                            makeUiLine("The mayor and his assistant took the cathedral's fund for the poor."), false);
        // This answer leads on to the question about the motive but not back to this menu. The
        // decision to help is offered in step 37, so a player who wants the task has to ask why
        // the money was taken.
        addChoice(Killigan, nullptr, "Does Killigan have the money?");
        addChoice(WhyTaken, nullptr, AskWhyTaken);
        addChoice(Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case WhyTaken:
        sayVoiced(kimberly, "They claimed they could help the poor better. Will you help me?");
        addChoice(Busy, nullptr, "Too busy. Maybe later.");
        addChoice(Help, nullptr, "I'll try to find your money.");
        offerChoices();
        return true;
    case Killigan:
        sayVoiced(kimberly, "Nobody will talk to me. I suspect Killigan.");
        addChoice(WhyTaken, nullptr, AskWhyTaken);
        addChoice(Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case Help:
        sayVoiced(kimberly, "Thank you, Avatar.");
        // From now on step 1 takes the money branch. An earlier refusal stays recorded in flag 438
        // but no longer counts, because it is looked at only while flag 7 is clear.
        setFlag(PromisedMoney);
        end();
        return true;
    case Busy:
        sayVoiced(kimberly, "That saddens me. Perhaps later.");
        // Makes the next visit open with step 27, which asks again and offers the same two
        // outcomes. Refusing there returns here and leaves the flag as it was, so the offer stays
        // open.
        setFlag(Declined);
        end();
        return true;
    case Goodbye:
        sayVoiced(kimberly, "Farewell.");
        end();
        return true;
    case 27:
        sayVoiced(kimberly, "Have you changed your mind?");
        addChoice(Busy, nullptr, "I have no time for that now.");
        addChoice(Help, nullptr, "Yes, I'll help.");
        offerChoices();
        return true;
    case 28:
        sayVoiced(kimberly, "Have you found the money?");
        // Either Killigan's admission or the money itself is enough to have something to report.
        // With neither, the talk ends without setting a flag and the same question is asked next
        // time.
        if (getFlag(KilliganAdmitted) || hasItem(avatar, Money, 0)) {
            then(HandOver);
        } else {
            sayVoiced(avatar, "I am still looking.");
            sayVoiced(kimberly, "Thank you for trying.");
            end();
        }
        return true;
    case HandOver:
        // The item must be checked again, because flag 441 alone also leads here. If 441 is set
        // and the avatar has no money, he reports the refusal, flag 440 is set and the next visit
        // opens at step 29.
        if (hasItem(avatar, Money, 0)) {
            sayVoiced(avatar, "Here it is.");
            handOver();
        } else {
            sayVoiced(avatar, "I found it, but Killigan will not give it up.");
            sayVoiced(kimberly, "Please keep trying.");
            setFlag(ReportedRefusal);
        }
        end();
        return true;
    case 29:
        sayVoiced(kimberly, "Have you got the money from Killigan?");
        if (hasItem(avatar, Money, 0)) {
            sayVoiced(avatar, "Yes. Here it is.");
            handOver();
        } else {
            // No flag changes on this path, so step 29 repeats on each visit until the avatar
            // brings the money.
            sayVoiced(avatar, "Not yet.");
            sayVoiced(kimberly, "Tell me when you do.");
        }
        end();
        return true;
    case 30:
        sayVoiced(kimberly, "Remember the power of love, Avatar.");
        end();
        return true;
    default:
        return false;
    }
}

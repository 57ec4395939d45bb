/*
 * Drives a swordsman's talk about a stolen dagger, from accusation to quest to sword lessons, as
 * numbered states joined by choices and by then. States 1 and 2 are the main ways in and test the
 * flags, hostility first, to find how far the story has come. A false accusation can end in a
 * fight or clear up into a round of questions, one of which leads to the promise to find the
 * dagger. Returning it opens the lessons, where the avatar's two-handed level decides what is
 * taught. Flags and that level are what lasts between talks.
 */
#include "talk/dialogues/DuncanConversationProcess.h"

namespace duncantalk {

constexpr int DaggerQuestReceived = 35;
constexpr int DaggerQuestComplete = 36;
constexpr int FirstDuncanConvo = 45;
constexpr int TurnedOnAvatar = 741;
constexpr int WarningJournal = 661;
constexpr int TydusJournal = 662;
constexpr int RozavudJournal = 663;
constexpr int OracleJournal = 664;
constexpr int DuncanGesture = 126;
constexpr int AvatarGesture = 125;
constexpr std::int32_t GestureDelay = 1000;

// These states share one number space with the plain numbers used in step, so a new state needs a
// number that neither uses.
constexpr std::int32_t Fight = 15;
constexpr std::int32_t Warning = 37;
constexpr std::int32_t Topics = 9;
constexpr std::int32_t WhoIsTydus = 10;
constexpr std::int32_t WhoAreYou = 11;
constexpr std::int32_t WhyDagger = 12;
constexpr std::int32_t Farewell = 13;
constexpr std::int32_t Lessons = 7;

// Gives the question that leads to a state, so each topic reads the same in whichever menu it
// stands. A state not listed here yields null, and topics then leaves it out without notice.
const char* topicText(std::int32_t state)
{
    switch (state) {
    case WhoAreYou:
        return "Who are you?";
    case WhoIsTydus:
        return "Who is Tydus?";
    case 28:
        return "The people of Vezereve cannot be trusted?";
    case WhyDagger:
        return "Why do you seek the dagger?";
    case 29:
        return "What is the Rozavud?";
    case 30:
        return "And what is the Oracle?";
    case 21:
        return "I will search for your dagger. Farewell.";
    case Farewell:
        return "Farewell.";
    default:
        return nullptr;
    }
}

} // namespace duncantalk

DuncanConversationProcess::DuncanConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("DuncanConversationProcess");
    init({Npc});
}

// Up to four topics in shown order (0 for none), then the farewell.
void DuncanConversationProcess::topics(std::int32_t first, std::int32_t second, std::int32_t third,
                                       std::int32_t fourth)
{
    // Zero is caught before the lookup, and a topic without text is skipped the same way. With 11,
    // 29, 12 and 0, the call made in state 10, the player sees three questions and then the
    // farewell.
    for (std::int32_t topic : {first, second, third, fourth}) {
        if (const char* text = topic ? duncantalk::topicText(topic) : nullptr)
            addChoice(topic, nullptr, text);
    }
    // The farewell is added last and the menu shown at once, so callers must not add choices of
    // their own after this call.
    addChoice(duncantalk::Farewell, nullptr, duncantalk::topicText(duncantalk::Farewell));
    offerChoices();
}

// Ends the talk itself, as tooClumsy does, so a caller has nothing left to do but return true.
void DuncanConversationProcess::allTaught()
{
    NPCRecord* duncan = getParticipant(0);
    sayVoiced(duncan, "I have taught you all I know of the sword.");
    sayVoiced(duncan, "I once knew a master swordsman, but he took his best shot with him to the grave.");
    end();
}

void DuncanConversationProcess::tooClumsy()
{
    sayVoiced(getParticipant(0), "You are not yet nimble enough for this. Come back with more experience.");
    end();
}

bool DuncanConversationProcess::step(std::int32_t current)
{
    NPCRecord* duncan = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The order decides the scene. Hostility beats all else, and an avatar who carries the
        // dagger before accepting the quest still hears the warning first. The dagger only counts
        // once the quest is received and not yet complete.
        if (getFlag(duncantalk::TurnedOnAvatar)) {
            then(duncantalk::Fight);
        } else if (!getFlag(duncantalk::DaggerQuestReceived)) {
            then(duncantalk::Warning);
        } else if (getFlag(duncantalk::DaggerQuestComplete)) {
            then(5);
        } else if (hasItem(avatar, Dagger, 0)) {
            then(6);
        } else {
            sayVoiced(duncan, "Have you found my dagger?");
            sayVoiced(avatar, "Not yet. I am still looking.");
            end();
        }
        return true;
    case 2:
        if (getFlag(duncantalk::TurnedOnAvatar)) {
            // The accusation belongs to the first meeting only. State 4 sets FirstDuncanConvo,
            // after which this way in gives a friendly greeting, unless the talk turned into a
            // fight.
            then(duncantalk::Fight);
        } else if (getFlag(duncantalk::FirstDuncanConvo)) {
            sayLineUnstaged(duncan, "Well met, my friend!");
            end();
        } else {
            sayVoiced(duncan, "Stop, thief!");
            then(4);
        }
        return true;
    case 4:
        setFlag(duncantalk::FirstDuncanConvo);
        sayVoiced(duncan, "It is just as Tydus said. Give back my dagger, or die!");
        // State 27 asks about Tydus while the accusation still stands, and its answer leads back
        // to denying or fighting. The same question later goes to state 10, which answers calmly
        // and returns to the topics.
        addChoice(27, nullptr, "Who is Tydus?");
        addChoice(14, nullptr, "Dagger? I do not have your dagger.");
        addChoice(duncantalk::Fight, nullptr, "I will not be spoken to like that. En garde!");
        offerChoices();
        return true;
    case 27:
        sayVoiced(duncan, "Everyone knows Tydus!");
        sayVoiced(duncan, "He told me exactly what you look like, and that you took my dagger.");
        addChoice(14, nullptr, "I do not have your dagger.");
        addChoice(duncantalk::Fight, nullptr, "En garde!");
        offerChoices();
        return true;
    case 14:
        sayVoiced(duncan, "Liar and fool! Prepare to die!");
        addChoice(8, nullptr, "Look for yourself. I do not have it.");
        addChoice(duncantalk::Fight, nullptr, "Very well. So be it.");
        offerChoices();
        return true;
    case duncantalk::Fight:
        // The flag makes the quarrel last: states 1 and 2 both test it first and come straight
        // back here, so each later talk sets him against the avatar again.
        setFlag(duncantalk::TurnedOnAvatar);
        setEnemy(duncan, avatar);
        end();
        return true;
    case 8:
        sayVoiced(duncan, "You speak the truth. You do not have it.");
        sayVoiced(duncan, "Forgive me, I was too quick to accuse you.");
        // The cleared accusation joins the path that state 1 takes while the quest is open to
        // accept, so both meet in the warning and go on to the topics.
        then(duncantalk::Warning);
        return true;
    case duncantalk::Warning:
        sayVoiced(duncan, "Tydus told me the thief would pass this way.");
        sayVoiced(duncan, "If even Tydus lies, nobody in Vezereve can be trusted.");
        addJournalEntryOnce(duncantalk::WarningJournal,
                            makeUiLine("Duncan, a swordsman, took me for the thief of his dagger on the word of "
                                       "Tydus of Vezereve."),
                            false);
        then(duncantalk::Topics);
        return true;
    case duncantalk::Topics:
        topics(duncantalk::WhoAreYou, duncantalk::WhoIsTydus, 28, duncantalk::WhyDagger);
        return true;
    case duncantalk::WhoIsTydus:
        sayVoiced(duncan, "Tydus is a powerful mage, the keeper of the Rozavud. He charges a fee to see the Oracle.");
        sayVoiced(duncan, "Beware of him.");
        addJournalEntryOnce(duncantalk::TydusJournal,
                            makeUiLine("Tydus is the keeper of the Rozavud and charges a fee to see the Oracle. "
                                       "Duncan warned me of him."),
                            false);
        // Each answer leaves its own question out of the next menu and may bring in a new one. The
        // Oracle can be asked about only by way of 10, then 29, then 30.
        topics(duncantalk::WhoAreYou, 29, duncantalk::WhyDagger, 0);
        return true;
    case duncantalk::WhoAreYou:
        sayVoiced(duncan, "I am Duncan, a travelling fighter, and handy with a sword.");
        topics(duncantalk::WhyDagger, duncantalk::WhoIsTydus, 0, 0);
        return true;
    case duncantalk::WhyDagger:
        sayVoiced(duncan, "The dagger is a family heirloom. Please keep an eye out for it.");
        // Built by hand because topics would end with the plain farewell, while this menu needs a
        // busier one beside the promise. It is the only place where 21, accepting the quest, is
        // offered.
        addChoice(duncantalk::WhoAreYou, nullptr, duncantalk::topicText(duncantalk::WhoAreYou));
        addChoice(duncantalk::WhoIsTydus, nullptr, duncantalk::topicText(duncantalk::WhoIsTydus));
        addChoice(21, nullptr, duncantalk::topicText(21));
        addChoice(duncantalk::Farewell, nullptr, "I am far too busy. Farewell.");
        offerChoices();
        return true;
    case 21:
        // State 1 tests this same number with getFlag, and no setFlag in this class touches it, so
        // the start of the quest depends on this journal call. A player who says farewell without
        // promising gets the warning and the topics again next time.
        addJournalEntryOnce(duncantalk::DaggerQuestReceived,
                            makeUiLine("I promised Duncan to look for his heirloom dagger."), false);
        then(duncantalk::Farewell);
        return true;
    case 28:
        sayVoiced(duncan, "I trusted nobody in town but Tydus.");
        sayVoiced(duncan, "The keeper of the Rozavud, of all people!");
        topics(duncantalk::WhoAreYou, duncantalk::WhoIsTydus, duncantalk::WhyDagger, 0);
        return true;
    case 29:
        sayVoiced(duncan, "The Rozavud is a great seat of learning. It holds the Book of Truth and the Oracle. "
                          "And Tydus lied to me.");
        addJournalEntryOnce(duncantalk::RozavudJournal,
                            makeUiLine("The Rozavud near Vezereve holds the Book of Truth and the Oracle."), false);
        topics(duncantalk::WhoAreYou, 30, duncantalk::WhyDagger, 0);
        return true;
    case 30:
        sayVoiced(duncan, "I have never seen the Oracle. They say it is a thing of great wisdom, or great magic.");
        addJournalEntryOnce(duncantalk::OracleJournal,
                            makeUiLine("Nobody Duncan knows has seen the Oracle of the Rozavud."), false);
        topics(duncantalk::WhoAreYou, duncantalk::WhyDagger, 0, 0);
        return true;
    case duncantalk::Farewell:
        sayVoiced(duncan, "For my rash words, take a warning in return.");
        sayVoiced(duncan, "Trust nothing the people of Vezereve tell you.");
        end();
        return true;
    case 6:
        sayVoiced(duncan, "You have found my dagger!");
        // Keeping the dagger leads through 20 to the fight in 22. Giving it back leads to 19 and
        // on to the lessons.
        addChoice(20, nullptr, "On second thought, I will keep the dagger myself.");
        addChoice(19, nullptr, "It is my pleasure to return it.");
        offerChoices();
        return true;
    case 19:
        addGesture(duncan, duncantalk::DuncanGesture, duncantalk::GestureDelay);
        // The dagger leaves the avatar before Duncan gets it, and the quest is marked complete
        // only after both. From then on state 1 goes to 5 and no longer looks for the dagger.
        takeItem(avatar, Dagger, 0);
        giveItem(duncan, Dagger, 0, 0);
        setFlag(duncantalk::DaggerQuestComplete);
        then(duncantalk::Lessons);
        return true;
    case 20:
        sayVoiced(duncan, "Then I must kill you for it!");
        then(22);
        return true;
    case 22:
        setFlag(duncantalk::TurnedOnAvatar);
        setEnemy(duncan, avatar);
        // The only difference from the fight in 15: keeping the dagger also costs the avatar one
        // point of maximum mana. Later meetings go to 15, so the loss isn't repeated.
        adjustMaxMana(avatar, -1);
        end();
        return true;
    case 5:
        // Tested before he offers to teach, so that he doesn't propose a lesson and then say there
        // is none left.
        if (getTwoHandedLevel() >= 2) {
            allTaught();
            return true;
        }
        sayVoiced(duncan, "Welcome back, my friend!");
        sayVoiced(duncan, "Shall I teach you some more advanced swordsmanship?");
        then(duncantalk::Lessons);
        return true;
    case duncantalk::Lessons: {
        const int level = getTwoHandedLevel();
        // The limit is tested again because 19 comes here directly, without passing 5. The
        // dexterity level must be above the sword level: at sword level 0 a dexterity level of 1
        // is enough for the free lesson in 31, while at sword level 1 it takes 2 for the paid one
        // in 32.
        if (level >= 2)
            allTaught();
        else if (getDexterityLevel(avatar) <= level)
            tooClumsy();
        else
            then(level == 0 ? 31 : 32);
        return true;
    }
    case 31:
        sayVoiced(duncan, "As thanks, let me show you another way with a two-handed sword.");
        sayVoiced(avatar, "Gladly.");
        sayVoiced(duncan, "This is the spin shot: turn on your heel and let the blade's weight carry it round.");
        // The raised level is what sends the next visit past this free lesson to the paid one.
        raiseTwoHandedLevel();
        then(33);
        return true;
    case 33:
        triggerItem(duncan, 1);
        end();
        return true;
    case 32:
        // The price is written out in this line, while 23 and 25 work with LessonPrice, so a
        // change to one must be made in the other.
        sayVoiced(duncan, "I can teach you one more shot with the two-handed sword, for 2500 gold.");
        addChoice(23, nullptr, "Yes, that is a fair price.");
        addChoice(24, nullptr, "That is too much money.");
        offerChoices();
        return true;
    case 23:
        // Having exactly LessonPrice is enough, since only a smaller sum is turned away to 26.
        then(countItem(avatar, GoldType) < LessonPrice ? 26 : 25);
        return true;
    case 24:
        sayVoiced(duncan, "Come back when you can afford it.");
        end();
        return true;
    case 26:
        sayVoiced(duncan, "You do not have the money. Come back when you do.");
        end();
        return true;
    case 25:
        addGesture(avatar, duncantalk::AvatarGesture, duncantalk::GestureDelay);
        addGesture(duncan, duncantalk::DuncanGesture, duncantalk::GestureDelay);
        // Relies on the count made in 23 and doesn't check again, so no other state may lead here
        // without that test. The same sum leaves the avatar and reaches Duncan.
        removeItemQuantity(avatar, GoldType, LessonPrice);
        giveItemQuantity(duncan, GoldType, LessonPrice);
        sayVoiced(duncan, "Feint low, and when he drops his guard, bring the blade down on his head.");
        raiseTwoHandedLevel();
        // The talk moves to a state of its own for the trigger, as 31 does with 33. The two
        // lessons differ there in the number passed to triggerItem, 1 for the first and 2 for the
        // second.
        then(34);
        return true;
    case 34:
        triggerItem(duncan, 2);
        end();
        return true;
    // This pair of numbers shares one reply, as 36 and 100 do below. None of them changes a flag,
    // an item or a level.
    case 35:
    case 101:
        sayVoiced(duncan, "You learn quickly!");
        sayVoiced(duncan, "I wonder why Tydus would accuse such a fine fellow.");
        end();
        return true;
    case 36:
    case 100:
        sayVoiced(duncan, "Excellent! Thanks again for my dagger, and good luck with the spin shot. Goodbye!");
        end();
        return true;
    case 16:
        sayVoiced(duncan, "The thief will not get away! Prepare to die!");
        end();
        return true;
    default:
        return false;
    }
}

/*
 * Holds a long branching talk built round a trade of the magic shield for the writ. Step 1 reads
 * the flags from earlier talks and resumes at the stage reached: first meeting, offer refused,
 * shield sought, trade done, shrine cleansed. Within a talk, small helpers add the recurring
 * choices, and the chosen number becomes the next step. The gossip steps lead back to Information,
 * whose Sigil topic opens the offer in 28, 52 and 53. The trade itself takes one of two roads,
 * depending on whether Seline is alive, and both pass through exchange().
 */
#include "talk/dialogues/BatistaConversationProcess.h"

namespace batistatalk {

constexpr int FirstBatistaConvo = 46;
constexpr int ShieldQuestReceived = 47;
constexpr int HonestyCleansed = 49;
constexpr int MetBatista = 70;
constexpr int BatistaDissedTydus = 71;
constexpr int TydusDissedBatista = 72;
constexpr int SelineDead = 217;
constexpr int ShieldQuestDone = 381;
constexpr int ShieldQuestRefused = 408;
constexpr int OfferJournal = 660;
constexpr int AvatarGesture = 125;
constexpr int BatistaGesture = 126;
constexpr std::int32_t GestureDelay = 1000;

// These are step numbers that serve both as choice targets and as case labels. A new value must
// not coincide with another case in step(), or the switch will not compile.
constexpr std::int32_t Information = 10;
constexpr std::int32_t Sigil = 25;
constexpr std::int32_t Rozavud = 26;
constexpr std::int32_t Mantra = 27;
constexpr std::int32_t WritFirst = 34;
constexpr std::int32_t HandOver = 51;
constexpr const char* AskInformation = "I am looking for some information.";
constexpr const char* AskRozavud = "Where is the Rozavud?";
constexpr const char* AskSigil = "I am looking for the Sigil of Honesty.";
constexpr const char* AskMantra = "What is the mantra of the Shrine of Honesty?";
constexpr const char* AskWritFirst = "First give me the writ, then you get the shield.";
constexpr const char* DontLie = "You should not lie.";
constexpr const char* LiedToMyFace = "I cannot believe you lied to my face.";

} // namespace batistatalk

BatistaConversationProcess::BatistaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("BatistaConversationProcess");
    init({Npc});
}

// Both choices lead to the same goodbye, since step 9 merely passes on to 7; the flag decides
// whether the avatar can use the name. The helper also shows the menu, so it must be the last call
// after the other choices have been added.
void BatistaConversationProcess::farewell()
{
    if (getFlag(batistatalk::MetBatista))
        addChoice(7, nullptr, "Goodbye, Batista.");
    else
        addChoice(9, nullptr, "Goodbye.");
    offerChoices();
}

void BatistaConversationProcess::information(bool withFarewell)
{
    addChoice(batistatalk::Information, nullptr, batistatalk::AskInformation);
    // With withFarewell set, the menu is completed and shown through farewell(). Without it the
    // caller has to add what is left and call offerChoices itself.
    if (withFarewell)
        farewell();
}

// Adds a single choice and leaves the menu open, so steps 4 and WritFirst can put their own option
// after it. The flag decides the road of the whole trade: 37 when Seline is dead, 36 when she is
// alive.
void BatistaConversationProcess::bargainOptions()
{
    if (getFlag(batistatalk::SelineDead))
        addChoice(37, nullptr, "I will give it to you. Then I want to watch you help Seline.");
    else
        addChoice(36, nullptr, "First tell me why you lied about Seline.");
}

// Swaps the two items and closes the quest. It checks nothing itself but relies on step 1, which
// counts a shield before it opens the bargain in step 4. The flag belongs here with the swap:
// without it step 1 would still take the trade as open and ask for a shield that is already gone.
void BatistaConversationProcess::exchange()
{
    NPCRecord* avatar = avatarRecord();
    NPCRecord* batista = getParticipant(0);
    takeItem(avatar, Shield, 0);
    giveItem(batista, Shield, 0, 0);
    takeItem(batista, Writ, 0);
    giveItem(avatar, Writ, 0, 1);
    setFlag(batistatalk::ShieldQuestDone);
}

// Speaks the accusation shared by steps 43, 45 and 47. It neither says goodbye nor ends the talk,
// because each of those steps adds its own closing line.
void BatistaConversationProcess::reproach()
{
    NPCRecord* batista = getParticipant(0);
    sayVoiced(batista, "Everyone lies, Avatar. You too.");
    sayVoiced(batista, "You let the people believe you can save the world.");
    sayVoiced(batista, "When this evil is gone, others will come.");
    sayVoiced(batista, "Will you go on being their saviour for ever?");
}

bool BatistaConversationProcess::step(std::int32_t current)
{
    NPCRecord* batista = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The tests go from the earliest stage to the latest, and each assumes that the ones
        // before it have been passed. For example, with the first talk held, the quest received
        // and a shield carried, the talk goes to step 4; without the shield it ends after one
        // reminder.
        if (!getFlag(batistatalk::FirstBatistaConvo)) {
            // Set at the start, so even a talk left at the first menu counts, and the next one
            // opens with "Hello again."
            setFlag(batistatalk::FirstBatistaConvo);
            sayVoiced(batista, "Well, hello. What can I do for you?");
            then(6);
        } else if (!getFlag(batistatalk::ShieldQuestReceived)) {
            // A refusal is looked at only while the quest has not been received. That is why the
            // refused flag can stay set after a change of mind: once ShieldQuestReceived is set,
            // this branch is no longer reached.
            if (getFlag(batistatalk::ShieldQuestRefused)) {
                sayVoiced(batista, "Have you changed your mind about the shield?");
                then(5);
            } else {
                sayVoiced(batista, "Hello again.");
                then(6);
            }
        } else if (!getFlag(batistatalk::ShieldQuestDone)) {
            // One shield is enough. The count is taken anew at the start of a talk, so losing the
            // shield again brings back the reminder.
            if (countItem(avatar, Shield) > 0) {
                then(4);
            } else {
                sayVoiced(batista, "Find the shield first, then we will talk.");
                end();
            }
        } else if (!getFlag(batistatalk::HonestyCleansed)) {
            sayVoiced(batista, "I am far too busy to talk now.");
            end();
        } else {
            then(50);
        }
        return true;
    case 100:
        // The greeting follows the same early stages as step 1 but sets no flag, so hearing it
        // does not count as the first talk.
        if (!getFlag(batistatalk::FirstBatistaConvo))
            sayLineUnstaged(batista, "Hello, stranger.");
        else if (!getFlag(batistatalk::ShieldQuestReceived))
            sayLineUnstaged(batista, "Hello, Avatar.");
        else
            sayLineUnstaged(batista, "Avatar! Hello!");
        end();
        return true;
    case 6:
        // The name can be asked until step 11 has answered it. This menu adds its own plain
        // goodbye instead of calling farewell(), so the wording stays the same after the
        // introduction.
        if (!getFlag(batistatalk::MetBatista))
            addChoice(11, nullptr, "Hello, good lady. What is your name?");
        addChoice(batistatalk::Information, nullptr, batistatalk::AskInformation);
        addChoice(9, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case 7:
        sayVoiced(batista, "Goodbye, Avatar.");
        end();
        return true;
    case 9:
        then(7);
        return true;
    case 8:
        triggerItem(batista, 1);
        end();
        return true;
    case 11:
        sayVoiced(batista, "I am Batista. Charmed to meet you, Avatar.");
        // From here on, farewell() offers the goodbye with the name, including in the menus later
        // in this same talk.
        setFlag(batistatalk::MetBatista);
        addChoice(13, nullptr, "What makes you think I am the Avatar?");
        addChoice(12, nullptr, "How did you know I am the Avatar?");
        addChoice(batistatalk::Information, nullptr, batistatalk::AskInformation);
        offerChoices();
        return true;
    case 12:
        sayVoiced(batista, "I make handsome strangers my business.");
        sayVoiced(batista, "I may be dangerous in my own way, but I will not hurt you.");
        sayVoiced(batista, "Now, what can I do for you?");
        addChoice(14, nullptr, "How are you dangerous?");
        information();
        return true;
    case 13:
        sayVoiced(batista, "Who else would roam Esterwold solving everyone's problems?");
        sayVoiced(batista, "Oh, I know all about you.");
        sayVoiced(batista, "Everyone does.");
        information();
        return true;
    case 14:
        sayVoiced(batista, "My charms are dangerous.");
        sayVoiced(batista, "And as a mage I am not to be taken lightly.");
        addChoice(15, nullptr, "Most people here are mages, I suppose.");
        information();
        return true;
    case 15:
        sayVoiced(batista, "Not all mages are equal.");
        sayVoiced(batista, "Tydus, for one, is a rank amateur.");
        // An avatar who has already heard Tydus's side can confront Batista with it; the others
        // can only ask who he is. Both roads lead to talk about the avatar, through 19 or 22 to
        // step 21.
        if (getFlag(batistatalk::TydusDissedBatista))
            addChoice(16, nullptr, "Tydus claims to be the better mage.");
        else
            addChoice(17, nullptr, "Who is Tydus?");
        information();
        return true;
    case 16:
        sayVoiced(batista, "He said what? What else did he say?");
        addChoice(20, nullptr, "He told me not to trust you.");
        addChoice(19, nullptr, "He said you were lovers and he left you.");
        addChoice(18, nullptr, "I am sorry, I have to go.");
        offerChoices();
        return true;
    case 17:
        sayVoiced(batista, "Tydus is a little man who pesters me.");
        sayVoiced(batista, "He will learn his lesson one day.");
        sayVoiced(batista, "I do not suffer fools.");
        addChoice(22, nullptr, "How does he pester you?");
        information();
        return true;
    case 18:
        sayVoiced(batista, "Go, then. I must conjure up something special for Tydus.");
        end();
        return true;
    case 19:
        sayVoiced(batista, "I left him, not he me!");
        sayVoiced(batista, "That little worm.");
        sayVoiced(batista, "But I would rather talk about you.");
        // Step 19 can be reached straight from 16 or by way of 20, and either way the insult is
        // recorded for good.
        setFlag(batistatalk::BatistaDissedTydus);
        addChoice(21, nullptr, "Why do you want to talk about me?");
        information();
        return true;
    case 20:
        sayVoiced(batista, "The moons will fall before Tydus tells the truth.");
        sayVoiced(batista, "Do not listen to him.");
        addChoice(19, nullptr, "He said you were lovers and he left you.");
        addChoice(18, nullptr, "I have to go.");
        offerChoices();
        return true;
    case 21:
        sayVoiced(batista, "You must have such wonderful stories to tell.");
        addChoice(24, nullptr, "I would rather not talk about myself.");
        addChoice(23, nullptr, "I have a few stories.");
        information();
        return true;
    case 22:
        sayVoiced(batista, "He loves me, and he plays silly pranks to show it.");
        sayVoiced(batista, "Enough of him. Let us talk about you.");
        addChoice(21, nullptr, "Why do you want to talk about me?");
        information();
        return true;
    case 23:
        sayVoiced(batista, "I would love to hear them!");
        sayVoiced(avatar, "It all began the first time I was called to Esterwold.");
        sayVoiced(avatar, "I was standing in a stone circle when...");
        sayVoiced(batista, "Oh! I just remembered something I must do. Another time.");
        end();
        return true;
    case 24:
        sayVoiced(batista, "So modest. Then what would you like to talk about?");
        information();
        return true;
    // The hub of the talk. Each of its three topics offers the other two again, so the player can
    // go round them in any order, and farewell() always leaves a way out. Only the Sigil topic
    // adds the choice that leads on to the offer in step 28.
    case batistatalk::Information:
        sayVoiced(batista, "I will help you any way I can.");
        addChoice(batistatalk::Rozavud, nullptr, batistatalk::AskRozavud);
        addChoice(batistatalk::Sigil, nullptr, batistatalk::AskSigil);
        addChoice(batistatalk::Mantra, nullptr, batistatalk::AskMantra);
        farewell();
        return true;
    case batistatalk::Sigil:
        sayVoiced(batista, "The sigil is the Writ of Honesty. I have it, and it is yours for a small favour.");
        addChoice(28, nullptr, "What do you need?");
        addChoice(batistatalk::Mantra, nullptr, batistatalk::AskMantra);
        addChoice(batistatalk::Rozavud, nullptr, batistatalk::AskRozavud);
        farewell();
        return true;
    case batistatalk::Rozavud:
        sayVoiced(batista, "Ask Tydus about the Rozavud.");
        addChoice(batistatalk::Sigil, nullptr, batistatalk::AskSigil);
        addChoice(batistatalk::Mantra, nullptr, batistatalk::AskMantra);
        farewell();
        return true;
    case batistatalk::Mantra:
        sayVoiced(batista, "You do not know the mantra?");
        sayVoiced(batista, "Then how could I say it without telling it to you?");
        addChoice(batistatalk::Rozavud, nullptr, batistatalk::AskRozavud);
        addChoice(batistatalk::Sigil, nullptr, batistatalk::AskSigil);
        farewell();
        return true;
    case 28:
        // The flag is read here for the story and again in bargainOptions() for the trade. If
        // Seline is alive at the offer but dead when the shield is brought, the talk moves from
        // the illness told here to the choice of watching Batista help her.
        sayVoiced(batista, getFlag(batistatalk::SelineDead)
                               ? "My friend Seline was killed, and I can help her with a powerful artifact of hers."
                               : "My friend Seline is ill, and I can heal her with a powerful artifact of hers.");
        sayVoiced(batista, "It is a magic shield in her house. Bring it to me and the writ is yours.");
        then(52);
        return true;
    case 52:
        // The trigger has a step of its own between the spoken offer and the menu, which follows
        // in 53.
        triggerItem(batista, 2);
        then(53);
        return true;
    case 53:
        // The entry is written when the offer is heard, before the player answers, so refusing or
        // leaving does not keep it out of the journal. Its own number keeps it from being added
        // twice.
        addJournalEntryOnce(batistatalk::OfferJournal,
                            makeUiLine("Batista of Vezereve will give me the Writ of Honesty for the magic shield "
                                       "in Seline's house."),
                            false);
        addChoice(30, nullptr, "Very well, I will find the shield.");
        addChoice(31, nullptr, "I will not get the shield.");
        addChoice(batistatalk::Mantra, nullptr, batistatalk::AskMantra);
        addChoice(batistatalk::Rozavud, nullptr, batistatalk::AskRozavud);
        // Leaving by this goodbye sets neither quest flag. The next talk then starts at the
        // general menu in step 6, while the refusal in 31 makes it start with the question in step
        // 5.
        farewell();
        return true;
    case 30:
        sayVoiced(batista, "I will reward you beyond your imagining.");
        sayVoiced(batista, "Now be on your way.");
        // Only this step and 32 set the flag that makes step 1 look for the shield, so carrying
        // the shield beforehand does not open the trade.
        setFlag(batistatalk::ShieldQuestReceived);
        end();
        return true;
    case 31:
        sayVoiced(batista, "Then we have nothing more to talk about until you change your mind.");
        setFlag(batistatalk::ShieldQuestRefused);
        end();
        return true;
    case 5:
        addChoice(33, nullptr, "No, I am not getting the shield.");
        addChoice(32, nullptr, "Yes, I have decided to get it.");
        offerChoices();
        return true;
    case 32:
        sayVoiced(batista, "Wonderful! You will be rewarded.");
        setFlag(batistatalk::ShieldQuestReceived);
        end();
        return true;
    // A repeated refusal needs no flag: the one from step 31 is still set, so the next talk asks
    // the same question again.
    case 33:
        sayVoiced(batista, "Then we have nothing to talk about.");
        end();
        return true;
    case 4:
        sayVoiced(batista, "I see my shield! Hand it over.");
        sayVoiced(batista, "I will give you the writ, and more.");
        bargainOptions();
        // Asking for the writ first is no real alternative. It leads to a step that repeats the
        // terms and offers the same bargain choice again.
        addChoice(batistatalk::WritFirst, nullptr, batistatalk::AskWritFirst);
        offerChoices();
        return true;
    case batistatalk::WritFirst:
        sayVoiced(batista, "No shield, no sigil.");
        sayVoiced(batista, "That is the deal.");
        bargainOptions();
        addChoice(39, nullptr, "I will not give you the shield.");
        offerChoices();
        return true;
    // Nothing changes hands and no flag is set, so the avatar can come back with the shield and
    // start again at step 4.
    case 39:
        sayVoiced(batista, "Out! Come back when you change your mind.");
        end();
        return true;
    case 36:
        sayVoiced(batista, "Lied? I never lied.");
        sayVoiced(avatar, "Seline is healthy, and she is no friend of yours.");
        sayVoiced(batista, "A little lie, then. What of it?");
        sayVoiced(batista, "Do you not lie to the people, making them believe you can save the world?");
        sayVoiced(batista, "When this evil is gone, others will come.");
        sayVoiced(batista, "Think about that.");
        addChoice(46, nullptr, batistatalk::DontLie);
        addChoice(49, nullptr, "How can I trust you with the writ?");
        // Step 44 is a side remark: it offers 46 and 49 again but not itself, so this road always
        // narrows to the exchange offered there.
        addChoice(44, nullptr, batistatalk::LiedToMyFace);
        offerChoices();
        return true;
    case 44:
        sayVoiced(batista, "I also lied about being attracted to you.");
        addChoice(46, nullptr, batistatalk::DontLie);
        addChoice(49, nullptr, "How can I trust you?");
        offerChoices();
        return true;
    // The two steps share their menu and differ in the first line, hence the test of current. This
    // is the one place that offers HandOver, so while Seline lives the avatar must hear the
    // excuses in 36 before he can trade.
    case 46:
    case 49:
        sayVoiced(batista, current == 46 ? "Do not lecture me." : "Each of us has what the other wants.");
        sayVoiced(batista, "An even exchange, then.");
        addChoice(batistatalk::WritFirst, nullptr, batistatalk::AskWritFirst);
        addChoice(batistatalk::HandOver, nullptr, "Here is your shield. Give me the writ.");
        offerChoices();
        return true;
    case batistatalk::HandOver:
        addGesture(avatar, batistatalk::AvatarGesture, batistatalk::GestureDelay);
        addGesture(batista, batistatalk::BatistaGesture, batistatalk::GestureDelay);
        sayVoiced(batista, "That was not so hard, was it? Goodbye.");
        // Both gestures are queued before the swap, the avatar's first and then Batista's, as in
        // step 37.
        exchange();
        end();
        return true;
    case 37:
        sayVoiced(batista, "Agreed.");
        sayVoiced(avatar, "And the writ.");
        sayVoiced(batista, "Of course. Give me the shield.");
        addGesture(avatar, batistatalk::AvatarGesture, batistatalk::GestureDelay);
        addGesture(batista, batistatalk::BatistaGesture, batistatalk::GestureDelay);
        // The swap is complete before the argument about Seline begins. Whatever the avatar says
        // in steps 38 to 47, he keeps the writ and the quest stays done.
        exchange();
        sayVoiced(avatar, "Help her, then.");
        then(38);
        return true;
    case 38:
        sayVoiced(batista, "It will take a long time to get ready.");
        // Doubting her at once leads to 43, and patience leads to 42, where she admits that she
        // cannot do it. Both roads end in reproach(), from 43 directly and from 42 through 47 or
        // 45.
        addChoice(43, nullptr, "You cannot really help her, can you?");
        addChoice(42, nullptr, "That is all right. I can wait.");
        offerChoices();
        return true;
    case 42:
        sayVoiced(batista, "I cannot raise Seline.");
        sayVoiced(batista, "Let us forget about it.");
        addChoice(47, nullptr, batistatalk::DontLie);
        addChoice(45, nullptr, batistatalk::LiedToMyFace);
        offerChoices();
        return true;
    case 43:
        sayVoiced(batista, "What are you saying?");
        sayVoiced(avatar, "You are lying.");
        reproach();
        sayVoiced(batista, "Goodbye.");
        end();
        return true;
    case 45:
        reproach();
        sayVoiced(batista, "Goodbye.");
        end();
        return true;
    case 47:
        sayVoiced(batista, "Do not lecture me.");
        reproach();
        sayVoiced(batista, "Now I must get back to work.");
        end();
        return true;
    case 35:
        addGesture(avatar, batistatalk::AvatarGesture, batistatalk::GestureDelay);
        addGesture(batista, batistatalk::BatistaGesture, batistatalk::GestureDelay);
        sayVoiced(batista, "Thank you, my sweet man. Now I must get back to work.");
        exchange();
        end();
        return true;
    case 40:
        sayVoiced(batista, "Too bad. If you have to go, goodbye.");
        end();
        return true;
    case 41:
        sayVoiced(batista, "I would love that, but I am far too busy.");
        end();
        return true;
    case 48:
        sayVoiced(batista, "Yeah. Goodbye.");
        end();
        return true;
    // The last stage, reached once the quest is done and the shrine cleansed. It sets no flag, so
    // later talks repeat the apology.
    case 50:
        sayVoiced(batista, "I am sorry for how I behaved. I wanted revenge on Tydus, and it clouded my judgement.");
        sayVoiced(batista, "Goodbye, Avatar.");
        end();
        return true;
    default:
        return false;
    }
}

/*
 * Runs the talk as a table of numbered steps, where each call speaks its lines and then names the
 * next step, offers a menu or ends. Step 1 picks the opening from the notes the avatar carries and
 * from the story flags. Before compassion is cleansed the talk circles between questions about the
 * mayor and the poor; afterwards it turns to the charity money. Carrying the notes overrides both
 * and leads to the unmasking. Two lambdas build the closing parts of the menus, so they must run
 * after a step's own choices.
 */
#include "talk/dialogues/KilliganConversationProcess.h"

namespace killigantalk {

// Flag numbers are shared with other dialogues. KimberlyConversationProcess sets 7 when the avatar
// promises to find the money, which opens the money questions here, and reads 441 after it is set
// here. Renumbering one side alone would cut that link.
constexpr int CompassionCleansed = 2;
constexpr int RaidHappened = 3;
constexpr int PromisedMoney = 7;
constexpr int MoneyStolen = 23;
constexpr int MayorInMillbrook = 76;
constexpr int MetKilligan = 403;
constexpr int Admitted = 441;
constexpr int MayorGuard = 570;
constexpr int StoreroomGuard = 571;

constexpr std::int32_t Questions = 4;
constexpr std::int32_t Poor = 5;
constexpr std::int32_t Farewell = 6;
constexpr std::int32_t MayorThinks = 7;
constexpr std::int32_t WhereMayor = 8;
constexpr std::int32_t After = 9;
constexpr std::int32_t HowThings = 10;
constexpr std::int32_t OnMyWay = 11;
constexpr std::int32_t Stole = 12;
constexpr std::int32_t Return = 13;
constexpr std::int32_t Unmasked = 14;
constexpr const char* AskWhereMayor = "Where is the mayor?";
constexpr const char* AskMayorThinks = "What does the mayor think of sending the poor away?";
constexpr const char* AskPoor = "Why? What have the poor done?";
constexpr const char* AskReturn = "Do you plan to return the money?";
constexpr const char* AskStole = "I heard you stole charity funds.";
constexpr const char* AskHowThings = "How are things now?";
constexpr const char* SayOnMyWay = "I'll be on my way.";

} // namespace killigantalk

KilliganConversationProcess::KilliganConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("KilliganConversationProcess");
    init({Npc});
}

bool KilliganConversationProcess::step(std::int32_t current)
{
    NPCRecord* killigan = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    const bool raid = getFlag(killigantalk::RaidHappened);
    // Adds the last choice and shows the menu at once, so a choice added after this call would
    // come too late for it. The wording is shorter once flag 3 is set.
    auto farewell = [this, raid] {
        addChoice(killigantalk::Farewell, nullptr, raid ? "Farewell." : "Farewell, then. Good day to you.");
        offerChoices();
    };
    // Builds the menu for the talk after the cleansing, leaving out the topic just answered. Step
    // 9 matches no topic, so with flag 7 set it gets all four choices, and without it only the
    // last two. After step 12 the list is return, how things are, and leave; the omitted question
    // comes back as soon as another one is answered.
    auto moneyOptions = [this](std::int32_t answered) {
        if (getFlag(killigantalk::PromisedMoney)) {
            if (answered != killigantalk::Return)
                addChoice(killigantalk::Return, nullptr, killigantalk::AskReturn);
            if (answered != killigantalk::Stole)
                addChoice(killigantalk::Stole, nullptr, killigantalk::AskStole);
        }
        if (answered != killigantalk::HowThings)
            addChoice(killigantalk::HowThings, nullptr, killigantalk::AskHowThings);
        addChoice(killigantalk::OnMyWay, nullptr, killigantalk::SayOnMyWay);
        offerChoices();
    };
    switch (current) {
    case 1:
        // Tested before the flags, so the notes force the confrontation at any stage of the story,
        // even on a first meeting. They are only checked for here and stay with the avatar.
        if (hasItem(avatar, Notes, 0)) {
            sayVoiced(avatar, "How long have you been spying for the Usurper, Killigan?");
            sayVoiced(killigan, "Spying? Nonsense!");
            sayVoiced(avatar, "These notes were in your storeroom.");
            sayVoiced(killigan, "I have never seen them before.");
            sayVoiced(avatar, "Do not lie to me.");
            sayVoiced(killigan, "Please, do not turn me in! It was better with the columns!");
            sayVoiced(killigan, "The Usurper plans to... no, I have said too much.");
            then(killigantalk::Unmasked);
        } else if (getFlag(killigantalk::CompassionCleansed)) {
            // With the money still in his hands he can be questioned about it. Once flag 23 is set
            // the talk closes after two lines and step 9 is never offered.
            if (!getFlag(killigantalk::MoneyStolen)) {
                sayVoiced(killigan, "I cannot help you, and I will not.");
                then(killigantalk::After);
            } else {
                sayVoiced(killigan, "The priestess' money was stolen from me, so I cannot pay it back.");
                sayVoiced(killigan, "Strange, is it not?");
                end();
            }
        } else if (getFlag(killigantalk::MetKilligan)) {
            sayVoiced(killigan, "You again. What do you want?");
            then(killigantalk::Questions);
        } else {
            // Marks the first meeting before anything is said, so the next visit takes the short
            // greeting above. Both greetings lead to the same questions.
            setFlag(killigantalk::MetKilligan);
            sayVoiced(killigan, "My employer has awaited you, Avatar.");
            sayVoiced(avatar, "Who is your employer?");
            sayVoiced(killigan, "The mayor, of course.");
            sayVoiced(killigan, "This city must be rid of its human refuse.");
            then(killigantalk::Questions);
        }
        return true;
    case killigantalk::Unmasked:
        // The event is raised in a step of its own, reached only from the confrontation in step 1.
        triggerItem(killigan, 1);
        end();
        return true;
    case killigantalk::Questions:
        // With flag 3 set this menu has four choices, otherwise three.
        if (raid)
            addChoice(killigantalk::WhereMayor, nullptr, killigantalk::AskWhereMayor);
        addChoice(killigantalk::MayorThinks, nullptr, killigantalk::AskMayorThinks);
        addChoice(killigantalk::Poor, nullptr, killigantalk::AskPoor);
        farewell();
        return true;
    case killigantalk::Poor:
        sayVoiced(killigan, "The poor contribute nothing. Out with them.");
        sayVoiced(avatar, "This is the city of compassion!");
        sayVoiced(killigan, "Compassion is foolishness.");
        sayVoiced(killigan, "It feeds the lazy.");
        sayVoiced(killigan, "Now let me pass.");
        if (raid)
            addChoice(killigantalk::WhereMayor, nullptr, killigantalk::AskWhereMayor);
        addChoice(killigantalk::MayorThinks, nullptr, "What does the mayor think?");
        farewell();
        return true;
    case killigantalk::Farewell:
    case killigantalk::OnMyWay:
        end();
        return true;
    case killigantalk::MayorThinks:
        sayVoiced(killigan, "The mayor now accepts the necessary chore.");
        sayVoiced(avatar, "And Lord Harrowmere?");
        sayVoiced(killigan, "Lord Harrowmere does nothing, as always.");
        if (getFlag(killigantalk::MayorInMillbrook))
            addChoice(killigantalk::WhereMayor, nullptr, killigantalk::AskWhereMayor);
        addChoice(killigantalk::Poor, nullptr, killigantalk::AskPoor);
        addChoice(killigantalk::Farewell, nullptr, "Farewell.");
        offerChoices();
        return true;
    case killigantalk::WhereMayor:
        sayVoiced(killigan, "That is none of your business.");
        sayVoiced(killigan, "You look tired. Why not rest a while?");
        sayVoiced(avatar, "Where is he, Killigan?");
        sayVoiced(killigan, "Fine! He went to Millbrook after his daughter.");
        sayVoiced(killigan, "Now leave me be.");
        // The avatar can ask this again by way of step 5 or 7, so the entry is guarded by number
        // 570 to keep it from being written twice.
        addJournalEntryOnce(killigantalk::MayorGuard, makeUiLine("The mayor went to Millbrook after his daughter."), false);
        addChoice(killigantalk::MayorThinks, nullptr, "What does the mayor think?");
        addChoice(killigantalk::Poor, nullptr, killigantalk::AskPoor);
        addChoice(killigantalk::Farewell, nullptr, "Right. Farewell.");
        offerChoices();
        return true;
    case killigantalk::After:
        moneyOptions(killigantalk::After);
        return true;
    case killigantalk::HowThings:
        sayVoiced(killigan, "This restoration of compassion is a terrible error. It will not last.");
        moneyOptions(killigantalk::HowThings);
        return true;
    case killigantalk::Stole:
        sayVoiced(killigan, "I was only following orders.");
        moneyOptions(killigantalk::Stole);
        return true;
    case killigantalk::Return:
        sayVoiced(killigan, "Lord Harrowmere absolved the mayor and me.");
        sayVoiced(killigan, "The money stays safe in my storeroom until the law decrees otherwise.");
        // Records that he has admitted to holding the money. Kimberly's step 28 reads this flag
        // and then lets the avatar report the refusal even without the money in hand.
        setFlag(killigantalk::Admitted);
        sayVoiced(killigan, "Now, if you will excuse me.");
        addJournalEntryOnce(killigantalk::StoreroomGuard, makeUiLine("Killigan keeps the charity funds in his storeroom."), false);
        moneyOptions(killigantalk::Return);
        return true;
    case 100:
        // No step or choice in this table leads to 100, so it is entered from outside. It gives
        // one remark without a menu and changes no flags.
        if (getFlag(killigantalk::CompassionCleansed))
            sayVoiced(killigan, "Hmph.");
        else
            sayLineUnstaged(killigan, "Hello.");
        end();
        return true;
    default:
        return false;
    }
}

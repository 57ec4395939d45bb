#include "talk/dialogues/KilliganConversationProcess.h"

namespace {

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

} // namespace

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
    const bool raid = getFlag(RaidHappened);
    auto farewell = [this, raid] {
        addChoice(Farewell, nullptr, raid ? "Farewell." : "Farewell, then. Good day to you.");
        offerChoices();
    };
    auto moneyOptions = [this](std::int32_t answered) {
        if (getFlag(PromisedMoney)) {
            if (answered != Return)
                addChoice(Return, nullptr, AskReturn);
            if (answered != Stole)
                addChoice(Stole, nullptr, AskStole);
        }
        if (answered != HowThings)
            addChoice(HowThings, nullptr, AskHowThings);
        addChoice(OnMyWay, nullptr, SayOnMyWay);
        offerChoices();
    };
    switch (current) {
    case 1:
        if (hasItem(avatar, Notes, 0)) {
            sayVoiced(avatar, "How long have you been spying for the Usurper, Killigan?");
            sayVoiced(killigan, "Spying? Nonsense!");
            sayVoiced(avatar, "These notes were in your storeroom.");
            sayVoiced(killigan, "I have never seen them before.");
            sayVoiced(avatar, "Do not lie to me.");
            sayVoiced(killigan, "Please, do not turn me in! It was better with the columns!");
            sayVoiced(killigan, "The Usurper plans to... no, I have said too much.");
            then(Unmasked);
        } else if (getFlag(CompassionCleansed)) {
            if (!getFlag(MoneyStolen)) {
                sayVoiced(killigan, "I cannot help you, and I will not.");
                then(After);
            } else {
                sayVoiced(killigan, "The priestess' money was stolen from me, so I cannot pay it back.");
                sayVoiced(killigan, "Strange, is it not?");
                end();
            }
        } else if (getFlag(MetKilligan)) {
            sayVoiced(killigan, "You again. What do you want?");
            then(Questions);
        } else {
            setFlag(MetKilligan);
            sayVoiced(killigan, "My employer has awaited you, Avatar.");
            sayVoiced(avatar, "Who is your employer?");
            sayVoiced(killigan, "The mayor, of course.");
            sayVoiced(killigan, "This city must be rid of its human refuse.");
            then(Questions);
        }
        return true;
    case Unmasked:
        triggerItem(killigan, 1);
        end();
        return true;
    case Questions:
        if (raid)
            addChoice(WhereMayor, nullptr, AskWhereMayor);
        addChoice(MayorThinks, nullptr, AskMayorThinks);
        addChoice(Poor, nullptr, AskPoor);
        farewell();
        return true;
    case Poor:
        sayVoiced(killigan, "The poor contribute nothing. Out with them.");
        sayVoiced(avatar, "This is the city of compassion!");
        sayVoiced(killigan, "Compassion is foolishness.");
        sayVoiced(killigan, "It feeds the lazy.");
        sayVoiced(killigan, "Now let me pass.");
        if (raid)
            addChoice(WhereMayor, nullptr, AskWhereMayor);
        addChoice(MayorThinks, nullptr, "What does the mayor think?");
        farewell();
        return true;
    case Farewell:
    case OnMyWay:
        end();
        return true;
    case MayorThinks:
        sayVoiced(killigan, "The mayor now accepts the necessary chore.");
        sayVoiced(avatar, "And Lord Harrowmere?");
        sayVoiced(killigan, "Lord Harrowmere does nothing, as always.");
        if (getFlag(MayorInMillbrook))
            addChoice(WhereMayor, nullptr, AskWhereMayor);
        addChoice(Poor, nullptr, AskPoor);
        addChoice(Farewell, nullptr, "Farewell.");
        offerChoices();
        return true;
    case WhereMayor:
        sayVoiced(killigan, "That is none of your business.");
        sayVoiced(killigan, "You look tired. Why not rest a while?");
        sayVoiced(avatar, "Where is he, Killigan?");
        sayVoiced(killigan, "Fine! He went to Millbrook after his daughter.");
        sayVoiced(killigan, "Now leave me be.");
        addJournalEntryOnce(MayorGuard, makeUiLine("The mayor went to Millbrook after his daughter."), false);
        addChoice(MayorThinks, nullptr, "What does the mayor think?");
        addChoice(Poor, nullptr, AskPoor);
        addChoice(Farewell, nullptr, "Right. Farewell.");
        offerChoices();
        return true;
    case After:
        moneyOptions(After);
        return true;
    case HowThings:
        sayVoiced(killigan, "This restoration of compassion is a terrible error. It will not last.");
        moneyOptions(HowThings);
        return true;
    case Stole:
        sayVoiced(killigan, "I was only following orders.");
        moneyOptions(Stole);
        return true;
    case Return:
        sayVoiced(killigan, "Lord Harrowmere absolved the mayor and me.");
        sayVoiced(killigan, "The money stays safe in my storeroom until the law decrees otherwise.");
        setFlag(Admitted);
        sayVoiced(killigan, "Now, if you will excuse me.");
        addJournalEntryOnce(StoreroomGuard, makeUiLine("Killigan keeps the charity funds in his storeroom."), false);
        moneyOptions(Return);
        return true;
    case 100:
        if (getFlag(CompassionCleansed))
            sayVoiced(killigan, "Hmph.");
        else
            sayLineUnstaged(killigan, "Hello.");
        end();
        return true;
    default:
        return false;
    }
}

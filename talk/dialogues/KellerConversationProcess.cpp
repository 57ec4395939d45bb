#include "talk/dialogues/KellerConversationProcess.h"

namespace {

constexpr int CompassionCleansed = 2;
constexpr int QuestReceived = 78;
constexpr int HonorCleansed = 117;
constexpr int ValorCleansed = 123;
constexpr int LexiconRead = 221;
constexpr int SpiritualityCleansed = 222;
constexpr int KnowsDuskstone = 299;
constexpr int TrainingGuard = 568;
constexpr int ArmourGuard = 569;
constexpr int GiverGesture = 125;
constexpr int TakerGesture = 126;

constexpr std::int32_t Sent = 10;
constexpr std::int32_t Avatar = 9;
constexpr std::int32_t Lout = 8;
constexpr std::int32_t Luck = 11;
constexpr std::int32_t Tips = 12;
constexpr std::int32_t Goodbye = 13;
constexpr std::int32_t Weapons = 14;
constexpr std::int32_t Armour = 15;
constexpr std::int32_t Training = 16;
constexpr std::int32_t Lesson = 17;
constexpr std::int32_t Train = 18;
constexpr std::int32_t Pay = 19;
constexpr std::int32_t TooSlow = 20;
constexpr std::int32_t MagicArmour = 21;
constexpr std::int32_t TooPoor = 22;
constexpr std::int32_t Scene = 23;
constexpr const char* AskTraining = "Training.";
constexpr const char* AskArmour = "Armour.";
constexpr const char* AskWeapons = "Weapons.";
constexpr const char* GotToGo = "I've got to go.";
constexpr const char* OfferLesson = "I can train you as a master swordsman for 300 gold.";

} // namespace

KellerConversationProcess::KellerConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("KellerConversationProcess");
    init({Npc});
}

bool KellerConversationProcess::step(std::int32_t current)
{
    NPCRecord* keller = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    const bool untrained = getOneHandedLevel() == 0;
    auto lessonOffer = [this, keller] {
        sayVoiced(keller, "I could give you a sword lesson for 300 gold.");
        addChoice(Train, nullptr, "Sure, I'd like some training.");
        addChoice(Goodbye, nullptr, "No thanks.");
        offerChoices();
    };
    auto topics = [this](std::int32_t answered) {
        if (answered != Training)
            addChoice(Training, nullptr, AskTraining);
        if (answered != Armour)
            addChoice(Armour, nullptr, AskArmour);
        if (answered != Weapons)
            addChoice(Weapons, nullptr, AskWeapons);
        addChoice(Goodbye, nullptr, GotToGo);
        offerChoices();
    };
    auto greetOptions = [this](const char* leave, std::int32_t leaveState) {
        if (getFlag(QuestReceived))
            addChoice(Sent, nullptr, "I'm a friend. Lord Harrowmere sent me for arms.");
        addChoice(Avatar, nullptr, "I'm the Avatar, and I have come to arm myself.");
        addChoice(leaveState, nullptr, leave);
        offerChoices();
    };
    switch (current) {
    case 1:
        if (!getFlag(CompassionCleansed))
            then(7);
        else if (!getFlag(ValorCleansed) || !getFlag(HonorCleansed))
            then(6);
        else if (!getFlag(LexiconRead) || !getFlag(SpiritualityCleansed))
            then(5);
        else
            then(4);
        return true;
    case 2:
        if (!getFlag(CompassionCleansed))
            sayLineUnstaged(keller, "Hail, stranger!");
        end();
        return true;
    case 4:
        sayVoiced(keller, "I have always respected you, Avatar.");
        sayVoiced(keller, "You are an inspiration to all Esterwold.");
        sayVoiced(keller, "Go well.");
        end();
        return true;
    case 5:
        sayVoiced(keller, "Lord Harrowmere is gone.");
        sayVoiced(keller, "They say he went to confront Dureviriri.");
        if (untrained)
            lessonOffer();
        else
            end();
        return true;
    case 6:
        sayVoiced(keller, "Well done repairing the Shrine of Compassion!");
        if (untrained) {
            lessonOffer();
        } else {
            sayVoiced(keller, "You do not look agile enough for more training yet. Come back when you are.");
            end();
        }
        return true;
    case 7:
        sayVoiced(keller, "What brings you into the weapons house?");
        greetOptions("Stand aside, lout.", Lout);
        return true;
    case Lout:
        sayVoiced(keller, "Only the castle's rule against fighting spares you.");
        sayVoiced(keller, "I ask again: what brings you here?");
        greetOptions(GotToGo, Goodbye);
        return true;
    case Avatar:
    case Sent:
        if (current == Avatar) {
            sayVoiced(keller, "The Avatar! By Lord Harrowmere's word, whatever you want is yours.");
        } else {
            sayVoiced(keller, "Then you are the Avatar, to be treated with all courtesies.");
        }
        sayVoiced(keller, "Would you like some fighting tips?");
        addChoice(Tips, nullptr, "I'd like to hear some tips.");
        addChoice(Luck, nullptr, "No thanks, I'm in a hurry.");
        offerChoices();
        return true;
    case Luck:
        sayVoiced(keller, "Good luck, then.");
        end();
        return true;
    case Tips:
        sayVoiced(keller, "Training, weapons or armour?");
        topics(Tips);
        return true;
    case Goodbye:
        sayVoiced(keller, "Goodbye.");
        end();
        return true;
    case Weapons:
        sayVoiced(keller, "Mass weapons crush, ranged weapons keep the foe at a distance.");
        sayVoiced(keller, "Myself, I like the broadsword.");
        sayVoiced(keller, "But every fighter should carry a bow.");
        sayVoiced(keller, "Get yourself a good one.");
        topics(Weapons);
        return true;
    case Armour:
        sayVoiced(keller, "Leather is light, chain is better, plate is best.");
        sayVoiced(keller, "The heavier it is, the slower you are.");
        addChoice(MagicArmour, nullptr, "What kind of magic armour is there?");
        topics(Armour);
        return true;
    case Training:
        sayVoiced(keller, "Seek out many trainers.");
        sayVoiced(keller, "Each knows something the others do not.");
        if (untrained) {
            sayVoiced(keller, OfferLesson);
            addJournalEntryOnce(TrainingGuard, makeUiLine("Keller, the weapons master, trains swordsmen for 300 gold."),
                                false);
            addChoice(Train, nullptr, "Yes, train me.");
        }
        topics(Training);
        return true;
    case Train:
        if (getDexterityLevel(avatar) < 1)
            then(TooSlow);
        else if (countItem(avatar, GoldType) < LessonPrice)
            then(TooPoor);
        else
            then(Pay);
        return true;
    case Pay:
        then(Lesson);
        return true;
    case Lesson:
        // The price leaves the avatar without reaching Keller.
        removeItemQuantity(avatar, GoldType, LessonPrice);
        sayVoiced(keller, "Then let us begin.");
        addGesture(avatar, GiverGesture, 0);
        addGesture(keller, TakerGesture, 0);
        raiseOneHandedLevel();
        then(Scene);
        return true;
    case Scene:
        triggerItem(keller, 1);
        end();
        return true;
    case TooSlow:
        sayVoiced(keller, "You are not quick enough yet.");
        end();
        return true;
    case MagicArmour:
        sayVoiced(keller, "There is magically enhanced armour.");
        sayVoiced(keller, "A smith in Ravuvor works Duskstone into it.");
        setFlag(KnowsDuskstone);
        addJournalEntryOnce(ArmourGuard,
                            makeUiLine("Keller told me of magic armour, and of a smith in Ravuvor who works "
                                       "Duskstone."),
                            false);
        addChoice(Training, nullptr, AskTraining);
        addChoice(Weapons, nullptr, AskWeapons);
        addChoice(Goodbye, nullptr, GotToGo);
        offerChoices();
        return true;
    case TooPoor:
        sayVoiced(keller, "You lack the money.");
        end();
        return true;
    case 100:
        sayVoiced(keller, "You are a natural! Now, back to my work.");
        end();
        return true;
    default:
        return false;
    }
}

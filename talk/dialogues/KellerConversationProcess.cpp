/*
 * Plays a weapons master whose greeting follows the shrines the avatar has cleansed and who sells
 * a sword lesson. State 1 picks one of four openings: the earliest, 7, leads to a topic menu,
 * while 5 and 6 offer an untrained avatar the lesson directly. A purchase goes through Train,
 * which checks dexterity and gold, then Pay and Lesson, where gold is taken and the skill raised,
 * and last Scene. Three lambdas in step build the shared menus, and each closes with offerChoices,
 * so extra choices must be added before they are called.
 */
#include "talk/dialogues/KellerConversationProcess.h"

namespace kellertalk {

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

// States 8 to 23 have names, while 1, 2, 4 to 7 and 100 stand as plain numbers in the switch. A
// new state needs a number used by neither group, as two equal case labels do not compile.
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

} // namespace kellertalk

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
    // Read afresh on each step, so it reflects a lesson given in an earlier one. The choice of
    // Train is added only while this holds, which keeps a trained avatar from being offered the
    // lesson again.
    const bool untrained = getOneHandedLevel() == 0;
    auto lessonOffer = [this, keller] {
        sayVoiced(keller, "I could give you a sword lesson for 300 gold.");
        addChoice(kellertalk::Train, nullptr, "Sure, I'd like some training.");
        addChoice(kellertalk::Goodbye, nullptr, "No thanks.");
        offerChoices();
    };
    // The caller passes the topic just discussed, and that one is left out. Tips passes its own
    // number, which matches none of the three, so the first menu shows them all.
    auto topics = [this](std::int32_t answered) {
        if (answered != kellertalk::Training)
            addChoice(kellertalk::Training, nullptr, kellertalk::AskTraining);
        if (answered != kellertalk::Armour)
            addChoice(kellertalk::Armour, nullptr, kellertalk::AskArmour);
        if (answered != kellertalk::Weapons)
            addChoice(kellertalk::Weapons, nullptr, kellertalk::AskWeapons);
        addChoice(kellertalk::Goodbye, nullptr, kellertalk::GotToGo);
        offerChoices();
    };
    // The leaving line and its target come from the caller: state 7 offers the insult that leads
    // to Lout, and Lout offers a plain exit to Goodbye, so the insult cannot go round in a loop.
    auto greetOptions = [this](const char* leave, std::int32_t leaveState) {
        if (getFlag(kellertalk::QuestReceived))
            addChoice(kellertalk::Sent, nullptr, "I'm a friend. Lord Harrowmere sent me for arms.");
        addChoice(kellertalk::Avatar, nullptr, "I'm the Avatar, and I have come to arm myself.");
        addChoice(leaveState, nullptr, leave);
        offerChoices();
    };
    switch (current) {
    case 1:
        // The earliest stage not yet complete decides. With Compassion and Valor cleansed but
        // Honor not, 6 is chosen, even if the lexicon has been read.
        if (!getFlag(kellertalk::CompassionCleansed))
            then(7);
        else if (!getFlag(kellertalk::ValorCleansed) || !getFlag(kellertalk::HonorCleansed))
            then(6);
        else if (!getFlag(kellertalk::LexiconRead) || !getFlag(kellertalk::SpiritualityCleansed))
            then(5);
        else
            then(4);
        return true;
    case 2:
        // He speaks only while the Shrine of Compassion is uncleansed, but the talk ends in either
        // case.
        if (!getFlag(kellertalk::CompassionCleansed))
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
        // An avatar who has already been trained gets no offer here, and the talk stops after the
        // news.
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
        greetOptions("Stand aside, lout.", kellertalk::Lout);
        return true;
    case kellertalk::Lout:
        sayVoiced(keller, "Only the castle's rule against fighting spares you.");
        sayVoiced(keller, "I ask again: what brings you here?");
        greetOptions(kellertalk::GotToGo, kellertalk::Goodbye);
        return true;
    case kellertalk::Avatar:
    case kellertalk::Sent:
        // Both answers share the tips menu below; only the first line depends on which was chosen.
        if (current == kellertalk::Avatar) {
            sayVoiced(keller, "The Avatar! By Lord Harrowmere's word, whatever you want is yours.");
        } else {
            sayVoiced(keller, "Then you are the Avatar, to be treated with all courtesies.");
        }
        sayVoiced(keller, "Would you like some fighting tips?");
        addChoice(kellertalk::Tips, nullptr, "I'd like to hear some tips.");
        addChoice(kellertalk::Luck, nullptr, "No thanks, I'm in a hurry.");
        offerChoices();
        return true;
    case kellertalk::Luck:
        sayVoiced(keller, "Good luck, then.");
        end();
        return true;
    case kellertalk::Tips:
        sayVoiced(keller, "Training, weapons or armour?");
        topics(kellertalk::Tips);
        return true;
    case kellertalk::Goodbye:
        sayVoiced(keller, "Goodbye.");
        end();
        return true;
    case kellertalk::Weapons:
        sayVoiced(keller, "Mass weapons crush, ranged weapons keep the foe at a distance.");
        sayVoiced(keller, "Myself, I like the broadsword.");
        sayVoiced(keller, "But every fighter should carry a bow.");
        sayVoiced(keller, "Get yourself a good one.");
        topics(kellertalk::Weapons);
        return true;
    case kellertalk::Armour:
        sayVoiced(keller, "Leather is light, chain is better, plate is best.");
        sayVoiced(keller, "The heavier it is, the slower you are.");
        // Added before topics, which completes the menu, so it stands first and Training, Weapons
        // and the exit follow.
        addChoice(kellertalk::MagicArmour, nullptr, "What kind of magic armour is there?");
        topics(kellertalk::Armour);
        return true;
    case kellertalk::Training:
        sayVoiced(keller, "Seek out many trainers.");
        sayVoiced(keller, "Each knows something the others do not.");
        if (untrained) {
            sayVoiced(keller, kellertalk::OfferLesson);
            // Has its own guard flag, so coming back to this topic does not write the entry again.
            // The 300 in this text and in the two spoken offers is written out apart from
            // LessonPrice, so a new price must be changed in all four places.
            addJournalEntryOnce(kellertalk::TrainingGuard, makeUiLine("Keller, the weapons master, trains swordsmen for 300 gold."),
                                false);
            addChoice(kellertalk::Train, nullptr, "Yes, train me.");
        }
        topics(kellertalk::Training);
        return true;
    case kellertalk::Train:
        // Dexterity is judged before gold, so an avatar short of both hears only about being too
        // slow. Exactly LessonPrice gold is enough, and either refusal leaves purse and skill
        // untouched.
        if (getDexterityLevel(avatar) < 1)
            then(kellertalk::TooSlow);
        else if (countItem(avatar, GoldType) < LessonPrice)
            then(kellertalk::TooPoor);
        else
            then(kellertalk::Pay);
        return true;
    case kellertalk::Pay:
        then(kellertalk::Lesson);
        return true;
    case kellertalk::Lesson:
        // The price leaves the avatar without reaching Keller.
        removeItemQuantity(avatar, GoldType, LessonPrice);
        sayVoiced(keller, "Then let us begin.");
        // The avatar makes the giving gesture and Keller the taking one, to match the payment just
        // removed.
        addGesture(avatar, kellertalk::GiverGesture, 0);
        addGesture(keller, kellertalk::TakerGesture, 0);
        raiseOneHandedLevel();
        then(kellertalk::Scene);
        return true;
    case kellertalk::Scene:
        triggerItem(keller, 1);
        end();
        return true;
    case kellertalk::TooSlow:
        sayVoiced(keller, "You are not quick enough yet.");
        end();
        return true;
    case kellertalk::MagicArmour:
        sayVoiced(keller, "There is magically enhanced armour.");
        sayVoiced(keller, "A smith in Ravuvor works Duskstone into it.");
        setFlag(kellertalk::KnowsDuskstone);
        addJournalEntryOnce(kellertalk::ArmourGuard,
                            makeUiLine("Keller told me of magic armour, and of a smith in Ravuvor who works "
                                       "Duskstone."),
                            false);
        // The same three answers that topics would give for Armour. The question about magic
        // armour is not among them, but it returns when the avatar comes back to Armour by way of
        // another topic.
        addChoice(kellertalk::Training, nullptr, kellertalk::AskTraining);
        addChoice(kellertalk::Weapons, nullptr, kellertalk::AskWeapons);
        addChoice(kellertalk::Goodbye, nullptr, kellertalk::GotToGo);
        offerChoices();
        return true;
    case kellertalk::TooPoor:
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

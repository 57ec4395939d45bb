/*
 * Plays a traveller's talk whose opening follows the story: step 1 reads the flags and the
 * avatar's pack and sends the talk to one of five openings. Two of these, 4 and 11, lead into
 * question menus, one about a dungeon and one about some ruins, and the others say their lines and
 * end. Both menus leave through the same farewell step, which has parting words only the first
 * time.
 */
#include "talk/dialogues/OrsonConversationProcess.h"

namespace {

constexpr int CompassionCleansed = 2;
constexpr int FalseAvatarRevealed = 11;
constexpr int DrawnToGorvath = 12;
// Set on the first farewell and kept between talks; it marks that the parting advice has been
// given.
constexpr int FirstOrsonExit = 52;
constexpr int EntranceJournal = 590;
constexpr int RuinsJournal = 591;

// Named steps serve as choice targets and as case labels, and share one range with the bare
// numbers in the switch. Here 5, 6, 8, 13 and 14 are taken, and two equal case labels would not
// compile.
constexpr std::int32_t Find = 5;
constexpr std::int32_t Farewell = 6;
constexpr std::int32_t HowKnew = 8;
constexpr std::int32_t NotMe = 13;
constexpr std::int32_t Ruins = 14;
constexpr const char* AskHowKnew = "How did you know I was going to Scornhold?";
constexpr const char* AskFind = "How do I find the dungeon?";
constexpr const char* AskRuins = "Ruins? What ruins?";
constexpr const char* SayNotMe = "I do not know who did it, but it was not me.";
constexpr const char* SayFarewell = "Farewell.";

} // namespace

OrsonConversationProcess::OrsonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("Orson ConversationProcess");
    init({Npc});
}

bool OrsonConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Until compassion is cleansed, the item alone decides: carrying ScornholdFind means the
        // avatar has been down there, so 9 greets his return, and without it 4 offers directions.
        // Afterwards the later flags decide: 10 before DrawnToGorvath, then 11 while the impostor
        // is unknown and 12 once he is revealed. For example, DrawnToGorvath set without
        // compassion cleansed still gives 4 or 9.
        if (!getFlag(CompassionCleansed))
            then(hasItem(avatarRecord(), ScornholdFind, 0) ? 9 : 4);
        else if (!getFlag(DrawnToGorvath))
            then(10);
        else
            then(getFlag(FalseAvatarRevealed) ? 12 : 11);
        return true;
    case 2:
        saysUnstaged(Npc, "Good day to you.", true);
        end();
        return true;
    case 4:
        says(Npc, "Let me guess: you are bound for Scornhold.");
        addChoice(HowKnew, nullptr, AskHowKnew);
        addChoice(Find, nullptr, AskFind);
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case HowKnew:
        says(Npc, "Scornhold is just down the road, and you have the look of an adventurer.");
        // The only way to the advice in step 7; an avatar who asks the way first can still come
        // here from step 5.
        addChoice(7, nullptr, "Do you have suggestions for Scornhold?");
        addChoice(Find, nullptr, AskFind);
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case Find:
        says(Npc, "Follow the path north. The entrance lies in the mountains to the east; do not go past the "
                  "column.");
        // The avatar can hear this step twice in one talk, by 5, 8 and 5 again, so the entry must
        // be guarded against a second copy.
        journalOnce(EntranceJournal, "Orson says the entrance of Scornhold lies just east of the column.");
        addChoice(HowKnew, nullptr, AskHowKnew);
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case 7:
        says(Npc, "Sturdy armour, a strong sword, healing potions and a bow.");
        says(Npc, "Beware the beasts of the pit.");
        says(Npc, "And meditate at the shrine before you go down.");
        addChoice(Find, nullptr, AskFind);
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case Farewell:
        // Later farewells end the talk without a word. The flag is set before the lines, and end()
        // is outside the test so that the talk closes in both cases.
        if (!getFlag(FirstOrsonExit)) {
            setFlag(FirstOrsonExit);
            says(Npc, "Keep your wits about you in Scornhold.");
            says(Npc, "A band of louts went down there a few days ago.");
        }
        end();
        return true;
    case 9:
        says(Npc, "I am glad you came out of Scornhold alive.");
        end();
        return true;
    case 10:
        says(Npc, "Much has gone well.");
        says(Npc, "But the world is still not right.");
        says(Npc, "Even the moons are off their course.");
        says(Npc, "Farewell.");
        end();
        return true;
    case 11:
        says(Npc, "I thought you were still hiding in the ruins.");
        says(Npc, "Come back to buy drinks for the house?");
        addChoice(Ruins, nullptr, AskRuins);
        addChoice(15, nullptr, "What are you talking about?");
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case 15:
        says(Npc, "Stolen goats, unpaid bar tabs... you have caused plenty of trouble.");
        says(Npc, "I would hide in the ruins too.");
        // Steps 13 and 14 are offered together here and then lead to each other, so the avatar can
        // both deny the deeds and ask about the ruins, in either order.
        addChoice(NotMe, nullptr, SayNotMe);
        addChoice(Ruins, nullptr, AskRuins);
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case NotMe:
        says(Npc, "I want to believe you. Then you have a twin.");
        says(Npc, "You should explore those ruins.");
        addChoice(Ruins, nullptr, AskRuins);
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case Ruins:
        says(Npc, "You pretend not to know.");
        avatarSays("I truly do not.");
        says(Npc, "The ruins on the east coast. Follow the shore road east past the docks.");
        // Guarded like the entrance entry, since denying the deeds in step 13 leads back here.
        journalOnce(RuinsJournal, "Orson claimed he saw me hiding in ruins on the east coast, along the shore road "
                                  "east past the docks.");
        addChoice(NotMe, nullptr, SayNotMe);
        addChoice(Farewell, nullptr, SayFarewell);
        offerChoices();
        return true;
    case 12:
        says(Npc, "I heard you caught the one who pretended to be you.");
        says(Npc, "Take care.");
        end();
        return true;
    default:
        return false;
    }
}

/*
 * Lets the boy speak according to how far the rescue of his family has come. Step 1 tests the
 * flags from the fire onward, step 2 is a cry for help, and step 100 tells the whole story and
 * writes it in the journal. The steps offer no choices and end the talk at once. Of the flags,
 * this code sets just ThanksGiven.
 */
#include "talk/dialogues/BarnyConversationProcess.h"

namespace barnytalk {

constexpr int MotherSaved = 113;
constexpr int BarnySaved = 116;
constexpr int FireOut = 173;
constexpr int ThanksGiven = 459;
constexpr int WarningJournal = 680;
constexpr const char* CryForHelp = "Help! Somebody help me!";

} // namespace barnytalk

BarnyConversationProcess::BarnyConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("BarnyConversationProcess");
    init({Npc});
}

bool BarnyConversationProcess::step(std::int32_t current)
{
    NPCRecord* barny = getParticipant(0);
    switch (current) {
    case 1:
        if (!getFlag(barnytalk::FireOut)) {
            sayVoiced(barny, "The fire! I cannot get out!");
        } else if (getFlag(barnytalk::MotherSaved) && !getFlag(barnytalk::ThanksGiven)) {
            setFlag(barnytalk::ThanksGiven);
            sayVoiced(barny, "You pulled me out of the fire, and you brought my mother home.");
            sayVoiced(barny, "I will never forget it. Thank you!");
        } else if (getFlag(barnytalk::MotherSaved)) {
            sayVoiced(barny, "Hello again!");
        } else if (getFlag(barnytalk::BarnySaved)) {
            sayVoiced(barny, "Brigands attacked our farm. They killed my father and carried off my mother!");
            sayVoiced(barny, "Please save her! They went toward the mountains to the northeast.");
        }
        end();
        return true;
    case 2:
        // Either rescue silences the cry, so both flags must be unset.
        if (!getFlag(barnytalk::MotherSaved) && !getFlag(barnytalk::BarnySaved))
            sayVoiced(barny, barnytalk::CryForHelp);
        end();
        return true;
    case 100:
        sayVoiced(barny, "Thank you for saving me! Please, you must help my mother!");
        sayVoiced(barny, "Brigands attacked our farm and killed my father.");
        sayVoiced(barny, "They carried my mother off toward the mountains to the northeast.");
        // The spoken plea may be heard again, but the entry is written once under its own number.
        addJournalEntryOnce(barnytalk::WarningJournal,
                            makeUiLine("A terrified boy warned me of brigands: they killed his father, burned "
                                       "the house and carried his mother off toward the mountains east of the "
                                       "farm."),
                            false);
        end();
        return true;
    default:
        return false;
    }
}

/*
 * Answers by how far the story has gone. State 1 reads the flags and either speaks one line or
 * picks a numbered state; of those only 7 offers choices, whose answers in 9, 10 and 11 each speak
 * once and end. State 4 changes the game: it hands over the note, writes the journal and sets the
 * flag that keeps a later talk from doing so again. State 2 stands apart, one unstaged greeting
 * that leads nowhere else.
 */
#include "talk/dialogues/HenningtonConversationProcess.h"

#include "npc/NPCRecord.h"
#include "world/Item.h"

namespace henningtontalk {

constexpr int CompassionCleansed = 2;
constexpr int RulerGreeted = 79;
constexpr int HonorCleansed = 117;
constexpr int ValorCleansed = 123;
constexpr int LexiconRead = 221;
constexpr int SpiritualityCleansed = 222;
constexpr int BackFromAbyss = 269;
constexpr int NoteHandedOver = 314;
constexpr int BookTextProperty = 77;
constexpr int GiverGesture = 125;
constexpr int TakerGesture = 126;
constexpr unsigned NoNoteFault = 1u << 8;

} // namespace henningtontalk

HenningtonConversationProcess::HenningtonConversationProcess(Item* item, Item* other, std::int32_t a,
                                                             std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("HenningtonConversationProcess");
    init({Npc});
}

bool HenningtonConversationProcess::step(std::int32_t current)
{
    NPCRecord* hennington = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // The first test that fits wins, so their order matters. The check for 6 stands before
        // those for 8 and for the note, so an avatar with the spirituality and Lexicon flags gets
        // the farewell in 6 even if the other two are also set.
        if (!getFlag(henningtontalk::CompassionCleansed)) {
            // One missing flag is enough: with valor cleansed but not honor, the talk still goes
            // to 5.
            then(7);
        } else if (!getFlag(henningtontalk::ValorCleansed) || !getFlag(henningtontalk::HonorCleansed)) {
            then(5);
        } else if (getFlag(henningtontalk::SpiritualityCleansed) && getFlag(henningtontalk::LexiconRead)) {
            then(6);
        } else if (getFlag(henningtontalk::BackFromAbyss)) {
            then(8);
        } else if (getFlag(henningtontalk::NoteHandedOver)) {
            sayVoiced(hennington, "Stop talking and go save Lord Harrowmere!");
            end();
        } else {
            // Reached only while the note flag is unset, which makes the handover a single event.
            then(4);
        }
        return true;
    case 2:
        if (!getFlag(henningtontalk::CompassionCleansed))
            sayLineUnstaged(hennington, "I know you from the tapestry!");
        else
            sayLineUnstaged(hennington, "Hello.");
        end();
        return true;
    case 4: {
        sayVoiced(hennington, "Thank goodness you came! Lord Harrowmere read a note meant for you and left to confront "
                              "Dureviriri in the Abyss.");
        addGesture(hennington, henningtontalk::GiverGesture, 0);
        addGesture(avatar, henningtontalk::TakerGesture, 0);
        // A failed creation leaves the avatar without the note; the talk goes on.
        if (Item* note = avatar ? avatar->giveNewItem(Note) : nullptr) {
            // A missing avatar record ends up in the same branch as a failed creation, since both
            // leave the pointer null; tag and text are set only on a real item.
            note->setTag(NoteTag);
            note->setProperty(henningtontalk::BookTextProperty, NoteText);
        } else {
            logOnce(henningtontalk::NoNoteFault, "could not make the ruler's note; the avatar gets none");
        }
        // Set even when no note could be made, so the handover is not tried again in the next
        // talk.
        setFlag(henningtontalk::NoteHandedOver);
        sayVoiced(hennington, "I tried to stop him.");
        sayVoiced(hennington, "Lord Harrowmere should not risk his life.");
        // Needs no once-only call: with the flag set above, state 1 does not come back here.
        addJournalEntry(makeUiLine("Lord Harrowmere read a note left for me and went to confront Dureviriri in the "
                                   "Abyss."),
                        false);
        end();
        return true;
    }
    case 5:
        sayVoiced(hennington, "Fine work so far, Avatar. Keep Lord Harrowmere informed.");
        sayVoiced(hennington, "I spread the news of your progress.");
        end();
        return true;
    case 6:
        sayVoiced(hennington, "Your companions have come to speak with you, perhaps for the last time.");
        sayVoiced(hennington, "Good luck, Avatar.");
        end();
        return true;
    case 7:
        sayVoiced(hennington, "I am Hennington, Lord Harrowmere's seneschal. He has long expected you.");
        sayVoiced(hennington, "He must see you at once.");
        // The ruler's flag decides which one of 10 and 9 is offered, and the farewell is added
        // either way, so the avatar has two choices each time.
        if (!getFlag(henningtontalk::RulerGreeted))
            addChoice(10, nullptr, "May I ask you some questions?");
        else
            addChoice(9, nullptr, "I've already spoken with Lord Harrowmere.");
        addChoice(11, nullptr, "Alright. Farewell.");
        offerChoices();
        return true;
    case 8:
        sayVoiced(hennington, "Lord Harrowmere waits for you on the west castle grounds. Hurry!");
        end();
        return true;
    case 9:
        sayVoiced(hennington, "Then why are you not out fixing things?");
        end();
        return true;
    case 10:
        sayVoiced(hennington, "No. go and talk to Lord Harrowmere.");
        end();
        return true;
    case 11:
        sayVoiced(hennington, "Goodbye.");
        end();
        return true;
    default:
        return false;
    }
}

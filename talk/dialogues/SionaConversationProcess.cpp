/*
 * Runs Siona's talk as a switch over state numbers, with global flags carrying her progress from
 * one talk to the next. Entry 1 picks a general talk or, later in the game, the harpsichord talk,
 * where asking to play hands over the sheet music and starts a trigger script. Entries 100 and 101
 * stand apart from the choices: the first ends at once, and the second reacts to whether the
 * harpsichord was played.
 */
#include "talk/dialogues/SionaConversationProcess.h"

namespace sionatalk {

// The same flag number that the compassion shrine uses as its cleansed flag, so her greeting
// follows that shrine's state.
constexpr int CompassionCleansed = 2;
constexpr int PastTurningPoint = 280;
constexpr int CalledMusicFrivolous = 281;
constexpr int HasSheetMusic = 282;
constexpr int PlayedHarpsichord = 283;
constexpr int NameKnown = 404;
constexpr int LessonJournal = 596;

// Only states that several menus lead to have names here; the others appear as plain numbers in
// step().
constexpr std::int32_t Goodbye = 5;
constexpr std::int32_t Information = 7;
constexpr std::int32_t Playing = 13;
constexpr std::int32_t Piano = 14;
constexpr std::int32_t Frivolity = 15;
constexpr std::int32_t TryToPlay = 16;
constexpr const char* AskName = "What is your name?";
constexpr const char* AskInformation = "May I ask you for some information?";
constexpr const char* AskPiano = "Is that a piano?";
constexpr const char* AskPlaying = "What are you playing?";
constexpr const char* AskTry = "May I try to play a bit?";
constexpr const char* SayGoodbye = "Goodbye.";

} // namespace sionatalk

SionaConversationProcess::SionaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SionaConversationProcess");
    init({Npc});
}

bool SionaConversationProcess::step(std::int32_t current)
{
    NPCRecord* siona = getParticipant(0);
    switch (current) {
    case 1:
        // The compassion flag is tested first, so the turning point has no effect until it is set.
        // Between the two events she says one line and offers no choices.
        if (!getFlag(sionatalk::CompassionCleansed)) {
            says(Npc, "Good day, stranger.");
            then(4);
        } else if (getFlag(sionatalk::PastTurningPoint)) {
            then(10);
        } else {
            says(Npc, "Avatar! How good to see you. Stay and listen to my song.");
            end();
        }
        return true;
    case 4:
        // The name is offered only while unknown. This menu uses state 6, which returns to the
        // information topics, while the harpsichord talk uses 23 for the same answer.
        if (!getFlag(sionatalk::NameKnown))
            addChoice(6, nullptr, sionatalk::AskName);
        addChoice(sionatalk::Information, nullptr, sionatalk::AskInformation);
        addChoice(sionatalk::Goodbye, nullptr, sionatalk::SayGoodbye);
        offerChoices();
        return true;
    case sionatalk::Goodbye:
        says(Npc, "Goodbye.");
        end();
        return true;
    case 6:
        // Setting the flag here also removes the name question from the menu of the information
        // state that can follow.
        setFlag(sionatalk::NameKnown);
        says(Npc, "I am Siona, musician at the court of Lord Harrowmere, who loves music above all.");
        addChoice(sionatalk::Information, nullptr, sionatalk::AskInformation);
        addChoice(sionatalk::Goodbye, nullptr, sionatalk::SayGoodbye);
        offerChoices();
        return true;
    case sionatalk::Information:
        says(Npc, "I will gladly help, but only with questions about music.");
        avatarSays("You are a lover of music, then.");
        says(Npc, "Music is powerful. It can do the most unexpected things.");
        if (!getFlag(sionatalk::NameKnown))
            addChoice(6, nullptr, sionatalk::AskName);
        addChoice(sionatalk::Goodbye, nullptr, sionatalk::SayGoodbye);
        offerChoices();
        return true;
    case 10:
        // The frivolity flag outranks the sheet music, so an avatar who dismissed music is asked
        // about a change of heart first. Otherwise owning the sheet leads to a short closing line,
        // and not owning it to the full menu.
        if (getFlag(sionatalk::CalledMusicFrivolous))
            then(19);
        else
            then(getFlag(sionatalk::HasSheetMusic) ? 11 : 12);
        return true;
    case 11:
        says(Npc, "Have you enjoyed the music? Played in the right places, it can work wonders.");
        end();
        return true;
    case 12:
        says(Npc, "Hello, Avatar.");
        // State 23 answers and then offers the piano and the song again, so asking her name does
        // not leave this part of the talk.
        if (!getFlag(sionatalk::NameKnown))
            addChoice(23, nullptr, sionatalk::AskName);
        addChoice(sionatalk::Piano, nullptr, sionatalk::AskPiano);
        addChoice(sionatalk::Playing, nullptr, sionatalk::AskPlaying);
        addChoice(sionatalk::Goodbye, nullptr, sionatalk::SayGoodbye);
        offerChoices();
        return true;
    case sionatalk::Playing:
        says(Npc, "A song that Zizu wrote years ago. It is heard everywhere in Esterwold.");
        says(Npc, "I am surprised you have never heard it.");
        // Goes through state 20, so trigger script 1 runs before the menu of state 21 appears.
        then(20);
        return true;
    case sionatalk::Piano:
        says(Npc, "It is a harpsichord. It plucks its strings, like a harp.");
        says(Npc, "It is Lord Harrowmere's favourite instrument.");
        addChoice(sionatalk::Playing, nullptr, "What's that piece you're playing?");
        addChoice(sionatalk::Goodbye, nullptr, sionatalk::SayGoodbye);
        offerChoices();
        return true;
    case sionatalk::Frivolity:
        says(Npc, "Music is no frivolity. It is the expression of the soul, and it matters most in the darkest "
                  "times.");
        // The flag outlasts the talk: if the player now says goodbye, the next one opens at state
        // 19 instead of the greeting in 12.
        setFlag(sionatalk::CalledMusicFrivolous);
        addChoice(sionatalk::TryToPlay, nullptr, sionatalk::AskTry);
        addChoice(sionatalk::Goodbye, nullptr, sionatalk::SayGoodbye);
        offerChoices();
        return true;
    case sionatalk::TryToPlay:
        says(Npc, "Take this sheet music, place it on the harpsichord and use the harpsichord. Let the music flow.");
        // Once the sheet is given and its flag set, state 10 leads to 11, which has no menu, so
        // the ordinary path does not hand out a second one.
        giveItem(avatarRecord(), SheetMusic, SheetMusicTag, 1);
        setFlag(sionatalk::HasSheetMusic);
        // Left set, this flag would send the next talk back to state 19 and offer the sheet again.
        if (getFlag(sionatalk::CalledMusicFrivolous))
            clearFlag(sionatalk::CalledMusicFrivolous);
        then(22);
        return true;
    case 17:
        says(Npc, "Beautifully played!");
        says(Npc, "Keep the sheet music. You have earned it.");
        avatarSays("Thank you, Siona. Goodbye.");
        // The guard flag keeps the lesson to a single journal entry even if this state is reached
        // again.
        addJournalEntryOnce(sionatalk::LessonJournal,
                            makeUiLine("In the castle I met Siona, who taught me one of Lord Harrowmere's favourite "
                                       "pieces: place the sheet music on the harpsichord and use the harpsichord."),
                            false);
        end();
        return true;
    case 18:
        says(Npc, "I thought you would play. Keep the sheet music, in case you change your mind.");
        avatarSays("Thank you. Goodbye.");
        end();
        return true;
    case 19:
        says(Npc, "Have you had a change of heart about music?");
        // Joins the menu directly and skips state 20, so trigger script 1 does not run for a
        // returning avatar.
        then(21);
        return true;
    case 20:
        triggerItem(siona, 1);
        then(21);
        return true;
    case 21:
        // Choosing frivolity leads to a state that still offers the try, so the refusal can be
        // taken back in the same talk.
        addChoice(sionatalk::TryToPlay, nullptr, sionatalk::AskTry);
        addChoice(sionatalk::Frivolity, nullptr, "I don't have time for frivolities like music.");
        addChoice(sionatalk::Goodbye, nullptr, sionatalk::SayGoodbye);
        offerChoices();
        return true;
    case 22:
        // Reached only after the sheet music has been handed over, so trigger script 2 starts with
        // the avatar already given it.
        triggerItem(siona, 2);
        end();
        return true;
    case 23:
        // Repeats the introduction of state 6 but returns to the harpsichord topics.
        setFlag(sionatalk::NameKnown);
        says(Npc, "I am Siona, musician at the court of Lord Harrowmere, who loves music above all.");
        addChoice(sionatalk::Piano, nullptr, sionatalk::AskPiano);
        addChoice(sionatalk::Playing, nullptr, sionatalk::AskPlaying);
        addChoice(sionatalk::Goodbye, nullptr, sionatalk::SayGoodbye);
        offerChoices();
        return true;
    case 100:
        end();
        return true;
    case 101:
        // This class only reads the flag. If it is set, the talk goes to the praise and the
        // journal entry in 17; if not, to 18, where she lets the avatar keep the sheet.
        then(getFlag(sionatalk::PlayedHarpsichord) ? 17 : 18);
        return true;
    default:
        return false;
    }
}

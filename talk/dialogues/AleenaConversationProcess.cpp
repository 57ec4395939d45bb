/*
 * Plays the museum curator's talk one numbered step at a time: a step speaks, then jumps on with
 * then(), offers choices whose first argument is the step to play next, or closes with end().
 * Story flags pick the opening in step 1. Before the cleansing the talk is a web of questions that
 * lead back into one another and open up once the avatar has named himself; afterwards a smaller,
 * separate set of steps takes over. Flags set along the way decide what later menus offer and how
 * a later talk begins.
 */
#include "talk/dialogues/AleenaConversationProcess.h"

namespace aleenatalk {

// Flags, one area and two gestures share this list of plain ints, so the compiler won't notice one
// passed in place of another. The four guards serve only as keys for addJournalEntryOnce; giving
// one of them to a second entry would tie the two entries together.
constexpr int CompassionCleansed = 2;
constexpr int ThornwickQuest = 16;
constexpr int KnowsAvatar = 24;
constexpr int MetAleena = 74;
constexpr int AleenaKnowsAvatar = 75;
constexpr int RunesTaken = 255;
constexpr int MissingGuard = 547;
constexpr int EvilSideGuard = 548;
constexpr int SarahGuard = 549;
constexpr int LexiconGuard = 550;
constexpr int Museum = 7;
constexpr int ShrugGesture = 32;
constexpr int SadGesture = 60;

// Step numbers. They share one switch with the bare literals 1, 2, 4, 6 and 13, so a new value
// must avoid those as well; between 1 and 30 only 3 and 21 are unused. Two cases with the same
// value do not compile.
constexpr std::int32_t Restored = 5;
constexpr std::int32_t Rune = 7;
constexpr std::int32_t People = 8;
constexpr std::int32_t Husband = 9;
constexpr std::int32_t Lexicon = 10;
constexpr std::int32_t Goodbye = 11;
constexpr std::int32_t Exhibits = 12;
constexpr std::int32_t IAmAvatar = 14;
constexpr std::int32_t Information = 15;
constexpr std::int32_t WhatHappened = 16;
constexpr std::int32_t Name = 17;
constexpr std::int32_t SaveFrom = 18;
constexpr std::int32_t WhenMissing = 19;
constexpr std::int32_t Runes = 20;
constexpr std::int32_t Columns = 22;
constexpr std::int32_t Else = 23;
constexpr std::int32_t UsedAgainst = 24;
constexpr std::int32_t More = 25;
constexpr std::int32_t GoingWrong = 26;
constexpr std::int32_t Children = 27;
constexpr std::int32_t WhatMuseum = 28;
constexpr std::int32_t MuseumOnly = 29;
constexpr std::int32_t Happening = 30;
// Questions that turn up in several menus are kept here, so that the same question reads the same
// wherever it is offered.
constexpr const char* AskInformation = "I need some information.";
constexpr const char* AskRunes = "Refresh my memory about the runes.";
constexpr const char* AskColumns = "Tell me about the columns.";
constexpr const char* AskWhatHappened = "Please tell me what happened.";
constexpr const char* AskElse = "What else is in the museum?";
constexpr const char* AskChildren = "Children inform on their parents?";
constexpr const char* AskGoingWrong = "What is going wrong in the city?";
constexpr const char* AskLexicon = "Tell me about the Lexicon.";
constexpr const char* AskPeople = "Have the people truly returned to compassion?";
constexpr const char* AskRune = "I also retrieved the Rune of Compassion.";
constexpr const char* NoThanks = "No thanks, I came to view the exhibits.";

} // namespace aleenatalk

AleenaConversationProcess::AleenaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AleenaConversationProcess");
    // Aleena is the sole entry in the list, which is why step() finds her as participant 0.
    init({Npc});
}

bool AleenaConversationProcess::step(std::int32_t current)
{
    NPCRecord* aleena = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Closes a menu: it adds the farewell and then calls offerChoices(), so it has to come after
    // the step's other addChoice calls. The label is picked while the menu is being built, so it
    // gains her name as soon as MetAleena is set.
    auto goodbye = [this] {
        addChoice(aleenatalk::Goodbye, nullptr, getFlag(aleenatalk::MetAleena) ? "Goodbye, Aleena." : "Goodbye.");
        offerChoices();
    };
    // Adds the way back to the Information step and closes the menu through goodbye(). A step
    // therefore ends with this or with goodbye(), not with both, or the menu would be offered
    // twice.
    auto information = [this, goodbye] {
        addChoice(aleenatalk::Information, nullptr, aleenatalk::AskInformation);
        goodbye();
    };
    switch (current) {
    // The order of the tests matters. With flags 2, 16 and 255 all set, the rune exchange wins
    // over the welcome-back lines; with 2 and 16 only, the welcome is spoken; with 2 alone the
    // talk goes on to step 5. While flag 2 is clear, the other two are not looked at.
    case 1:
        if (getFlag(aleenatalk::CompassionCleansed)) {
            if (getFlag(aleenatalk::RunesTaken)) {
                sayVoiced(avatar, "I have found all the runes, but Lord Harrowmere needs them.");
                sayVoiced(aleena, "The greater need comes first. They can come back to the museum later.");
                sayVoiced(aleena, "Farewell, Avatar.");
                end();
            } else if (getFlag(aleenatalk::ThornwickQuest)) {
                sayVoiced(aleena, "Welcome back to the museum, Avatar.");
                sayVoiced(aleena, "Study our history while you are here.");
                sayVoiced(aleena, "It may serve you yet.");
                end();
            } else {
                then(aleenatalk::Restored);
            }
        } else {
            // Step 4 asks a stranger who he is, step 6 greets a known avatar. KnowsAvatar is set
            // in the IAmAvatar step, so a talk broken off before that begins with the same
            // question next time.
            then(getFlag(aleenatalk::KnowsAvatar) ? 6 : 4);
        }
        return true;
    // A single greeting with no menu. Both the avatar and Aleena must be in the museum area for it
    // to be spoken; end() stands outside the condition, so the process also finishes when nothing
    // is said.
    case 2:
        if (isNpcInArea(avatar, aleenatalk::Museum) && isNpcInArea(aleena, aleenatalk::Museum))
            sayLineUnstaged(aleena, getFlag(aleenatalk::KnowsAvatar) ? "Welcome back!" : "Welcome!");
        end();
        return true;
    case 4:
        sayVoiced(aleena, "Who are you, stranger? Do you need something?");
        addChoice(aleenatalk::IAmAvatar, nullptr, "I am the Avatar.");
        addChoice(aleenatalk::Information, nullptr, aleenatalk::AskInformation);
        addChoice(13, nullptr, "No. Goodbye.");
        offerChoices();
        return true;
    case 13:
        sayVoiced(aleena, "Good day to you.");
        end();
        return true;
    case 6:
        sayVoiced(aleena, "May I help you, Avatar?");
        addChoice(aleenatalk::Information, nullptr, "I would like some information.");
        addChoice(aleenatalk::Exhibits, nullptr, "No thanks, I came to view the exhibits.");
        offerChoices();
        return true;
    case aleenatalk::Exhibits:
        sayVoiced(aleena, "Look at the artifacts as you please, and ask me anything.");
        end();
        return true;
    case aleenatalk::IAmAvatar:
        // Set before the menu is offered, because Information branches on it. From step 4, choice
        // 14 sets flag 24, and choice 15 then opens the full menu with the runes and the columns,
        // not the stranger's short one.
        setFlag(aleenatalk::KnowsAvatar);
        sayVoiced(aleena, "Of course! I know you from the Tapestry.");
        sayVoiced(aleena, "If anyone can find the lost runes, it is you.");
        addChoice(aleenatalk::Name, nullptr, "What is your name, my lady?");
        addChoice(aleenatalk::Runes, nullptr, aleenatalk::AskRunes);
        addChoice(aleenatalk::WhatMuseum, nullptr, "What have you got in the museum?");
        information();
        return true;
    case aleenatalk::Information:
        // The hub most questions return to. A stranger can only name himself or ask about the
        // museum, and the museum answer leads back here, so the runes and the columns stay closed
        // to him until he picks IAmAvatar.
        if (getFlag(aleenatalk::KnowsAvatar)) {
            sayVoiced(aleena, "What can I help you with?");
            addChoice(aleenatalk::GoingWrong, nullptr, aleenatalk::AskGoingWrong);
            addChoice(aleenatalk::Columns, nullptr, aleenatalk::AskColumns);
            addChoice(aleenatalk::WhatMuseum, nullptr, "Tell me about the museum.");
            addChoice(aleenatalk::Runes, nullptr, aleenatalk::AskRunes);
            goodbye();
        } else {
            sayVoiced(aleena, "I can tell a stranger only about the museum.");
            sayVoiced(aleena, "Unless you tell me who you are.");
            addChoice(aleenatalk::IAmAvatar, nullptr, "I am the Avatar.");
            addChoice(aleenatalk::MuseumOnly, nullptr, "Tell me about the museum.");
            goodbye();
        }
        return true;
    // The stranger's counterpart of WhatMuseum. That step goes on to the runes and the columns,
    // and it is offered only where KnowsAvatar is already set.
    case aleenatalk::MuseumOnly:
        sayVoiced(aleena, "Look around at our pieces.");
        addChoice(aleenatalk::IAmAvatar, nullptr, "I am the Avatar.");
        information();
        return true;
    case aleenatalk::Name:
        sayVoiced(aleena, "I am Aleena, the curator.");
        sayVoiced(aleena, "You are our only hope of finding the runes.");
        // Has to come before information(), whose farewell reads this flag: the goodbye in this
        // very menu already uses her name.
        setFlag(aleenatalk::MetAleena);
        addChoice(aleenatalk::Runes, nullptr, aleenatalk::AskRunes);
        addChoice(aleenatalk::WhatHappened, nullptr, aleenatalk::AskWhatHappened);
        information();
        return true;
    case aleenatalk::WhatHappened:
        sayVoiced(aleena, "I do not know. One day the runes were simply gone.");
        addChoice(aleenatalk::Runes, nullptr, aleenatalk::AskRunes);
        addChoice(aleenatalk::WhenMissing, nullptr, "When did the runes go missing?");
        information();
        return true;
    case aleenatalk::WhenMissing:
        sayVoiced(aleena, "They vanished right after the columns appeared, some twenty years ago.");
        sayVoiced(aleena, "Many searched for them in vain.");
        speak(aleena, "Please find them, Avatar. Save us.", aleenatalk::SadGesture, 2200);
        // Runes and WhatHappened both lead to this step, so it can be played several times. Flag
        // 547 guards the entry: a second visit repeats the speech but not the journal line.
        addJournalEntryOnce(aleenatalk::MissingGuard,
                            makeUiLine("The curator told me the Runes of Virtue were stolen after the columns "
                                       "appeared, about twenty years ago."),
                            false);
        addChoice(aleenatalk::SaveFrom, nullptr, "Save you from what?");
        addChoice(aleenatalk::Else, nullptr, aleenatalk::AskElse);
        addChoice(aleenatalk::Columns, nullptr, aleenatalk::AskColumns);
        information();
        return true;
    case aleenatalk::SaveFrom:
        sayVoiced(aleena, "From the evil that has made everyone so mean.");
        // No menu of its own: the talk runs straight on from 18 to 30, and this jump is the only
        // way into 30.
        then(aleenatalk::Happening);
        return true;
    case aleenatalk::Happening:
        sayVoiced(aleena, "The sick are sent away, and children are asked to inform on their parents.");
        addGesture(aleena, aleenatalk::ShrugGesture, 500);
        addGesture(aleena, aleenatalk::SadGesture, 1000);
        addChoice(aleenatalk::Children, nullptr, aleenatalk::AskChildren);
        addChoice(aleenatalk::WhatHappened, nullptr, aleenatalk::AskWhatHappened);
        addChoice(aleenatalk::GoingWrong, nullptr, aleenatalk::AskGoingWrong);
        information();
        return true;
    // Start of the only path to Sarah: 20 offers UsedAgainst (24), which offers More (25), and
    // neither of those appears in another menu. Dropping a choice along this chain would cut off
    // her journal entry as well.
    case aleenatalk::Runes:
        sayVoiced(aleena, "The runes embody the virtues.");
        sayVoiced(aleena, "They are keys to the virtues as well.");
        sayVoiced(aleena, "In the wrong hands they could be used against us.");
        sayVoiced(aleena, "That is my fear.");
        addChoice(aleenatalk::UsedAgainst, nullptr, "How could they be used against us?");
        addChoice(aleenatalk::WhenMissing, nullptr, "When did they go missing?");
        information();
        return true;
    case aleenatalk::UsedAgainst:
        sayVoiced(aleena, "All good has an evil side.");
        sayVoiced(aleena, "A corrupted rune could do great harm.");
        sayVoiced(aleena, "As great as the good it once did.");
        addJournalEntryOnce(aleenatalk::EvilSideGuard, makeUiLine("The runes are forces of good, but they have an evil side."),
                            false);
        addChoice(aleenatalk::More, nullptr, "Can you tell me more?");
        addChoice(aleenatalk::Runes, nullptr, aleenatalk::AskRunes);
        // Closed with goodbye(), not information(), so the player goes on to More, back to Runes,
        // or leaves. Both of those steps offer Information again.
        goodbye();
        return true;
    case aleenatalk::More:
        sayVoiced(aleena, "I know no more.");
        sayVoiced(aleena, "Ask Sarah, the shrine keeper. She is a spiritual woman.");
        sayVoiced(aleena, "You will find her outside the east gate.");
        // The journal is the only place in this talk that links Sarah with the mantra; Aleena's
        // spoken lines do not mention it.
        addJournalEntryOnce(aleenatalk::SarahGuard,
                            makeUiLine("Find Sarah the shrine keeper, across the bridge east of town. She should know "
                                       "the Mantra of Compassion."),
                            false);
        information();
        return true;
    // Columns and Else offer each other, and both also lead back to Information, so the pair can
    // be walked round without closing off the other questions.
    case aleenatalk::Columns:
        sayVoiced(aleena, "The troubles began when the columns arrived.");
        sayVoiced(aleena, "Could they be the cause?");
        addChoice(aleenatalk::Else, nullptr, aleenatalk::AskElse);
        information();
        return true;
    case aleenatalk::Else:
        sayVoiced(aleena, "Besides the runes, our best display is the Tapestry of Ages.");
        sayVoiced(aleena, "You must see it.");
        addChoice(aleenatalk::Columns, nullptr, aleenatalk::AskColumns);
        information();
        return true;
    // GoingWrong and Children offer each other plus WhatHappened. The last is the way out of the
    // circle, since it leads on to the runes and to when they vanished.
    case aleenatalk::GoingWrong:
        sayVoiced(aleena, "It is the mayor's doing.");
        speak(aleena, "My husband was blind. They sent him away.", aleenatalk::SadGesture, 4000);
        addChoice(aleenatalk::Children, nullptr, aleenatalk::AskChildren);
        addChoice(aleenatalk::WhatHappened, nullptr, aleenatalk::AskWhatHappened);
        information();
        return true;
    case aleenatalk::Children:
        sayVoiced(aleena, "Children are asked to report their sick parents.");
        addChoice(aleenatalk::GoingWrong, nullptr, aleenatalk::AskGoingWrong);
        addChoice(aleenatalk::WhatHappened, nullptr, aleenatalk::AskWhatHappened);
        information();
        return true;
    case aleenatalk::WhatMuseum:
        sayVoiced(aleena, "Look around the museum as you please.");
        addChoice(aleenatalk::Runes, nullptr, aleenatalk::AskRunes);
        addChoice(aleenatalk::Columns, nullptr, aleenatalk::AskColumns);
        information();
        return true;
    case aleenatalk::Goodbye:
        sayVoiced(aleena, getFlag(aleenatalk::AleenaKnowsAvatar) ? "Farewell, Avatar." : "Farewell.");
        end();
        return true;
    // Main menu after the cleansing. Neither it nor the steps behind it offer Information, so the
    // earlier questions are out of reach from here. None of these steps sets a flag that step 1
    // reads, so later talks open here again until flag 16 or 255 changes the opening.
    case aleenatalk::Restored:
        sayVoiced(aleena, "The veil has lifted, and true compassion is back.");
        sayVoiced(aleena, "What can I do for you?");
        addChoice(aleenatalk::Lexicon, nullptr, aleenatalk::AskLexicon);
        addChoice(aleenatalk::People, nullptr, aleenatalk::AskPeople);
        addChoice(aleenatalk::Rune, nullptr, aleenatalk::AskRune);
        addChoice(aleenatalk::Exhibits, nullptr, aleenatalk::NoThanks);
        offerChoices();
        return true;
    // Rune, People and Lexicon can be asked in any order: each one's menu leaves out its own
    // question and keeps the other two. This one closes with goodbye() and so leaves through step
    // 11, while the others leave through Exhibits, step 12.
    case aleenatalk::Rune:
        sayVoiced(aleena, "May we have it back for display?");
        sayVoiced(avatar, "I still need it.");
        sayVoiced(aleena, "Then keep the runes until your quest is done.");
        sayVoiced(avatar, "Agreed.");
        addChoice(aleenatalk::Lexicon, nullptr, aleenatalk::AskLexicon);
        addChoice(aleenatalk::People, nullptr, aleenatalk::AskPeople);
        goodbye();
        return true;
    case aleenatalk::People:
        sayVoiced(aleena, "Even the mayor has returned to compassion. Too late for my husband.");
        addChoice(aleenatalk::Husband, nullptr, "What happened to your husband?");
        addChoice(aleenatalk::Lexicon, nullptr, aleenatalk::AskLexicon);
        addChoice(aleenatalk::Rune, nullptr, aleenatalk::AskRune);
        addChoice(aleenatalk::Exhibits, nullptr, "No thanks.");
        offerChoices();
        return true;
    // Reached through People alone. It offers People again, so the player can go round and hear
    // this answer a second time.
    case aleenatalk::Husband:
        sayVoiced(aleena, "He was nearly blind. They sent him to Millbrook.");
        sayVoiced(aleena, "A hay cart killed him there.");
        addChoice(aleenatalk::Lexicon, nullptr, aleenatalk::AskLexicon);
        addChoice(aleenatalk::Rune, nullptr, aleenatalk::AskRune);
        addChoice(aleenatalk::People, nullptr, aleenatalk::AskPeople);
        addChoice(aleenatalk::Exhibits, nullptr, "No thanks.");
        offerChoices();
        return true;
    case aleenatalk::Lexicon:
        sayVoiced(aleena, "The Lexicon is a book that answers any question.");
        sayVoiced(aleena, "It holds the wisdom of ages.");
        sayVoiced(avatar, "Where is it?");
        sayVoiced(aleena, "Legend puts it on the Isle of Vigil.");
        sayVoiced(aleena, "But nobody knows where that isle lies.");
        // The menus of the other restored steps keep offering the Lexicon, so flag 550 keeps a
        // repeated answer from writing the entry twice.
        addJournalEntryOnce(aleenatalk::LexiconGuard, makeUiLine("By legend, the Lexicon lies on the Isle of Vigil."), false);
        addChoice(aleenatalk::People, nullptr, aleenatalk::AskPeople);
        addChoice(aleenatalk::Rune, nullptr, aleenatalk::AskRune);
        addChoice(aleenatalk::Exhibits, nullptr, "No thanks.");
        offerChoices();
        return true;
    // A number without a case, such as 3 or 21, yields false. The handled steps return true after
    // arranging a jump, a menu or the end; a new case that arranges none of these would leave the
    // talk with nothing to go on to.
    default:
        return false;
    }
}

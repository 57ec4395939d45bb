#include "talk/dialogues/AleenaConversationProcess.h"

namespace {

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

} // namespace

AleenaConversationProcess::AleenaConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("AleenaConversationProcess");
    init({Npc});
}

bool AleenaConversationProcess::step(std::int32_t current)
{
    NPCRecord* aleena = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    auto goodbye = [this] {
        addChoice(Goodbye, nullptr, getFlag(MetAleena) ? "Goodbye, Aleena." : "Goodbye.");
        offerChoices();
    };
    auto information = [this, goodbye] {
        addChoice(Information, nullptr, AskInformation);
        goodbye();
    };
    switch (current) {
    case 1:
        if (getFlag(CompassionCleansed)) {
            if (getFlag(RunesTaken)) {
                sayVoiced(avatar, "I have found all the runes, but Lord Harrowmere needs them.");
                sayVoiced(aleena, "The greater need comes first. They can come back to the museum later.");
                sayVoiced(aleena, "Farewell, Avatar.");
                end();
            } else if (getFlag(ThornwickQuest)) {
                sayVoiced(aleena, "Welcome back to the museum, Avatar.");
                sayVoiced(aleena, "Study our history while you are here.");
                sayVoiced(aleena, "It may serve you yet.");
                end();
            } else {
                then(Restored);
            }
        } else {
            then(getFlag(KnowsAvatar) ? 6 : 4);
        }
        return true;
    case 2:
        if (isNpcInArea(avatar, Museum) && isNpcInArea(aleena, Museum))
            sayLineUnstaged(aleena, getFlag(KnowsAvatar) ? "Welcome back!" : "Welcome!");
        end();
        return true;
    case 4:
        sayVoiced(aleena, "Who are you, stranger? Do you need something?");
        addChoice(IAmAvatar, nullptr, "I am the Avatar.");
        addChoice(Information, nullptr, AskInformation);
        addChoice(13, nullptr, "No. Goodbye.");
        offerChoices();
        return true;
    case 13:
        sayVoiced(aleena, "Good day to you.");
        end();
        return true;
    case 6:
        sayVoiced(aleena, "May I help you, Avatar?");
        addChoice(Information, nullptr, "I would like some information.");
        addChoice(Exhibits, nullptr, "No thanks, I came to view the exhibits.");
        offerChoices();
        return true;
    case Exhibits:
        sayVoiced(aleena, "Look at the artifacts as you please, and ask me anything.");
        end();
        return true;
    case IAmAvatar:
        setFlag(KnowsAvatar);
        sayVoiced(aleena, "Of course! I know you from the Tapestry.");
        sayVoiced(aleena, "If anyone can find the lost runes, it is you.");
        addChoice(Name, nullptr, "What is your name, my lady?");
        addChoice(Runes, nullptr, AskRunes);
        addChoice(WhatMuseum, nullptr, "What have you got in the museum?");
        information();
        return true;
    case Information:
        if (getFlag(KnowsAvatar)) {
            sayVoiced(aleena, "What can I help you with?");
            addChoice(GoingWrong, nullptr, AskGoingWrong);
            addChoice(Columns, nullptr, AskColumns);
            addChoice(WhatMuseum, nullptr, "Tell me about the museum.");
            addChoice(Runes, nullptr, AskRunes);
            goodbye();
        } else {
            sayVoiced(aleena, "I can tell a stranger only about the museum.");
            sayVoiced(aleena, "Unless you tell me who you are.");
            addChoice(IAmAvatar, nullptr, "I am the Avatar.");
            addChoice(MuseumOnly, nullptr, "Tell me about the museum.");
            goodbye();
        }
        return true;
    case MuseumOnly:
        sayVoiced(aleena, "Look around at our pieces.");
        addChoice(IAmAvatar, nullptr, "I am the Avatar.");
        information();
        return true;
    case Name:
        sayVoiced(aleena, "I am Aleena, the curator.");
        sayVoiced(aleena, "You are our only hope of finding the runes.");
        setFlag(MetAleena);
        addChoice(Runes, nullptr, AskRunes);
        addChoice(WhatHappened, nullptr, AskWhatHappened);
        information();
        return true;
    case WhatHappened:
        sayVoiced(aleena, "I do not know. One day the runes were simply gone.");
        addChoice(Runes, nullptr, AskRunes);
        addChoice(WhenMissing, nullptr, "When did the runes go missing?");
        information();
        return true;
    case WhenMissing:
        sayVoiced(aleena, "They vanished right after the columns appeared, some twenty years ago.");
        sayVoiced(aleena, "Many searched for them in vain.");
        speak(aleena, "Please find them, Avatar. Save us.", SadGesture, 2200);
        addJournalEntryOnce(MissingGuard,
                            makeUiLine("The curator told me the Runes of Virtue were stolen after the columns "
                                       "appeared, about twenty years ago."),
                            false);
        addChoice(SaveFrom, nullptr, "Save you from what?");
        addChoice(Else, nullptr, AskElse);
        addChoice(Columns, nullptr, AskColumns);
        information();
        return true;
    case SaveFrom:
        sayVoiced(aleena, "From the evil that has made everyone so mean.");
        then(Happening);
        return true;
    case Happening:
        sayVoiced(aleena, "The sick are sent away, and children are asked to inform on their parents.");
        addGesture(aleena, ShrugGesture, 500);
        addGesture(aleena, SadGesture, 1000);
        addChoice(Children, nullptr, AskChildren);
        addChoice(WhatHappened, nullptr, AskWhatHappened);
        addChoice(GoingWrong, nullptr, AskGoingWrong);
        information();
        return true;
    case Runes:
        sayVoiced(aleena, "The runes embody the virtues.");
        sayVoiced(aleena, "They are keys to the virtues as well.");
        sayVoiced(aleena, "In the wrong hands they could be used against us.");
        sayVoiced(aleena, "That is my fear.");
        addChoice(UsedAgainst, nullptr, "How could they be used against us?");
        addChoice(WhenMissing, nullptr, "When did they go missing?");
        information();
        return true;
    case UsedAgainst:
        sayVoiced(aleena, "All good has an evil side.");
        sayVoiced(aleena, "A corrupted rune could do great harm.");
        sayVoiced(aleena, "As great as the good it once did.");
        addJournalEntryOnce(EvilSideGuard, makeUiLine("The runes are forces of good, but they have an evil side."),
                            false);
        addChoice(More, nullptr, "Can you tell me more?");
        addChoice(Runes, nullptr, AskRunes);
        goodbye();
        return true;
    case More:
        sayVoiced(aleena, "I know no more.");
        sayVoiced(aleena, "Ask Sarah, the shrine keeper. She is a spiritual woman.");
        sayVoiced(aleena, "You will find her outside the east gate.");
        addJournalEntryOnce(SarahGuard,
                            makeUiLine("Find Sarah the shrine keeper, across the bridge east of town. She should know "
                                       "the Mantra of Compassion."),
                            false);
        information();
        return true;
    case Columns:
        sayVoiced(aleena, "The troubles began when the columns arrived.");
        sayVoiced(aleena, "Could they be the cause?");
        addChoice(Else, nullptr, AskElse);
        information();
        return true;
    case Else:
        sayVoiced(aleena, "Besides the runes, our best display is the Tapestry of Ages.");
        sayVoiced(aleena, "You must see it.");
        addChoice(Columns, nullptr, AskColumns);
        information();
        return true;
    case GoingWrong:
        sayVoiced(aleena, "It is the mayor's doing.");
        speak(aleena, "My husband was blind. They sent him away.", SadGesture, 4000);
        addChoice(Children, nullptr, AskChildren);
        addChoice(WhatHappened, nullptr, AskWhatHappened);
        information();
        return true;
    case Children:
        sayVoiced(aleena, "Children are asked to report their sick parents.");
        addChoice(GoingWrong, nullptr, AskGoingWrong);
        addChoice(WhatHappened, nullptr, AskWhatHappened);
        information();
        return true;
    case WhatMuseum:
        sayVoiced(aleena, "Look around the museum as you please.");
        addChoice(Runes, nullptr, AskRunes);
        addChoice(Columns, nullptr, AskColumns);
        information();
        return true;
    case Goodbye:
        sayVoiced(aleena, getFlag(AleenaKnowsAvatar) ? "Farewell, Avatar." : "Farewell.");
        end();
        return true;
    case Restored:
        sayVoiced(aleena, "The veil has lifted, and true compassion is back.");
        sayVoiced(aleena, "What can I do for you?");
        addChoice(Lexicon, nullptr, AskLexicon);
        addChoice(People, nullptr, AskPeople);
        addChoice(Rune, nullptr, AskRune);
        addChoice(Exhibits, nullptr, NoThanks);
        offerChoices();
        return true;
    case Rune:
        sayVoiced(aleena, "May we have it back for display?");
        sayVoiced(avatar, "I still need it.");
        sayVoiced(aleena, "Then keep the runes until your quest is done.");
        sayVoiced(avatar, "Agreed.");
        addChoice(Lexicon, nullptr, AskLexicon);
        addChoice(People, nullptr, AskPeople);
        goodbye();
        return true;
    case People:
        sayVoiced(aleena, "Even the mayor has returned to compassion. Too late for my husband.");
        addChoice(Husband, nullptr, "What happened to your husband?");
        addChoice(Lexicon, nullptr, AskLexicon);
        addChoice(Rune, nullptr, AskRune);
        addChoice(Exhibits, nullptr, "No thanks.");
        offerChoices();
        return true;
    case Husband:
        sayVoiced(aleena, "He was nearly blind. They sent him to Millbrook.");
        sayVoiced(aleena, "A hay cart killed him there.");
        addChoice(Lexicon, nullptr, AskLexicon);
        addChoice(Rune, nullptr, AskRune);
        addChoice(People, nullptr, AskPeople);
        addChoice(Exhibits, nullptr, "No thanks.");
        offerChoices();
        return true;
    case Lexicon:
        sayVoiced(aleena, "The Lexicon is a book that answers any question.");
        sayVoiced(aleena, "It holds the wisdom of ages.");
        sayVoiced(avatar, "Where is it?");
        sayVoiced(aleena, "Legend puts it on the Isle of Vigil.");
        sayVoiced(aleena, "But nobody knows where that isle lies.");
        addJournalEntryOnce(LexiconGuard, makeUiLine("By legend, the Lexicon lies on the Isle of Vigil."), false);
        addChoice(People, nullptr, AskPeople);
        addChoice(Rune, nullptr, AskRune);
        addChoice(Exhibits, nullptr, "No thanks.");
        offerChoices();
        return true;
    default:
        return false;
    }
}

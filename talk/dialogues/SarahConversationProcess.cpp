/*
 * Runs a question-and-answer talk in which each topic is a state and each choice names the state
 * that answers it. State 1 opens according to what the avatar has done and learned, state 2 is a
 * single unstaged greeting, and the topics link to one another until the avatar says goodbye.
 * Topics leave their results in flags and journal entries, and state 1 reads some of these back on
 * the next visit. Most important are the sigil and the mantra: until both have been explained, she
 * begins again with her introduction and its questions.
 */
#include "talk/dialogues/SarahConversationProcess.h"

namespace sarahtalk {

constexpr int CompassionCleansed = 2;
constexpr int KnowsAboutSigil = 63;
constexpr int MetSarah = 65;
constexpr int BeenToShrine = 77;
constexpr int Heart = 4956;
// These flags each stand for one journal entry that is written once. MantraGuard has a second use,
// as state 1 reads it to learn whether the mantra has been told.
constexpr int HeadingGuard = 523;
constexpr int ColumnsGuard = 524;
constexpr int ScornholdGuard = 525;
constexpr int ShrinesGuard = 526;
constexpr int MantraGuard = 527;
constexpr int WayGuard = 528;
constexpr int SigilGuard = 529;

// These values are both the targets given to addChoice and the case labels in step, so the two
// sides stay in agreement. States 1, 2, 4 and 5 are written as plain numbers, and new topics must
// avoid them.
constexpr std::int32_t PutRight = 6;
constexpr std::int32_t WhatLeft = 7;
constexpr std::int32_t Perverted = 8;
constexpr std::int32_t WhyLacking = 9;
constexpr std::int32_t Goodbye = 10;
constexpr std::int32_t Corrupted = 11;
constexpr std::int32_t Cause = 12;
constexpr std::int32_t Cleanse = 13;
constexpr std::int32_t Sigil = 14;
constexpr std::int32_t Columns = 15;
constexpr std::int32_t Meditate = 16;
constexpr std::int32_t Scornhold = 17;
constexpr std::int32_t Decayed = 18;
constexpr std::int32_t Magic = 19;
// Questions offered from several topics share one text here, so the same question reads alike
// wherever it comes up.
constexpr const char* AskPutRight = "What do you mean, put things right?";
constexpr const char* AskWhatLeft = "What is left of it? What happened to the shrine?";
constexpr const char* AskCleanse = "How does one cleanse the shrine?";
constexpr const char* AskCause = "Do you know what caused all this?";
constexpr const char* AskColumns = "What can you tell me about the columns?";
constexpr const char* AskSigil = "What is a sigil?";
constexpr const char* AskMeditate = "So I should meditate at the shrine?";
constexpr const char* AskWhyLacking = "Why is the city so lacking in compassion?";
constexpr const char* AskMagic = "Do you think magical forces caused this?";
constexpr const char* AskDecayed = "How badly has the shrine decayed?";
constexpr const char* SayGoodbye = "Goodbye, Sarah.";

} // namespace sarahtalk

SarahConversationProcess::SarahConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("SarahConversationProcess");
    init({Npc});
}

namespace sarahtalk {

// The heading line goes in once, before the first guarded entry.
void guardedEntry(int guard, const char* text)
{
    // HeadingGuard is shared by all callers, so whichever topic comes first writes the heading and
    // later ones skip it. Asking about the cause and then the sigil gives heading, columns, sigil;
    // asking about the cause again adds nothing.
    ScriptServices::addJournalEntryOnce(
        HeadingGuard,
        ConversationProcess::makeUiLine(
            "I met Sarah, keeper of the shrine of compassion, who told me much about the shrine and the world:"),
        false);
    ScriptServices::addJournalEntryOnce(guard, ConversationProcess::makeUiLine(text), false);
}

} // namespace sarahtalk

bool SarahConversationProcess::step(std::int32_t current)
{
    NPCRecord* sarah = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Adds the farewell and then presents the list, so it must come after a topic's other choices;
    // one added later would miss the offer. States 4 and 5 build their lists by hand because their
    // farewell has a different wording.
    auto goodbye = [this] {
        addChoice(sarahtalk::Goodbye, nullptr, sarahtalk::SayGoodbye);
        offerChoices();
    };
    switch (current) {
    case 1:
        // Tested first, so that after the cleansing she gives her thanks whatever else was or was
        // not asked.
        if (getFlag(sarahtalk::CompassionCleansed)) {
            sayVoiced(sarah, "Avatar! The shrine is pristine again, and compassion returns to the city.");
            sayVoiced(sarah, "In time the people will return to the virtue.");
            sayVoiced(sarah, "But the other cities and their shrines must still be cleansed.");
            // The introduction comes back until she has been met and both the sigil and the mantra
            // are explained. MetSarah is set on the first pass, so in practice the other two
            // decide: an avatar who heard of the sigil but left before the mantra gets the
            // questions again. The path 1, 6, 9, 13, 16, 14 covers both in one talk.
            end();
        } else if (!getFlag(sarahtalk::MetSarah) || !getFlag(sarahtalk::KnowsAboutSigil) || !getFlag(sarahtalk::MantraGuard)) {
            sayVoiced(sarah, "I am Sarah, keeper of what is left of the shrine of compassion.");
            sayVoiced(sarah, "I expect you were sent to put things right.");
            setFlag(sarahtalk::MetSarah);
            addChoice(sarahtalk::PutRight, nullptr, sarahtalk::AskPutRight);
            addChoice(sarahtalk::WhatLeft, nullptr, sarahtalk::AskWhatLeft);
            addChoice(4, nullptr, "How did you know I am the Avatar?");
            goodbye();
        } else {
            sayVoiced(sarah, "I hope your quest goes well, Avatar.");
            // With everything learned there are no more questions, only a reminder that depends on
            // whether the avatar carries the Heart item. Both branches end the talk.
            if (hasItem(avatar, sarahtalk::Heart, 0)) {
                sayVoiced(sarah, "You carry the sigil! Go and cleanse the shrine quickly.");
            } else {
                sayVoiced(sarah, "Have you found the sigil?");
                sayVoiced(avatar, "No. Where might it be?");
                sayVoiced(sarah, "Meditate at the shrine. It may show you the way.");
            }
            end();
        }
        return true;
    case 2:
        sayLineUnstaged(sarah, "Blessings upon you, traveller.");
        end();
        return true;
    // Answers the third question of the introduction, then offers the other two again, so asking
    // it does not cost the avatar the main topics.
    case 4:
        sayVoiced(sarah, "I see what is hidden from others.");
        sayVoiced(sarah, "I know who you are, and that you came to heal the land.");
        addChoice(sarahtalk::PutRight, nullptr, sarahtalk::AskPutRight);
        addChoice(sarahtalk::WhatLeft, nullptr, sarahtalk::AskWhatLeft);
        addChoice(sarahtalk::Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    case 5:
        sayVoiced(sarah, "The shrine lies a little farther east along the road.");
        // The directions are spoken each time, but WayGuard lets them into the journal only once.
        sarahtalk::guardedEntry(sarahtalk::WayGuard, "The shrine of compassion lies east of the eastern road out of the city.");
        addChoice(sarahtalk::WhatLeft, nullptr, "What is left of it?");
        addChoice(sarahtalk::PutRight, nullptr, sarahtalk::AskPutRight);
        addChoice(sarahtalk::Goodbye, nullptr, "Goodbye.");
        offerChoices();
        return true;
    // The way into the main topics: from here WhyLacking is offered directly, and again through
    // Perverted.
    case sarahtalk::PutRight:
        sayVoiced(sarah, "The city of compassion has become a den of selfish people.");
        sayVoiced(sarah, "And all the virtues of the land are perverted.");
        addChoice(sarahtalk::WhyLacking, nullptr, sarahtalk::AskWhyLacking);
        addChoice(sarahtalk::Perverted, nullptr, "How have the virtues been perverted?");
        goodbye();
        return true;
    // Opens a side group about the shrine's decay. Magic and Decayed offer each other, and all
    // three states offer PutRight, so the avatar can get from any of them to the main topics.
    case sarahtalk::WhatLeft:
        sayVoiced(sarah, "The shrine has fallen into disrepair.");
        sayVoiced(sarah, "Its upkeep is my duty, and under normal circumstances it would not decay.");
        sayVoiced(sarah, "These are not normal circumstances.");
        addChoice(sarahtalk::Magic, nullptr, sarahtalk::AskMagic);
        addChoice(sarahtalk::Decayed, nullptr, sarahtalk::AskDecayed);
        addChoice(sarahtalk::PutRight, nullptr, sarahtalk::AskPutRight);
        goodbye();
        return true;
    case sarahtalk::Perverted:
        sayVoiced(sarah, "The cities act against the virtues they once championed.");
        sayVoiced(sarah, "And they do it in the virtues' names.");
        sayVoiced(sarah, "So this city banishes its invalids in the name of compassion.");
        addChoice(sarahtalk::WhyLacking, nullptr, sarahtalk::AskWhyLacking);
        goodbye();
        return true;
    // The hub of the main topics. It offers Cleanse, which leads to the mantra, and Cause, which
    // leads to the sigil.
    case sarahtalk::WhyLacking:
        sayVoiced(sarah, "I do not know the cause, but the city lost its virtue when the shrine was corrupted.");
        sayVoiced(sarah, "That is no coincidence. A cleansed shrine will bring the virtue back.");
        sarahtalk::guardedEntry(sarahtalk::ShrinesGuard, "There are eight shrines. Meditating at one with the proper mantra may cleanse "
                                   "it, and Sarah believes each cleansed shrine restores its city.");
        addChoice(sarahtalk::Cleanse, nullptr, sarahtalk::AskCleanse);
        addChoice(sarahtalk::Cause, nullptr, sarahtalk::AskCause);
        addChoice(sarahtalk::Corrupted, nullptr, "The shrine has been corrupted?");
        goodbye();
        return true;
    case sarahtalk::Goodbye:
        // The directions are repeated on parting only while the shrine is unvisited; the farewell
        // itself is said in both cases.
        if (!getFlag(sarahtalk::BeenToShrine))
            sayVoiced(sarah, "The shrine lies east along the road, then up the path into the mountains.");
        sayVoiced(sarah, "Farewell, Avatar.");
        end();
        return true;
    // Adds no flag or journal entry, and repeats the two onward questions of WhyLacking so that
    // the detour loses nothing.
    case sarahtalk::Corrupted:
        sayVoiced(sarah, "The shrine is a ruin now. You must go and see it.");
        addChoice(sarahtalk::Cleanse, nullptr, sarahtalk::AskCleanse);
        addChoice(sarahtalk::Cause, nullptr, sarahtalk::AskCause);
        goodbye();
        return true;
    case sarahtalk::Cause:
        sayVoiced(sarah, "I know only the chain of events: first the columns, then the sigil vanished.");
        sayVoiced(sarah, "Then the runes, then the shrine was corrupted, and at last the city lost its compassion.");
        // Written under its own guard, separate from the entry about the shrines, so the order in
        // which the topics are asked does not matter.
        sarahtalk::guardedEntry(sarahtalk::ColumnsGuard, "The columns pervert the virtue of each town. There must be eight of them.");
        addChoice(sarahtalk::Columns, nullptr, sarahtalk::AskColumns);
        addChoice(sarahtalk::Sigil, nullptr, sarahtalk::AskSigil);
        addChoice(sarahtalk::Cleanse, nullptr, sarahtalk::AskCleanse);
        goodbye();
        return true;
    // The one topic besides Columns that offers Meditate, where the mantra is given. Without that
    // choice the avatar would have to go through Columns to learn it.
    case sarahtalk::Cleanse:
        sayVoiced(sarah, "Meditation at the shrine is part of the answer, but not all of it.");
        sayVoiced(sarah, "Consult the shrine itself.");
        addChoice(sarahtalk::Meditate, nullptr, sarahtalk::AskMeditate);
        addChoice(sarahtalk::Columns, nullptr, sarahtalk::AskColumns);
        goodbye();
        return true;
    case sarahtalk::Sigil:
        sayVoiced(sarah, "A sigil embodies a virtue. Each shrine has one.");
        sayVoiced(sarah, "The sigil of compassion was kept in the city and vanished just before the shrine fell.");
        sayVoiced(sarah, "Finding it will help you cleanse the shrine.");
        // One of the flags that state 1 waits for before it stops repeating the introduction, so
        // it must be set whenever this topic is heard, not only on the first occasion.
        setFlag(sarahtalk::KnowsAboutSigil);
        sarahtalk::guardedEntry(sarahtalk::SigilGuard, "A sigil embodies a virtue. The sigil of compassion has gone missing from the city.");
        addChoice(sarahtalk::Cleanse, nullptr, sarahtalk::AskCleanse);
        addChoice(sarahtalk::Columns, nullptr, sarahtalk::AskColumns);
        goodbye();
        return true;
    case sarahtalk::Columns:
        sayVoiced(sarah, "In a vision I saw the columns erupt from the ground.");
        sayVoiced(sarah, "One column pierced the depths of the dungeon Scornhold.");
        sayVoiced(sarah, "And the runes were twisted into evil glyphs.");
        sayVoiced(sarah, "I know no more.");
        addJournalEntry(makeUiLine("Sarah saw in a vision the runes twisted into evil glyphs."), false);
        addChoice(sarahtalk::Scornhold, nullptr, "How do I find the dungeon Scornhold?");
        addChoice(sarahtalk::Meditate, nullptr, sarahtalk::AskMeditate);
        addChoice(sarahtalk::Sigil, nullptr, sarahtalk::AskSigil);
        goodbye();
        return true;
    case sarahtalk::Meditate:
        sayVoiced(sarah, "The shrine may reveal what you need.");
        sayVoiced(sarah, "Remember its mantra: Ia.");
        // This entry does more than fill the journal: its guard is what state 1 checks for the
        // mantra. If the entry were dropped or given another guard, the introduction would keep
        // coming back even after she had told it.
        sarahtalk::guardedEntry(sarahtalk::MantraGuard, "The mantra of compassion is Ia. It is chanted at the shrine.");
        addChoice(sarahtalk::Columns, nullptr, sarahtalk::AskColumns);
        addChoice(sarahtalk::Sigil, nullptr, sarahtalk::AskSigil);
        goodbye();
        return true;
    // Reached from Columns alone, and leads back there or on to the sigil.
    case sarahtalk::Scornhold:
        sayVoiced(sarah, "Go east out of the city and take the north branch of the road; the entrance lies in the "
                         "mountains beside the column.");
        sarahtalk::guardedEntry(sarahtalk::ScornholdGuard, "Scornhold: east out of the city, the north branch of the road, the entrance "
                                     "in the mountains beside the column.");
        addChoice(sarahtalk::Columns, nullptr, sarahtalk::AskColumns);
        addChoice(sarahtalk::Sigil, nullptr, sarahtalk::AskSigil);
        goodbye();
        return true;
    // Offers Magic but not itself, and Magic does the reverse, so the question just answered is
    // not at once offered again.
    case sarahtalk::Decayed:
        sayVoiced(sarah, "It is a terrible ruin. You must see it for yourself.");
        addChoice(sarahtalk::Magic, nullptr, sarahtalk::AskMagic);
        addChoice(sarahtalk::PutRight, nullptr, sarahtalk::AskPutRight);
        goodbye();
        return true;
    case sarahtalk::Magic:
        sayVoiced(sarah, "It was evil magic. The shrine did not decay slowly.");
        sayVoiced(sarah, "It fell all at once, when the runes were lost.");
        addChoice(sarahtalk::Decayed, nullptr, sarahtalk::AskDecayed);
        addChoice(sarahtalk::PutRight, nullptr, sarahtalk::AskPutRight);
        goodbye();
        return true;
    // A number with no topic returns false and leaves the talk as it is, with no line, choice or
    // end.
    default:
        return false;
    }
}

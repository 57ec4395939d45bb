/*
 * Plays Brisell's side of the story of her husband Zizu, from the plea to find him, through thanks
 * or grief, to the song the couple wrote. Step 1 chooses the chapter from the game flags, and
 * replies then lead from step to step by number. Step 2 is a separate way in that holds short
 * unstaged remarks. The two are tied by the flag for her anger, which the confession branch sets
 * and the short remarks read.
 */
#include "talk/dialogues/BrisellConversationProcess.h"

namespace briselltalk {

constexpr int CompassionGlyphAcquired = 3;
constexpr int DrawnToGorvath = 12;
constexpr int ZizuDead = 216;
constexpr int SpiritualityCleansed = 222;
constexpr int BrisellMet = 473;
constexpr int BrisellPissed = 474;
constexpr int ZizuJournal = 566;
constexpr int ScornholdJournal = 567;

constexpr const char* CityChanged = "The city has changed. The sick are sent to Millbrook.";
constexpr const char* AskColumns = "What do you think of the columns?";
constexpr const char* AskScornhold = "What is Scornhold like?";
constexpr const char* Goodbye = "Goodbye, Brisell.";
constexpr const char* WroteWords = "I wrote the words and Zizu wrote the music.";

} // namespace briselltalk

BrisellConversationProcess::BrisellConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("BrisellConversationProcess");
    init({Npc});
}

bool BrisellConversationProcess::step(std::int32_t current)
{
    NPCRecord* brisell = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    // Offers the common questions in a fixed order with the farewell last. Callers pass false for
    // the topic just answered, and earlier ones are not remembered: after step 11 and then 12,
    // topics(true, true, false) shows 11, 13 and 8, so the city can be raised again.
    auto topics = [this](bool changed, bool columns, bool scornhold) {
        if (changed)
            addChoice(11, nullptr, briselltalk::CityChanged);
        if (columns)
            addChoice(13, nullptr, briselltalk::AskColumns);
        if (scornhold)
            addChoice(12, nullptr, briselltalk::AskScornhold);
        addChoice(8, nullptr, briselltalk::Goodbye);
        offerChoices();
    };
    switch (current) {
    case 1:
        // Flag 3 is tested first, and without it the other two do not count. With 3 and 12 set,
        // the song at 7 wins even if 216 is set too. With 3 and 216 she asks about Zizu at 6, and
        // with 3 alone she gives thanks at 5.
        if (!getFlag(briselltalk::CompassionGlyphAcquired))
            then(4);
        else if (getFlag(briselltalk::DrawnToGorvath))
            then(7);
        else
            then(getFlag(briselltalk::ZizuDead) ? 6 : 5);
        return true;
    case 2:
        // Before flag 3 she greets him only while 473 is unset; otherwise the talk ends without a
        // word. After it, 474 decides between a plain greeting and anger, and 222 turns that anger
        // into a reconciliation.
        if (!getFlag(briselltalk::CompassionGlyphAcquired)) {
            if (!getFlag(briselltalk::BrisellMet))
                sayLineUnstaged(brisell, "Avatar! My old friend!");
        } else if (!getFlag(briselltalk::BrisellPissed)) {
            sayLineUnstaged(brisell, "Hello, Avatar.");
        } else if (getFlag(briselltalk::SpiritualityCleansed)) {
            sayLineUnstaged(brisell, "Avatar, I'm sorry. Zizu explained everything to me.");
            sayLineUnstaged(avatar, "You owe me no apology. You lost your husband by my hand.");
            sayLineUnstaged(brisell, "Thank you, Avatar.");
        } else {
            sayLineUnstaged(brisell, "Murderer. I will not speak to you.");
        }
        end();
        return true;
    case 4:
        sayVoiced(brisell, "Avatar, how good to see you. I wish Zizu were here.");
        addChoice(11, nullptr, briselltalk::CityChanged);
        // Only this list holds the question about Zizu. topics() leaves it out, so choosing 11
        // first closes off step 10 and its journal entry until a new talk starts at 4.
        addChoice(10, nullptr, "Where is Zizu?");
        addChoice(8, nullptr, briselltalk::Goodbye);
        offerChoices();
        return true;
    case 10:
        sayVoiced(brisell, "Long ago the ruler sent him into Scornhold to look into the column.");
        sayVoiced(brisell, "He is too old for such things.");
        sayVoiced(brisell, "Please, Avatar, look for him.");
        addJournalEntryOnce(briselltalk::ZizuJournal,
                            makeUiLine("Brisell asked me to look for her husband Zizu, whom the ruler sent into "
                                       "Scornhold."),
                            false);
        topics(true, true, true);
        return true;
    case 11:
        sayVoiced(brisell, "It is all for the best.");
        topics(false, true, true);
        return true;
    case 12:
        sayVoiced(brisell, "Giant spiders and the like, I would think.");
        sayVoiced(brisell, "But no demons.");
        addJournalEntryOnce(briselltalk::ScornholdJournal,
                            makeUiLine("Brisell thinks Scornhold holds giant spiders, but no demons."), false);
        topics(true, true, false);
        return true;
    case 13:
        sayVoiced(brisell, "The columns are evil, I'm sure of it.");
        sayVoiced(brisell, "The one near Scornhold most of all.");
        topics(true, false, true);
        return true;
    case 8:
        sayVoiced(brisell, "Goodbye, Avatar.");
        end();
        return true;
    case 5:
        sayVoiced(brisell, "You saved Zizu, and with such compassion.");
        sayVoiced(brisell, "Thank you, Avatar. I must go to him.");
        end();
        return true;
    case 6:
        sayVoiced(brisell, "Did you go into Scornhold? Did you find Zizu?");
        addChoice(15, nullptr, "I didn't see Zizu there.");
        addChoice(14, nullptr, "Zizu is dead.");
        offerChoices();
        return true;
    case 15:
        sayVoiced(brisell, "Then please keep looking.");
        sayVoiced(brisell, "Perhaps I should ask the ruler for a search party.");
        // Denying his death costs 1 point of maximum mana but sets no flag. While 216 is set and
        // 12 is not, the next talk through step 1 asks again and can cost another point.
        adjustMaxMana(avatar, -1);
        end();
        return true;
    case 14:
        sayVoiced(brisell, "No. I don't believe it.");
        sayVoiced(avatar, "I had to kill him.");
        sayVoiced(brisell, "What sick joke is this?");
        // Each of the three replies sets 474 before the talk ends, so step 2 turns him away until
        // 222 is set. Only the callous reply, 17, also lowers maximum mana.
        addChoice(17, nullptr, "He was old. He had a full life.");
        addChoice(16, nullptr, "It's no joke.");
        addChoice(9, nullptr, "I'm sorry. I should go.");
        offerChoices();
        return true;
    case 16:
        sayVoiced(brisell, "I can't bear it.");
        sayVoiced(avatar, "He had become a Scaleguard. He attacked me.");
        sayVoiced(brisell, "Get away from me!");
        sayVoiced(avatar, "I'm sorry, Brisell.");
        sayVoiced(brisell, "Go!");
        setFlag(briselltalk::BrisellPissed);
        end();
        return true;
    case 17:
        sayVoiced(brisell, "How dare you! Get out of my sight!");
        adjustMaxMana(avatar, -1);
        setFlag(briselltalk::BrisellPissed);
        end();
        return true;
    case 9:
        sayVoiced(brisell, "Leave me.");
        setFlag(briselltalk::BrisellPissed);
        end();
        return true;
    case 7:
        sayVoiced(brisell, "Hello, Avatar.");
        addChoice(20, nullptr, "What song are you singing?");
        addChoice(18, nullptr, "Is that the song you and Zizu wrote?");
        addChoice(8, nullptr, briselltalk::Goodbye);
        offerChoices();
        return true;
    case 18:
        sayVoiced(brisell, "Yes, the first song Zizu and I wrote together.");
        sayVoiced(avatar, "You wrote it together?");
        // Steps 18 and 20 differ in her first line and share this answer. Neither sets a flag, so
        // the song can be asked about again in a later talk.
        sayVoiced(brisell, briselltalk::WroteWords);
        end();
        return true;
    case 20:
        sayVoiced(brisell, "What a memory you have! It is the first song Zizu and I wrote.");
        sayVoiced(avatar, "You wrote it together?");
        sayVoiced(brisell, briselltalk::WroteWords);
        end();
        return true;
    default:
        return false;
    }
}

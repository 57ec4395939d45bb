/*
 * Delivers a fixed series of talks whose progress is kept in three flags, one for each talk. State
 * 104 reads the flags and picks the talk that is due, while the states from 100 to 103 enter the
 * same talks directly. States 9 and 10 merge missed talks into one, built from the same line and
 * journal helpers as the single talks, and set the flags for all they cover. Once the three
 * artifacts are carried, states 4 and 103 lead on to the ritual in state 8.
 */
#include "talk/dialogues/DuzaruzVoiceConversationProcess.h"

#include "npc/NPCRecord.h"

DuzaruzVoiceConversationProcess::DuzaruzVoiceConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                 std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("DuzaruzVoiceConversationProcess");
    init({Npc});
}

void DuzaruzVoiceConversationProcess::says(const char* text)
{
    speak(getParticipant(0), text);
}

void DuzaruzVoiceConversationProcess::avatarSays(const char* text)
{
    speak(avatarRecord(), text);
}

// The farewell is left out when state 9 calls this, because there the talk goes on with the spell
// and the way to the body.
void DuzaruzVoiceConversationProcess::columnsLines(bool withFarewell)
{
    says("I am trapped in the realm of spirits. I speak to thee through the stones of spirituality.");
    says("These stones stand all over the land, but speaking through them drains me.");
    says("Hear me about the columns.");
    says("I went on a quest of the spirit to learn where they came from.");
    says("A great force created them.");
    says("Eight columns twist the eight virtues.");
    says("The people of the virtue cities are corrupted; it is not their fault.");
    says("They need thy help.");
    if (withFarewell)
        says("I must leave thee now.");
}

void DuzaruzVoiceConversationProcess::trappedLines()
{
    says("My quest took me too far from my body.");
    says("The Usurper's spell keeps me from returning to it.");
    says("Thou must break that spell.");
}

// Joins the requests of the second and third talks for the catch-ups. The places where the
// artifacts lie are not spoken here, so a caller has to add secondJournal(), which names them.
void DuzaruzVoiceConversationProcess::wayLines()
{
    says("A ritual that opens the barrier between the worlds needs the Bell of Courage, the Book of Truth and "
         "the Candle of Love.");
    says("I grow weary.");
    says("Enter the Well of Souls on Vorlasse.");
    says("My body lies there.");
    says("A Sorn of Spirituality opens the way; the ruler kept one safe in his bedroom.");
    says("When thou hast found all three, I will explain the ritual.");
}

void DuzaruzVoiceConversationProcess::firstJournal()
{
    // Unlike the entries in states 4 and 8, the three numbered journal entries carry no guard, so
    // each state that plays the talk adds its entry every time it runs.
    addJournalEntry(makeUiLine("I found Duzaruz: he is trapped in the realm of spirits, and eight columns twist the "
                               "eight virtues."),
                    false);
}

void DuzaruzVoiceConversationProcess::secondJournal()
{
    addJournalEntry(makeUiLine("Duzaruz needs the Bell of Courage, the Book of Truth and the Candle of Love to "
                               "return. They are in Stormwatch, Mercy Abbey and the Rozavud."),
                    false);
}

void DuzaruzVoiceConversationProcess::thirdJournal()
{
    addJournalEntry(makeUiLine("Duzaruz's body lies in the Well of Souls on Vorlasse; the Sorn of Spirituality in "
                               "the ruler's bedroom opens the way."),
                    false);
}

bool DuzaruzVoiceConversationProcess::step(std::int32_t current)
{
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 4:
    case 103:
        // All three artifacts must be carried at once. With the bell and the book but no candle he
        // still only urges the avatar on, and the ritual in state 8 stays closed from here.
        if (hasItem(avatar, Bell, 0) && hasItem(avatar, Book, 0) && hasItem(avatar, Candle, 0)) {
            then(8);
            return true;
        }
        says("The three artifacts are not yet found. Talk to the souls trapped in this well.");
        says("Hurry, I am weakening.");
        addJournalEntryOnce(ArtifactsGuard,
                            makeUiLine("Duzaruz urged me to find the three artifacts; the souls in the well may help."),
                            false);
        end();
        return true;
    case 5:
    case 100:
        // States 5, 6 and 7 do not look at their own flags, so entering one directly replays it.
        // Choosing by the flags is left to state 104.
        setFlag(FirstTalk);
        says("Avatar, it is I, Duzaruz.");
        avatarSays("Duzaruz! Where art thou?");
        columnsLines(true);
        avatarSays("Wait! I have questions.");
        says("We will talk again.");
        firstJournal();
        end();
        return true;
    case 6:
    case 101:
        setFlag(SecondTalk);
        // This talk names the places of the artifacts aloud, which is why it has its own lines
        // instead of calling wayLines(), where the way to the body would be given away too early.
        says("Greetings again, Avatar.");
        avatarSays("How didst thou get trapped?");
        trappedLines();
        avatarSays("What must I do?");
        says("A ritual that opens the barrier between the worlds needs the Bell of Courage, the Book of Truth and "
             "the Candle of Love.");
        says("I will explain it when thou hast them. Seek them in Stormwatch, Mercy Abbey and the Rozavud.");
        secondJournal();
        end();
        return true;
    case 7:
    case 102:
        setFlag(ThirdTalk);
        says("Greetings, Avatar.");
        avatarSays("Thou soundest tired.");
        says("I am weary.");
        says("Enter the Well of Souls on Vorlasse.");
        says("My body lies there.");
        says("A Sorn of Spirituality opens the way; the ruler kept one safe in his bedroom.");
        says("Come when the other shrines are cleansed.");
        thirdJournal();
        end();
        return true;
    case 8:
        says("Hurry, the link to my body grows weak.");
        says("Otherwise I am lost.");
        avatarSays("What must I do?");
        says("Learn the Mantra of Spirituality from the sacred statue of Vorlasse.");
        says("Then come back and perform the Ritual of Return.");
        says("Set the bell, the book and the candle around me in a triangle.");
        says("Open the book and read, light the candle, ring the bell, then speak the mantra.");
        says("Then I will return.");
        // The spell is taught outside the journal guard, so it happens each time this state runs.
        // Without an avatar record it is skipped and the instructions are still given.
        if (avatar)
            avatar->learnSpell(42);
        addJournalEntryOnce(RitualGuard,
                            makeUiLine("The Ritual of Return: bell, book and candle in a triangle around Duzaruz; "
                                       "read the book, light the candle, ring the bell, speak the mantra."),
                            false);
        end();
        return true;
    // Covers all three talks for a player who has missed the first. It shortens the account of the
    // spell to two lines instead of calling trappedLines().
    case 9:
        says("Avatar, it is I, Duzaruz.");
        avatarSays("Duzaruz! Where art thou?");
        columnsLines(false);
        says("The Usurper's spell keeps me from my body.");
        says("Thou must break that spell.");
        avatarSays("What must I do?");
        wayLines();
        firstJournal();
        secondJournal();
        thirdJournal();
        // All three flags are set because the content of all three talks has been given. The next
        // visit through state 104 therefore goes to the artifact check in 103 and not to 102.
        setFlag(FirstTalk);
        setFlag(SecondTalk);
        setFlag(ThirdTalk);
        end();
        return true;
    // Covers the second and third talks together. It leaves FirstTalk alone, since state 104 sends
    // the player here only when that flag is already set.
    case 10:
        says("Greetings again, Avatar.");
        avatarSays("How didst thou get trapped?");
        trappedLines();
        avatarSays("What must I do?");
        wayLines();
        secondJournal();
        thirdJournal();
        setFlag(SecondTalk);
        setFlag(ThirdTalk);
        end();
        return true;
    case 104:
        // The first missing talk decides. With no flags the result is 9, with only the first it is
        // 10, with the first and second it is 102, and with all three it is 103. If the first is
        // missing the other two are not looked at, because state 9 repeats their content anyway.
        if (!getFlag(FirstTalk))
            then(9);
        else if (getFlag(SecondTalk))
            then(getFlag(ThirdTalk) ? 103 : 102);
        else
            then(10);
        return true;
    default:
        return false;
    }
}

/*
 * Plays the confrontation with a Scaleguard who was once the avatar's companion. The flags Fought
 * and Freed, together with the glyph in the avatar's pack, choose how a talk opens. From step 21
 * every line of replies ends either in Fight, which starts combat, or in step 19, which frees her.
 * Once she is freed and the avatar has the glyph, step 20 plays the reunion, whose ending depends
 * on whether she confessed her love earlier.
 */
#include "talk/dialogues/NismatConversationProcess.h"

namespace nismattalk {

constexpr std::int32_t Fight = 11;
constexpr const char* MustDie = "Whoever serves the Usurper must die.";
constexpr const char* DontHurt = "I do not want to hurt thee.";
constexpr const char* KnowHer = "Do I know thee?";
constexpr const char* NoFear = "I do not fear the Usurper's thugs.";

} // namespace nismattalk

NismatConversationProcess::NismatConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("NismatConversationProcess");
    init({Npc});
}

void NismatConversationProcess::says(const char* text, std::int32_t gesture)
{
    speak(getParticipant(0), text, gesture);
}

void NismatConversationProcess::avatarSays(const char* text, std::int32_t gesture)
{
    speak(avatarRecord(), text, gesture);
}

bool NismatConversationProcess::step(std::int32_t current)
{
    // Looked up on each call, because the glyph may be found between two talks.
    const bool hasGlyph = hasItem(avatarRecord(), Glyph, 0);
    switch (current) {
    case 1:
        // Freed without the glyph ends without a word; with it the reunion in step 20 plays. If
        // she is not freed, the glyph does not matter here: Fought sends her straight back into
        // combat, otherwise the talk begins in step 21.
        if (getFlag(Freed)) {
            if (hasGlyph)
                then(20);
            else
                end();
        } else {
            then(getFlag(Fought) ? nismattalk::Fight : 21);
        }
        return true;
    case 2:
        // In this entry the glyph is tested first, so it silences both the fight and the taunt.
        if (hasGlyph) {
            end();
        } else if (getFlag(Fought) && !getFlag(Freed)) {
            then(nismattalk::Fight);
        } else {
            // The taunt is spoken once; after that, this branch just ends.
            if (!getFlag(Taunted)) {
                setFlag(Taunted);
                say(makeLine(getParticipant(0), "So thou hast found our corner at last.", -1, 0), -1, 0, 1, 0, 100);
            }
            end();
        }
        return true;
    case 21:
        says("The Usurper will be pleased with thy carcass.", 32);
        // KnowsNismat picks between two sets of replies. If the avatar knows her, they can lead
        // directly to the plea in step 10 or to the fight; if not, they work towards step 13,
        // where she gives her name.
        if (getFlag(KnowsNismat)) {
            addReply(7, 45, "Think about it. I will defeat the Usurper.");
            addReply(5, 38, "Thou didst turn against Lord Harrowmere. Thou must die.");
            addReply(4, 5, nismattalk::DontHurt);
        } else {
            addReply(9, 100, nismattalk::KnowHer);
            addReply(8, 54, nismattalk::NoFear);
            addReply(6, 37, "The Usurper will see me only when he is hunted down.");
        }
        offerChoices();
        return true;
    case 4:
        then(10);
        return true;
    case 5:
        says("So it is a fight thou wantest.", 2);
        then(nismattalk::Fight);
        return true;
    case 6:
        says("Thou wast always so confident.");
        says("But they are not with thee this time.");
        addReply(9, 100, nismattalk::KnowHer);
        addReply(8, 54, nismattalk::NoFear);
        addReply(13, -1, "What dost thou mean, we?");
        offerChoices();
        return true;
    case 7:
        says("Such arrogance.", 0);
        says("Always the hero of the land.", 97);
        says("The Usurper rewards us well.", 38);
        addReply(12, 0, nismattalk::MustDie);
        addReply(10, 5, "I do not want to hurt thee. Join me again.");
        offerChoices();
        return true;
    case 8:
        says("Thou dost not know who I am.", 42);
        addReply(18, -1, "Who art thou?");
        addReply(17, 54, "No. Should I?");
        addReply(9, 5, "A Scaleguard. I know that much.");
        offerChoices();
        return true;
    // Three different replies all come down to the question of who she is, so they share the
    // answer in step 13.
    case 9:
    case 17:
    case 18:
        then(13);
        return true;
    case 13:
        says("Hast thou become so taken with thyself?", 37);
        says("Always the hero of the land.", 97);
        says("I am Nismat. Once I was Tamsin.");
        addJournalEntry(makeUiLine("The Scaleguard Nismat is Tamsin, turned by the Usurper."), false);
        addReply(12, 0, nismattalk::MustDie);
        addReply(10, 5, nismattalk::DontHurt);
        offerChoices();
        return true;
    // The turning point of the talk: replies 15 and 16 free her through step 19, while 14 goes to
    // the fight.
    case 10:
        says("Why join thee? To fall in love with thee again?");
        addJournalEntry(makeUiLine("Nismat, once Tamsin, loved me."), false);
        addReply(16, 112, "Love? Why didst thou never tell me?");
        addReply(15, 64, "Thou must resist the Usurper.");
        addReply(14, 54, "I only wish to subdue thee.");
        offerChoices();
        return true;
    case 12:
        says("I have looked forward to this.");
        then(nismattalk::Fight);
        return true;
    case 14:
        says("Give it thy best.", 42);
        then(nismattalk::Fight);
        return true;
    case nismattalk::Fight:
        // Set before combat starts, so that a later talk through step 1 or 2 goes right back to
        // the fight for as long as she is not freed.
        setFlag(Fought);
        fightAvatar();
        return true;
    case 15:
        says("It is so hard. The Usurper is in my mind.", 24);
        avatarSays("Reject him. Remember the ruler, and thy companions.", 37);
        says("I want to, but his hold is strong.", 64);
        then(19);
        return true;
    case 16:
        says("How couldst thou have known?", 24);
        says("I cannot control these feelings.", 64);
        avatarSays("The Usurper makes thee feel so. Reject him.", 38);
        says("I want to.", 64);
        // Only this path sets the flag; resisting through step 15 frees her as well, but then step
        // 20 leaves out the lines about love.
        setFlag(ConfessedLove);
        then(19);
        return true;
    case 19:
        // Both ways of winning her over meet here. Her item is triggered first and then Freed is
        // set, which keeps steps 1 and 2 from starting the fight again.
        triggerItem(getParticipant(0), 1);
        setFlag(Freed);
        end();
        return true;
    case 20:
        says("Oh, what relief!", 65);
        avatarSays("I have the glyph.");
        says("The glyph broke his hold on me.");
        avatarSays("Dost thou feel all right?", 112);
        says("Better than I have in a long time.", 60);
        says("I will go back to Rerov to help.", 45);
        setFlag(GoneToRerov);
        addJournalEntryOnce(JournalGuard, makeUiLine("Tamsin is herself again and has gone back to Rerov."), false);
        // Reads what step 16 stored, possibly in a much earlier talk, since the glyph may be found
        // long after she was freed.
        if (getFlag(ConfessedLove)) {
            avatarSays("About what thou saidst of love...", 60);
            says("Go on with thy quest. We will speak of it another time.");
        }
        end();
        return true;
    default:
        return false;
    }
}

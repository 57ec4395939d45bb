/*
 * Plays a three-way talk in which the tone of the replies decides whether the spirit gives up his
 * ritual. Replies name the entry they lead to, and some entries only pass control on. Success is
 * reached in entry 14 alone, which writes the journal and teaches a spell; the failing routes meet
 * in entry 17, which sets a flag and triggers the spirit. No flag is read here, so the talk
 * depends only on the choices made in it.
 */
#include "talk/dialogues/ZirezuvConversationProcess.h"

#include "npc/NPCRecord.h"

namespace {

constexpr const char* WhatTorture = "Torture? What torture?";
constexpr const char* ThatIsThat = "Thou art going to help me, and that is that.";
// Shares one number space with the literal case labels below, so a new entry must not reuse 17.
constexpr std::int32_t Failure = 17;

} // namespace

ZirezuvConversationProcess::ZirezuvConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("ZirezuvConversationProcess");
    init({Npc});
}

void ZirezuvConversationProcess::says(const char* text, std::int32_t gesture)
{
    speak(getParticipant(0), text, gesture);
}

// Duzaruz is looked up by number because init registers the spirit alone, so there is no
// participant slot for him.
void ZirezuvConversationProcess::duzaruzSays(const char* text, std::int32_t gesture)
{
    say(makeLine(getNpcRecord(Duzaruz), text, -1, 0), gesture, 0, 0, 0, 100);
}

void ZirezuvConversationProcess::avatarSays(const char* text)
{
    speak(avatarRecord(), text);
}

bool ZirezuvConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        says("Who has called me from my rest, and why?", 2);
        addReply(6, -1, "I am the Avatar, and thou wilt do as I bid.");
        addReply(5, -1, "Greetings, restless spirit. I need thy help.");
        addReply(4, -1, "Forgive me for disturbing thy rest. I must beg a favor.");
        offerChoices();
        return true;
    // All three opening replies get the same answer; the tone starts to count from the next
    // choice.
    case 4:
    case 5:
    case 6:
        says("The Avatar! Thou art the one who made Pyros destroy me.", 0);
        duzaruzSays("Hast thou lost thy mind? We need his help.");
        addReply(8, -1, "Thou art right. I should be more tactful.");
        addReply(7, -1, "I am the Avatar. I know what I am doing.");
        offerChoices();
        return true;
    // Insisting on rank here is final: no further reply is offered before the failure entry.
    case 7:
        duzaruzSays("Please, Avatar, a little tact.");
        avatarSays("Do not worry.");
        avatarSays("Now, spirit, thou wilt co-operate.");
        says("What a fool. Thy failure will ease my suffering.");
        says("That is something, at least. Goodbye.");
        then(Failure);
        return true;
    // The humble route. Of its three replies, only the threat, entry 10, loses him at once.
    case 8:
        duzaruzSays("Yes. Now try again.");
        avatarSays("Zirezuv, I beg a favor of thee.");
        says("Why should I help the one who caused my death and my torment?");
        says("I would strike thee down if I could.");
        addReply(12, -1, WhatTorture);
        addReply(10, -1, ThatIsThat);
        addReply(9, -1, "Please. This world depends on it.");
        offerChoices();
        return true;
    case 9:
        says("Thou didst ruin my world. Why should I help save another? Leave me alone.");
        addReply(12, -1, WhatTorture);
        // The same words that fail from entry 8 are forgiven here: they lead to 11 and on to 13,
        // where Duzaruz steps in. So 8, 9, 11, 13, 15, 14 still ends in success, while 8, 10 ends
        // in failure.
        addReply(11, -1, ThatIsThat);
        offerChoices();
        return true;
    case 10:
        says("Thou canst not force me.");
        says("Thy failure will comfort me in my torments. Goodbye.");
        duzaruzSays("We are lost because of thy pride.");
        then(Failure);
        return true;
    case 11:
        then(13);
        return true;
    case 12:
        says("The flames of Pyros burn me still.");
        says("Nothing is left to me but the flames and my hatred of thee.");
        says("And now thou wantest my help.");
        duzaruzSays("Thou burnest from thine own hatred, not from the flames of Pyros.");
        says("Who art thou? What dost thou know of my pain?");
        // Letting Duzaruz speak goes straight to success; holding him back leads to 13, which asks
        // once more.
        addReply(14, -1, "Go on, Duzaruz. Talk to him.");
        addReply(13, -1, "Let me handle this, Duzaruz.");
        offerChoices();
        return true;
    // The last chance: insisting again, entry 16, fails, and yielding passes through 15 to 14.
    case 13:
        duzaruzSays("Let me talk to him, Avatar. He is angry with thee.");
        addReply(16, -1, "I said I will handle it.");
        addReply(15, -1, "Alright, thou talk to him.");
        offerChoices();
        return true;
    case 15:
        then(14);
        return true;
    // Runs to its end without a choice, so once Duzaruz is allowed to speak the ritual is certain
    // to be told.
    case 14:
        duzaruzSays("I know spirituality, Zirezuv.");
        duzaruzSays("The flame that burns thee is thy hatred.");
        duzaruzSays("Release it.");
        says("How can I free myself of the hate?");
        duzaruzSays("Give us the ritual that calls up Pyros. Forgiveness will free thee.");
        says("I see the truth of it. I will help.");
        says("Place a Demon Skull, Sulphurous Ash, Spider Silk and Duskstone in the centre of a pentagram.");
        says("Then set a red candle in the centre and light it.");
        says("The reagents will be consumed, and Pyros will come forth.");
        duzaruzSays("Thank thee, Zirezuv.", 13);
        says("At last I am at peace. Farewell.", 54);
        // The recipe is spoken just once in this talk, so the journal keeps the ingredients and
        // the order for the player.
        addJournalEntry(makeUiLine("Zirezuv's ritual: a Demon Skull, Sulphurous Ash, Spider Silk and Duskstone in a "
                                   "pentagram, a red candle lit in its centre, calls up Pyros."),
                        false);
        // The record is checked for null before the spell is taught; the journal entry and the end
        // of the talk do not depend on it.
        if (NPCRecord* avatar = avatarRecord())
            avatar->learnSpell(43);
        end();
        return true;
    case 16:
        avatarSays("I need thy help, Zirezuv.");
        says("Thy failure will ease my suffering. Goodbye.", 255);
        then(Failure);
        return true;
    // Common end of entries 7, 10 and 16. The flag is set before the trigger, so whatever the
    // trigger starts can already read it.
    case Failure:
        setFlag(LeftWithoutHelping);
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    default:
        return false;
    }
}

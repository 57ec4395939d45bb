/*
 * Plays an impostor's confession, steered by two story flags. Before DrawnToGorvath he is just an
 * admirer; after it, and until FalseAvatarRevealed is set, entry 4 opens the talk in which he can
 * be won over; with both set he is left ashamed. The way to that change is 4, 6, 8, 10, and entry
 * 10 sets the flag that closes it.
 */
#include "talk/dialogues/EvidiousConversationProcess.h"

namespace {

// These are flag numbers, a separate series from the entry numbers in step: flag 11 and entry 11
// have nothing to do with each other.
constexpr int FalseAvatarRevealed = 11;
constexpr int DrawnToGorvath = 12;
constexpr int EvidiousMetByAvatar = 409;
constexpr int EntryOnlyEleven = 481;

constexpr const char* BeYourself = "Just be yourself and follow the virtues.";
constexpr const char* HowHelping = "How have you been helping?";
constexpr const char* MustGo = "I've got to go.";

} // namespace

EvidiousConversationProcess::EvidiousConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ConversationProcess(item, other, a, b)
{
    setName("EvidiousConversationProcess");
    init({Npc});
}

bool EvidiousConversationProcess::step(std::int32_t current)
{
    NPCRecord* evidious = getParticipant(0);
    NPCRecord* avatar = avatarRecord();
    switch (current) {
    case 1:
        // DrawnToGorvath is tested first, so FalseAvatarRevealed counts only once that is set.
        // With 12 unset he greets his hero; with 12 set and 11 unset he goes to entry 4; with both
        // set he is sorry.
        if (!getFlag(DrawnToGorvath)) {
            sayVoiced(evidious, "Oh! Oh my! It's really you!");
            sayVoiced(evidious, "I'm Evidious, your biggest fan in all of Esterwold.");
            sayVoiced(evidious, "I know every tale of your deeds by heart.");
            sayVoiced(evidious, "Please don't tell anyone you saw me wander here.");
            sayVoiced(evidious, "They'd throw me out of town.");
            // Marks the introduction as made, so entry 4 will not have him give his name a second
            // time.
            setFlag(EvidiousMetByAvatar);
            end();
        } else if (getFlag(FalseAvatarRevealed)) {
            sayVoiced(evidious, "I'm so ashamed of all the lies I told.");
            sayVoiced(evidious, "Does the mayor love me, I wonder?");
            sayVoiced(evidious, "She loves me, she loves me not...");
            end();
        } else {
            then(4);
        }
        return true;
    case 2:
        // The same three phases as entry 1, told as one passing remark each and with no flag
        // changed.
        if (!getFlag(DrawnToGorvath))
            sayLineUnstaged(evidious, "She loves me, she loves me not, she loves me, she loves me not, she loves me...");
        else if (getFlag(FalseAvatarRevealed))
            sayLineUnstaged(evidious, "She loves me not.");
        else
            sayLineUnstaged(evidious, "What a fool I am.");
        end();
        return true;
    case 4:
        sayVoiced(evidious, "Look! I look just like you, don't I?");
        sayVoiced(evidious, "I've been going about helping people, just as you would.");
        // Only for an avatar who never met him in the earlier phase; setting the flag here keeps a
        // repeated visit from bringing the introduction back.
        if (!getFlag(EvidiousMetByAvatar)) {
            sayVoiced(evidious, "I'm Evidious, by the way. Your biggest fan.");
            setFlag(EvidiousMetByAvatar);
        }
        addChoice(7, nullptr, BeYourself);
        addChoice(6, nullptr, HowHelping);
        addChoice(5, nullptr, MustGo);
        offerChoices();
        return true;
    case 5:
        // Leaving here changes no flag, so the next talk in this phase starts at 4 again and he
        // can still be persuaded.
        sayVoiced(evidious, "Goodbye, Avatar!");
        end();
        return true;
    case 6:
        sayVoiced(evidious, "Oh, in so many ways!");
        sayVoiced(evidious, "A man told me he needed milk for his children.");
        sayVoiced(evidious, "So I got him a goat.");
        sayVoiced(evidious, "And the other night I bought the whole tavern drinks.");
        sayVoiced(evidious, "Everyone was so happy.");
        sayVoiced(evidious, "Tomorrow I'm going to slay a dragon.");
        sayVoiced(evidious, "Just as you would!");
        // The only choice that leads to 8, and so to his change of heart. A player who first picks
        // 7 can still get there, since 7 offers this entry: 4, 7, 6, 8, 10.
        addChoice(8, nullptr, "Slow down. You are not helping.");
        addChoice(7, nullptr, BeYourself);
        addChoice(5, nullptr, MustGo);
        offerChoices();
        return true;
    case 7:
        sayVoiced(evidious, "But I can't be good as myself.");
        sayVoiced(evidious, "I'd rather be the Avatar.");
        addChoice(6, nullptr, HowHelping);
        addChoice(5, nullptr, MustGo);
        offerChoices();
        return true;
    case 8:
        sayVoiced(evidious, "But I made people happy!");
        // From here to the end of 10 the avatar argues without the player choosing; 8 runs
        // straight into 10.
        sayVoiced(avatar, "That goat belonged to a farmer. You stole it.");
        sayVoiced(evidious, "I didn't know...");
        sayVoiced(avatar, "And the drinks were never paid for. The tavern keeper is out of pocket.");
        sayVoiced(evidious, "Oh no. I've hurt them all.");
        sayVoiced(evidious, "I'm worthless. I should end my life.");
        sayVoiced(avatar, "Don't say that.");
        sayVoiced(evidious, "What else is there for me?");
        sayVoiced(avatar, "Listen to me.");
        then(10);
        return true;
    case 10:
        sayVoiced(avatar, "You are a good man, Evidious.");
        sayVoiced(evidious, "I am?");
        sayVoiced(avatar, "You want to help. But you must stop pretending to be me.");
        sayVoiced(evidious, "Stop being the Avatar?");
        sayVoiced(avatar, "Be yourself, and think before you act.");
        sayVoiced(evidious, "Think before I act...");
        sayVoiced(avatar, "That is what the virtues ask of all of us.");
        sayVoiced(evidious, "Then I'll be myself. I promise.");
        // This flag moves entries 1 and 2 to their last phase. While it is set, entry 1 no longer
        // leads to 4, which is why the plain journal call below needs no guard against repeats.
        setFlag(FalseAvatarRevealed);
        addJournalEntry(makeUiLine("I met Evidious in the capital, who dresses and acts like me. He has promised to "
                                   "be himself."),
                        false);
        end();
        return true;
    case 9:
        sayVoiced(evidious, "I'll do it.");
        then(11);
        return true;
    case 11:
        // Set before the trigger fires, so whatever the trigger starts can already find it set.
        setFlag(EntryOnlyEleven);
        triggerItem(evidious, 1);
        end();
        return true;
    default:
        return false;
    }
}

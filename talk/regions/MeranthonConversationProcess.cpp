/*
 * Joins two speakers, the wounded man and his wife, in one set of numbered states. State 1 sorts
 * the story into three stages: the Tome not yet promised, the healing still to be done, and the
 * thanks afterwards. The player's choices are stored as flags, so a refusal or a promise shapes
 * the next talk. States from 100 on are reached by no reply or then and play the healing and death
 * scenes, some of them ending in a trigger on his item.
 */
#include "talk/regions/MeranthonConversationProcess.h"

namespace meranthontalk {

constexpr int RefusedHealing = 94;
// Liselle's own dialogue reads this number to choose her opening, so it must be the same in both.
constexpr int HealingComplete = 95;
constexpr int MetMeranthon = 96;
constexpr int TomeQuest = 97;
constexpr int AgreedToHeal = 111;
constexpr int TomeRefused = 147;
constexpr int ThanksGiven = 511;
constexpr int JournalTome = 704;

constexpr const char* Farewell = "Farewell.";
constexpr const char* TooBusy = "I am far too busy. Farewell.";
constexpr const char* WillSeek = "Yes, I will seek the book.";

} // namespace meranthontalk

MeranthonConversationProcess::MeranthonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("MeranthonConversationProcess");
    // Npc is listed first because the triggers below are fired on participant 0; Liselle is added
    // so that she can speak in the same talk.
    init({Npc, Liselle});
}

bool MeranthonConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Both flags are needed to leave the Tome stage. Example: 96 set and 97 unset still gives
        // state 5, whatever flag 95 says.
        if (getFlag(meranthontalk::MetMeranthon) && getFlag(meranthontalk::TomeQuest))
            then(getFlag(meranthontalk::HealingComplete) ? 4 : 6);
        else
            then(5);
        return true;
    case 4:
        ScriptedDialogue::says(Liselle, "Thank thee for helping to save my husband.");
        says("Good health to thee, Avatar.");
        // The reward of one point of maximum mana is given once. The flag is what stops it, since
        // this state is replayed at each later talk.
        if (!getFlag(meranthontalk::ThanksGiven)) {
            setFlag(meranthontalk::ThanksGiven);
            adjustMaxMana(avatarRecord(), 1);
        }
        end();
        return true;
    case 5:
        // Someone who left with a plain farewell has neither refused nor promised, so he gets the
        // first meeting in state 15 again.
        if (!getFlag(meranthontalk::TomeRefused)) {
            then(15);
            return true;
        }
        says("Hast thou changed thy mind about the Tome?");
        reply(10, meranthontalk::TooBusy);
        reply(11, meranthontalk::WillSeek);
        offerChoices();
        return true;
    case 6:
        ScriptedDialogue::says(Liselle, "Please, help him!");
        avatarSays("Thou art the healer.");
        ScriptedDialogue::says(Liselle, "The last man I treated died.");
        avatarSays("That was not thy fault.");
        avatarSays("Thy husband needs thee now.");
        ScriptedDialogue::says(Liselle, "Then try thou, with thy magic.");
        // Neither answer raises HealingComplete, so this plea returns at the next talk until state
        // 100 or 101 has run.
        reply(14, "I cannot.");
        reply(13, "I will try.");
        offerChoices();
        return true;
    case 7:
        end();
        return true;
    case 8:
        says("A creature of the Glade ambushed me.");
        says("It was at the foot of the volcano, on the east side of the island.");
        says("I lost the Tome there.");
        says("Only its destined reader can open it.");
        says("Wilt thou seek it?");
        // Written with journal and no guard flag, unlike the entry in state 12.
        journal("Meranthon lost the Tome of Demonology at the foot of the volcano, east on the island.");
        reply(10, meranthontalk::TooBusy);
        reply(11, meranthontalk::WillSeek);
        offerChoices();
        return true;
    case 9:
        says("I travelled with mages to learn how to defeat the demons and brought back the Tome of "
             "Demonology, but lost it in an attack.");
        reply(7, meranthontalk::Farewell);
        reply(12, "Art thou relieved to see me?");
        reply(8, "Thou wert attacked?");
        offerChoices();
        return true;
    case 10:
        // Remembers the refusal so that the next talk opens with the short question in state 5.
        // The flag needs no clearing after a later promise, because TomeQuest then steers state 1
        // away from state 5.
        setFlag(meranthontalk::TomeRefused);
        says("Then seek the book when thou canst.");
        end();
        return true;
    case 11:
        setFlag(meranthontalk::TomeQuest);
        says("Thank thee, Avatar.");
        end();
        return true;
    case 12:
        says("The Tome holds the secret to defeating the demons.");
        journalOnce(meranthontalk::JournalTome, "The Tome of Demonology holds the secret to defeating the demons.");
        reply(7, meranthontalk::Farewell);
        reply(8, "Where is the Tome?");
        reply(9, "Who art thou?");
        offerChoices();
        return true;
    case 13:
        // Records the promise and ends without a line; RefusedHealing in state 14 is its
        // counterpart, and neither flag is read in this dialogue.
        setFlag(meranthontalk::AgreedToHeal);
        end();
        return true;
    case 14:
        ScriptedDialogue::says(Liselle, "Curse thee!");
        setFlag(meranthontalk::RefusedHealing);
        end();
        return true;
    case 15:
        says("Who is there?");
        avatarSays("I am the Avatar.");
        says("What a relief.");
        setFlag(meranthontalk::MetMeranthon);
        reply(7, meranthontalk::Farewell);
        reply(12, "Art thou relieved to see me?");
        reply(9, "Who art thou?");
        offerChoices();
        return true;
    // States 25 and 26 differ in the trigger number alone: 25 closes the death scene of state 105,
    // and 26 the healing.
    case 25:
        triggerItem(getParticipant(0), 1);
        end();
        return true;
    case 26:
        triggerItem(getParticipant(0), 2);
        end();
        return true;
    case 100:
        ScriptedDialogue::says(Liselle, "He is healing.");
        ScriptedDialogue::says(Liselle, "The demons must die.");
        says("Thank thee.");
        // The spoken scene needs the same ending as state 101, which can also be started by itself
        // to record the healing without any lines.
        [[fallthrough]];
    case 101:
        setFlag(meranthontalk::HealingComplete);
        then(26);
        return true;
    // From here to state 105 the lines are given unstaged, as cries within a scene, and no choices
    // are offered.
    case 102:
        saysUnstaged(Liselle, "I must do something!", true);
        end();
        return true;
    case 103:
        saysUnstaged(Npc, "Aaah!", true);
        end();
        return true;
    case 104:
        saysUnstaged(Npc, "Help...", true);
        end();
        return true;
    case 105:
        saysUnstaged(Liselle, "He was healing, and now he is dead.", true);
        saysUnstaged(Liselle, "Find the creature that did this.", true);
        saysUnstaged(Liselle, "Oh, my husband!", true);
        journal("Meranthon was healed, and then he was killed.");
        // The trigger comes last, in its own state, after the widow's lines and the journal entry.
        then(25);
        return true;
    default:
        return false;
    }
}

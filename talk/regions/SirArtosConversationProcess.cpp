/*
 * Takes the fallen knight from shame to his vow and on to his thanks. Step 1 tests the story flags
 * from the latest stage back to the first meeting, and either answers at once or passes on to a
 * scene. Steps 6, 9, 10 and 11 form a ring of questions that the avatar can walk through until he
 * takes the leaving reply. The vow in step 5 is shared with Lambert's talk through flags 98 and
 * 107.
 */
#include "talk/regions/SirArtosConversationProcess.h"

namespace sirartostalk {

constexpr int DemonsSlain = 93;
constexpr int LambertWillFight = 98;
constexpr int TomeRead = 103;
constexpr int BetrayerSceneDone = 104;
constexpr int ArtosWillFight = 107;
// Sir Eris's talk tests this same number as one of its three meetings.
constexpr int MetArtos = 108;
constexpr int ValorCleansed = 123;
// Step 4 hands this number to journalOnce(), so it serves as a journal entry here, although it
// stands among the flags.
constexpr int KnowsMantra = 376;
constexpr int JournalFighters = 711;

constexpr const char* Leave = "I will leave thee.";
constexpr const char* WhatBefell = "What has befallen thee?";
constexpr const char* WhoAreYou = "Who art thou?";

} // namespace sirartostalk

SirArtosConversationProcess::SirArtosConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("SirArtosConversationProcess");
    init({Npc});
}

bool SirArtosConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // The end of the story is tested first, because the earlier flags may still be set and
        // would otherwise pick an outdated scene. With 93 set and 123 clear he goes to step 4, on
        // every talk until valor is cleansed.
        if (getFlag(sirartostalk::DemonsSlain)) {
            if (getFlag(sirartostalk::ValorCleansed)) {
                then(12);
            } else {
                saysUnstaged(Npc, "Greetings, Avatar. We have unfinished business.", true);
                then(4);
            }
            return true;
        }
        // This short answer needs both vows; with only one of 107 and 98 set the tests below
        // decide.
        if (getFlag(sirartostalk::ArtosWillFight) && getFlag(sirartostalk::LambertWillFight)) {
            saysUnstaged(Npc, "I have vowed to fight my demon. Face thou the one at the shrine.", true);
            end();
            return true;
        }
        if (!getFlag(sirartostalk::MetArtos)) {
            then(6);
            return true;
        }
        // Flag 103 separates the two moods after the betrayal: while it is clear he only despairs,
        // and once it is set step 5 can provoke him.
        if (getFlag(sirartostalk::BetrayerSceneDone)) {
            if (getFlag(sirartostalk::TomeRead)) {
                then(5);
            } else {
                says("I fear for our lives and our sanity.");
                says("I trained with Eris, and now look at him.");
                end();
            }
            return true;
        }
        // Reached when he has been met but the betrayal has not yet happened, so the first scene
        // is repeated. Step 6 must therefore stay directly below step 1.
        [[fallthrough]];
    case 6:
        setFlag(sirartostalk::MetArtos);
        says("The Avatar, here, in the abode of one whose courage has faded.");
        reply(7, sirartostalk::Leave);
        reply(10, sirartostalk::WhatBefell);
        reply(11, sirartostalk::WhoAreYou);
        offerChoices();
        return true;
    case 4:
        says("Thank thee for provoking me out of my fear.");
        avatarSays("Thou hast found thy courage again.");
        says("The mantra of valor is Ka. Use it with the Dagger of Valor.");
        avatarSays("Thank thee.");
        journalOnce(sirartostalk::KnowsMantra, "The mantra of valor is Ka.");
        says("Take the sigil of valor as a gesture of respect.");
        avatarSays("What becomes of the knights without it?");
        says("Better it serve good deeds.");
        end();
        return true;
    case 5:
        avatarSays("Come, fight with me.");
        says("I am only a burden.");
        avatarSays("Fear is normal. Not facing it is cowardice.");
        says("Enough!");
        avatarSays("Thou art a coward.");
        says("Now thou angerest me.");
        avatarSays("Then use the anger.");
        avatarSays("Help me, or wallow in thy shame.");
        says("I will fight, to prove thee wrong.");
        setFlag(sirartostalk::ArtosWillFight);
        // Whoever of the two swears second closes the count: with 98 already set no further
        // fighter is asked for. Both wordings go under journal entry 711.
        if (getFlag(sirartostalk::LambertWillFight)) {
            journalOnce(sirartostalk::JournalFighters, "Sir Artos and Sgt. Lambert will both fight the demons.");
        } else {
            says("A third fighter is still needed.");
            journalOnce(sirartostalk::JournalFighters, "Sir Artos will fight a demon; one more fighter is needed.");
        }
        end();
        return true;
    case 7:
        end();
        return true;
    // Steps 9, 10 and 11 each leave out their own question. The one leading here is offered only
    // by 10 and 11, so the avatar must ask about his fate or his name first.
    case 9:
        says("I was bested by the demons, and my valor was stripped away.");
        reply(7, sirartostalk::Leave);
        reply(10, sirartostalk::WhatBefell);
        reply(11, sirartostalk::WhoAreYou);
        offerChoices();
        return true;
    case 10:
        says("Fear made me flee and leave my companions to die. Such is my shame.");
        reply(7, sirartostalk::Leave);
        reply(9, "Whom wert thou fighting?");
        reply(11, sirartostalk::WhoAreYou);
        offerChoices();
        return true;
    case 11:
        says("I am Sir Artos.");
        says("Once I was the finest of the knights.");
        says("Those days are gone.");
        reply(7, sirartostalk::Leave);
        reply(9, "Whom wert thou fighting?");
        reply(10, sirartostalk::WhatBefell);
        offerChoices();
        return true;
    case 12:
        says("Thank thee, Avatar. I am ashamed of what I was.");
        says("I have appointed myself to a new duty. Go in courage.");
        end();
        return true;
    default:
        return false;
    }
}

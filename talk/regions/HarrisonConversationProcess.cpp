/*
 * Runs a farmer's talk as a switch of numbered entries. Each step() call handles one entry: it
 * speaks, then ends, jumps on with then(), or offers replies whose numbers name the entry to run
 * next. Entry 1 picks the opening from game flags, two of which are set further down, so an answer
 * given in one talk decides how the next one starts. The class has no data members, so whatever
 * must be remembered goes into those flags.
 */
#include "talk/regions/HarrisonConversationProcess.h"

namespace harrisontalk {

constexpr int TrialComplete = 195;
constexpr int JusticeCleansed = 249;
// Set as entry 9 opens, before any reply is chosen, so even the mildest way out of that talk
// counts as having been accused.
constexpr int TookForThief = 410;
constexpr int TurnedOnAvatar = 736;

// An entry number, not a flag like the constants above. It is used as a then() target, a reply
// target and a case label, so a new value must not match another case in step().
constexpr std::int32_t Fight = 18;
constexpr const char* HowDare = "How dare thou! Thou wilt pay with thy hide.";
constexpr const char* NotCulprit = "I am not the culprit.";

} // namespace harrisontalk

HarrisonConversationProcess::HarrisonConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("HarrisonConversationProcess");
    init({Npc});
}

bool HarrisonConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        // Tested first so that an earlier fight outranks the trial: with both this flag and
        // TrialComplete set, entry 1 still goes to 18 and never reaches the apology.
        if (getFlag(harrisontalk::TurnedOnAvatar)) {
            then(harrisontalk::Fight);
        } else if (getFlag(harrisontalk::TrialComplete)) {
            if (getFlag(harrisontalk::JusticeCleansed)) {
                says("I am sorry for accusing thee and thy friend.");
                says("I sought revenge, not justice.");
                says("Help thyself to my garden.");
                end();
            } else {
                then(10);
            }
        } else if (getFlag(harrisontalk::TookForThief)) {
            // Without the trial flag this is the whole talk from the second visit on: the first
            // visit runs entry 9, which sets the flag, and the next one stops here.
            says("Thief! Get off my land!");
            end();
        } else {
            then(9);
        }
        return true;
    case 100:
        sayLineUnstaged(getParticipant(0), "Thou there! Stay away from my pumpkins!");
        end();
        return true;
    case 9:
        setFlag(harrisontalk::TookForThief);
        says("Art thou the one?");
        reply(17, "I have no time for this.");
        reply(4, "Thou hast an accusing tone.");
        reply(5, "Which one?");
        offerChoices();
        return true;
    case 4:
        says("A thief steals my pumpkins, and I will take him to court.");
        reply(7, "I had best leave.");
        reply(harrisontalk::Fight, harrisontalk::HowDare);
        reply(8, harrisontalk::NotCulprit);
        offerChoices();
        return true;
    case 5:
        says("The pumpkin thief. Thou art he!");
        reply(7, "I had best leave.");
        reply(harrisontalk::Fight, harrisontalk::HowDare);
        reply(6, "I did not steal thy pumpkins.");
        offerChoices();
        return true;
    case 6:
        says("Someone has.");
        says("And he looks like thee.");
        reply(7, "Good day to thee, then, fool.");
        reply(harrisontalk::Fight, harrisontalk::HowDare);
        reply(8, harrisontalk::NotCulprit);
        offerChoices();
        return true;
    case 7:
        says("Good riddance.");
        end();
        return true;
    case 8:
        says("I will have thee arrested.");
        end();
        return true;
    case 17:
        says("Thou art the thief, and I will take thee to court.");
        end();
        return true;
    case harrisontalk::Fight:
        setFlag(harrisontalk::TurnedOnAvatar);
        // The flag is set as well as the enmity, so that entry 1 leads back here on the next talk.
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    case 10:
        // Entries 10 to 16 set no flags, so this branch starts afresh on each visit until
        // JusticeCleansed is set.
        says("Now I know thee. It was the pirate woman who stole from me.");
        reply(19, "I need to go.");
        reply(11, "She was innocent.");
        reply(12, "She is a pirate, but no thief of a man's living.");
        offerChoices();
        return true;
    case 11:
        says("Everyone said she was guilty.");
        reply(19, "I need to go.");
        reply(13, "People make scapegoats.");
        reply(14, "Thou needest proof.");
        offerChoices();
        return true;
    case 12:
        says("Thou thyself called her a pirate.");
        reply(16, "I did not mean it so.");
        reply(15, "Yes, she is a pirate.");
        offerChoices();
        return true;
    case 13:
        says("Perhaps so. But may the thief get his due.");
        says("Farewell.");
        end();
        return true;
    case 14:
        says("So many saying it is proof enough.");
        end();
        return true;
    case 15:
        says("Even thou knowest she is guilty.");
        says("By thine own words.");
        says("May the judge find her guilty.");
        end();
        return true;
    case 16:
        says("Thou actest guilty thyself.");
        says("May the judge find her guilty.");
        end();
        return true;
    case 19:
        end();
        return true;
    default:
        return false;
    }
}

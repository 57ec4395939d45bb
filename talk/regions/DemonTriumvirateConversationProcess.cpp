/*
 * Runs a demon's fight and the scenes around it as numbered steps. Entries 1, 5 and 103 lead to
 * the fight at step 6, while 100 to 102 are short scenes that play once three meeting flags are
 * all set. The fight flag set in step 6 is read back by 103, so a later start skips the taunts.
 */
#include "talk/regions/DemonTriumvirateConversationProcess.h"

namespace {

constexpr int DemonsSlain = 93;
constexpr int MetMeranthon = 96;
constexpr int BetrayerSceneDone = 104;
constexpr int MetArtos = 108;
constexpr int MetEris = 109;
constexpr int ValorCleansed = 123;
constexpr int FightBegun = 738;

// A free function has no talk object to call on, hence the static calls. No step in this talk sets
// the three flags.
bool metAllThree()
{
    return ScriptServices::getFlag(MetEris) && ScriptServices::getFlag(MetArtos) &&
           ScriptServices::getFlag(MetMeranthon);
}

} // namespace

DemonTriumvirateConversationProcess::DemonTriumvirateConversationProcess(Item* item, Item* other, std::int32_t a,
                                                                         std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("DemonTriumvirateConversationProcess");
    init({Npc, Eris});
}

bool DemonTriumvirateConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 1:
        then(6);
        return true;
    case 4:
        if (getFlag(DemonsSlain))
            saysUnstaged(Eris, "Hail, Avatar.", true);
        end();
        return true;
    case 5:
        saysUnstaged(Npc, "Thou art a dupe, Avatar.", true);
        saysUnstaged(Npc, "I cannot be killed.", true);
        saysUnstaged(Npc, "The Usurper will reward me for thy head.", true);
        saysUnstaged(Npc, "And yet, if thou art here...", true);
        saysUnstaged(Npc, "Who attacks my brothers?", true);
        then(6);
        return true;
    case 6:
        // Set before the fight starts, so that entry 103 goes straight to 6 from then on.
        setFlag(FightBegun);
        fightAvatar();
        return true;
    case 100:
        if (metAllThree()) {
            saysUnstaged(Npc, "Where is Eris?", false);
            triggerItem(getParticipant(0), 1);
        }
        // Outside the if, so the talk also ends when a meeting is still missing; the scene and its
        // trigger are then skipped together.
        end();
        return true;
    case 101:
        if (metAllThree()) {
            saysUnstaged(Npc, "Keep thy promise, Eris.", false);
            triggerItem(getParticipant(0), 3);
        }
        end();
        return true;
    case 102:
        if (metAllThree()) {
            saysUnstaged(Npc, "Foolish knight, and foolish knights all.", false);
            saysUnstaged(Npc, "The sigil of valor is ours now.", false);
            // Set only when the scene was really played; an attempt before all three meetings
            // leaves it unset.
            setFlag(BetrayerSceneDone);
        }
        end();
        return true;
    case 103:
        // The begun fight outranks the cleansing: with 738 and 123 both set the next step is 6.
        // With 123 alone it is 4, and with neither it is 5, the taunts that run on into 6.
        if (getFlag(FightBegun))
            then(6);
        else
            then(getFlag(ValorCleansed) ? 4 : 5);
        return true;
    default:
        return false;
    }
}

/*
 * Plays talks that turn hostile. The two ghost classes add no step of their own; they hand a name
 * and a participant list to a shared base, whose step curses at entry 2 and attacks at entry 4.
 * Landis has his own step of the same shape, but his warning depends on a story flag.
 */
#include "talk/regions/BastionHostilesConversationProcess.h"

namespace {

constexpr int TalkedToDurirAtShrine = 287;

} // namespace

BastionGhostConversationProcess::BastionGhostConversationProcess(const char* name, std::initializer_list<int> npcs,
                                                                 Item* item, Item* other, std::int32_t a,
                                                                 std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    // The order of the list matters: step speaks through getParticipant(0), so with {90, 89}
    // Amande does the cursing and Salvador has no line.
    setName(name);
    init(npcs);
}

bool BastionGhostConversationProcess::step(std::int32_t current)
{
    switch (current) {
    case 2:
        sayLineUnstaged(getParticipant(0), "The living lost the chalice, and with it Ravuvor's honor!");
        sayLineUnstaged(getParticipant(0), "Thou shalt pay for it, or flee!");
        then(4);
        return true;
    case 4:
        // Entry 4 tests nothing, so a talk started here attacks without the curse.
        setSpeakerEnemy(avatarRecord());
        end();
        return true;
    default:
        end();
        return true;
    }
}

SalvadorConversationProcess::SalvadorConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : BastionGhostConversationProcess("SalvadorConversationProcess", {Npc}, item, other, a, b)
{
}

AmandeConversationProcess::AmandeConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : BastionGhostConversationProcess("AmandeConversationProcess", {Npc, SalvadorConversationProcess::Npc}, item,
                                      other, a, b)
{
}

LandisConversationProcess::LandisConversationProcess(Item* item, Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b)
{
    setName("LandisConversationProcess");
    init({Npc});
}

bool LandisConversationProcess::step(std::int32_t current)
{
    // Without flag 287 entry 2 drops to the last branch and ends in silence. The flag is not
    // tested again at 4.
    if (current == 2 && getFlag(TalkedToDurirAtShrine)) {
        says(Npc, "Thou art trespassing in my camp!");
        then(4);
    } else if (current == 4) {
        setEnemy(getParticipant(0), avatarRecord());
        end();
    } else {
        end();
    }
    return true;
}

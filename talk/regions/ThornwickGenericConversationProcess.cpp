/*
 * Gives two kinds of townsfolk one shared talk of a single random remark. The base class holds the
 * logic, and the male and female classes only supply a name, an NPC number and two pairs of
 * remarks. When step runs, the justice flag selects the pair and a random draw selects the line,
 * after which the talk ends.
 */
#include "talk/regions/ThornwickGenericConversationProcess.h"

#include "core/Random.h"
#include "npc/NPCRecord.h"

namespace {

constexpr int JusticeCleansed = 249;

} // namespace

// The order within a pair matters only to the draw in step, which uses positions 0 and 1; a third
// line would need a wider draw as well as a larger Remarks.
const ThornwickGenericConversationProcess::Remarks ThornwickGenericMaleConversationProcess::BeforeShrine = {
    "Be gone, stranger, before I report thee.", "Thornwick burns troublemakers at the stake."};
const ThornwickGenericConversationProcess::Remarks ThornwickGenericMaleConversationProcess::AfterShrine = {
    "I should look to myself before judging others.", "I do not know what came over me."};
const ThornwickGenericConversationProcess::Remarks ThornwickGenericFemaleConversationProcess::BeforeShrine = {
    "All the pirates should hang!", "Hast thou heard of the trial of the pirates who murdered innocent creatures?"};
const ThornwickGenericConversationProcess::Remarks ThornwickGenericFemaleConversationProcess::AfterShrine = {
    "The pirate woman was wrongly convicted.",
    "I am ashamed that I wanted pirates hanged without a trial. Thank thee."};

// Both pairs are kept as references, not copies, so they must outlive the process. The static
// members passed by the derived classes do, and they can be named before the derived object is
// built.
ThornwickGenericConversationProcess::ThornwickGenericConversationProcess(const char* name, int npcNumber,
                                                                         const Remarks& beforeShrine,
                                                                         const Remarks& afterShrine, Item* item,
                                                                         Item* other, std::int32_t a, std::int32_t b)
    : ScriptedDialogue(item, other, a, b), npc(npcNumber), before(beforeShrine), after(afterShrine)
{
    setName(name);
    init({npc});
}

bool ThornwickGenericConversationProcess::step(std::int32_t current)
{
    if (current == 1) {
        // Read at the moment of talking, so the same townsperson changes tone as soon as the flag
        // is set.
        const Remarks& remarks = getFlag(JusticeCleansed) ? after : before;
        sayLine(getNpcRecord(npc), remarks[randomBelow(2) == 1 ? 0 : 1]);
    }
    // Entries other than 1 come straight here and end in silence.
    end();
    return true;
}

ThornwickGenericMaleConversationProcess::ThornwickGenericMaleConversationProcess(Item* item, Item* other,
                                                                                 std::int32_t a, std::int32_t b)
    : ThornwickGenericConversationProcess("ThornwickGenericMaleConversationProcess", Npc, BeforeShrine,
                                          AfterShrine, item, other, a, b)
{
}

ThornwickGenericFemaleConversationProcess::ThornwickGenericFemaleConversationProcess(Item* item, Item* other,
                                                                                     std::int32_t a, std::int32_t b)
    : ThornwickGenericConversationProcess("ThornwickGenericFemaleConversationProcess", Npc, BeforeShrine,
                                          AfterShrine, item, other, a, b)
{
}

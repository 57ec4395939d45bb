/*
 * Keeps a combatant's fixed table of timed body attachments: a new entry takes a free slot or
 * displaces the one nearest its end, may also record how to hang its model again, and after a load
 * is either rebuilt or freed.
 */
#include "npc/Combatant.h"

#include "npc/NPCRecord.h"

void Combatant::addTimedAttachment(std::int32_t id, std::uint32_t ms)
{
    TimedAttachment* free = nullptr;
    for (TimedAttachment& slot : timedAttachments)
        if (slot.id == 0) {
            free = &slot;
            break;
        }
    if (!free) {
        // With all slots taken the strict comparison keeps the lowest slot among equal times.
        free = &timedAttachments[0];
        for (TimedAttachment& slot : timedAttachments)
            if (slot.msLeft < free->msLeft)
                free = &slot;
        // The attachment with the least time left makes room.
        record().detachBodyAttachment(static_cast<std::uint32_t>(free->id));
    }
    *free = TimedAttachment{id, ms};
}

void Combatant::addRemadeAttachment(std::int32_t id, std::uint32_t ms, std::int32_t itemType, std::int32_t selector)
{
    // The slot is filled first with remakeType 0, so when no placement can be read the attachment
    // still runs its time but is not remade after a load.
    addTimedAttachment(id, ms);
    AttachmentPlacement placement;
    if (!record().bodyAttachmentPlacement(static_cast<std::uint32_t>(id), placement))
        return;
    for (TimedAttachment& slot : timedAttachments)
        if (slot.id == id) {
            slot.remakeType = itemType;
            slot.selector = selector;
            slot.placement = placement;
        }
}

void Combatant::remakeTimedAttachments()
{
    for (TimedAttachment& slot : timedAttachments) {
        const std::uint32_t id =
            slot.id != 0 && slot.remakeType != 0
                ? record().reattachTypeModel(slot.remakeType, slot.selector, slot.placement,
                                             static_cast<std::uint32_t>(slot.id))
                : 0;
        // Only the id changes on success; msLeft carries on from the saved value.
        if (id == 0)
            slot = TimedAttachment{};
        else
            slot.id = static_cast<std::int32_t>(id);
    }
}

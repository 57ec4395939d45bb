/*
 * Typed view of a linked list of gumps: it casts the base list's links to Gump and checks
 * membership before it unlinks, deletes or moves anything. Searches walk forward through after()
 * and stop at the first match, so the earliest of several matching members wins.
 */
#include "Gumps/GumpList.h"

#include "Gumps/Gump.h"

Gump* GumpList::first() const
{
    return static_cast<Gump*>(head());
}

Gump* GumpList::last() const
{
    return static_cast<Gump*>(tail());
}

Gump* GumpList::after(const Gump* gump)
{
    return static_cast<Gump*>(gump->next());
}

Gump* GumpList::before(const Gump* gump)
{
    return static_cast<Gump*>(gump->prev());
}

void GumpList::append(Gump* gump)
{
    if (gump)
        addTail(gump);
}

bool GumpList::contains(const Gump* gump) const
{
    for (Gump* member = first(); member; member = after(member)) {
        if (member == gump)
            return true;
    }
    return false;
}

bool GumpList::remove(Gump* gump)
{
    // The walk guards the links: a gump that sits in another list is refused instead of being
    // unlinked through this one.
    if (!gump || !contains(gump))
        return false;
    DList::remove(gump);
    return true;
}

bool GumpList::removeAndDelete(Gump* gump)
{
    if (!remove(gump))
        return false;
    delete gump;
    return true;
}

bool GumpList::moveToEnd(Gump* gump)
{
    if (!gump || !contains(gump))
        return false;
    moveToTail(gump);
    return true;
}

Gump* GumpList::findBySerial(std::uint32_t serial) const
{
    for (Gump* member = first(); member; member = after(member)) {
        // Only the low 16 bits count, so an id of 0x20005 matches serial 5.
        if ((member->id & 0xFFFFu) == (serial & 0xFFFFu))
            return member;
    }
    return nullptr;
}

Gump* GumpList::findByKindSerial(std::uint32_t kind, std::uint32_t serial) const
{
    for (Gump* member = first(); member; member = after(member)) {
        if (member->kind() == (kind & 0xFFFFu) && (member->id & 0xFFFFu) == (serial & 0xFFFFu))
            return member;
    }
    return nullptr;
}

Gump* GumpList::nextOfKind(const Gump* cursor, std::uint32_t kind) const
{
    // The cursor's own link is read, so fetch the next member before deleting the cursor.
    for (Gump* member = cursor ? after(cursor) : first(); member; member = after(member)) {
        if (member->kind() == (kind & 0xFFFFu))
            return member;
    }
    return nullptr;
}

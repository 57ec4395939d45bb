/*
 * Closes a gump at the end of its wait or, if still armed, on destruction, looking it up anew each
 * time because the gump may have gone by then.
 */
#include "usecode/GumpNotifer.h"

#include "Gumps/Gump.h"
#include "Gumps/GumpDispatcher.h"

GumpNotifer::GumpNotifer(int seconds, Gump* gump, Item* item, std::int32_t, std::uint8_t carried)
    : Wait(seconds * 1000), carried_(carried), longWait_(seconds > longWaitSeconds ? 1 : 0)
{
    setName("GumpNotifer");
    setReservedFlag(0);
    int levels = 0;
    for (const Gump* g = gump; g; g = g->parent)
        ++levels;
    if (gump && levels <= maxLevels) {
        depth_ = static_cast<std::int16_t>(levels - 1);
        int level = depth_;
        // Walks from the gump up to its root, filling backwards: with three levels the root lands
        // at 0 and the gump at 2.
        for (const Gump* g = gump; g; g = g->parent)
            path_[static_cast<std::size_t>(level--)] = GumpId(g->id, g->guard, g->tag);
    }
    if (item)
        addItem(item);
}

GumpNotifer::~GumpNotifer()
{
    // The gump's close asks for this process: it is ending already.
    flags |= FlagTerminated;
    if (!armed_)
        return;
    armed_ = 0;
    if (Gump* gump = findGump())
        gump->close();
}

Gump* GumpNotifer::findGump() const
{
    if (depth_ < 0 || !gumpDispatcher)
        return nullptr;
    return gumpDispatcher->findGumpByPath(path_.data(), depth_);
}

void GumpNotifer::timeOut()
{
    if (longWait_)
        return;
    Gump* gump = findGump();
    if (!gump)
        return;
    // Disarmed first, so the destructor does not close the gump again.
    armed_ = 0;
    gump->close();
}

void GumpNotifer::restart()
{
    armed_ = 1;
    Wait::restart();
}

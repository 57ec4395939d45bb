/*
 * Closes the gump at most once, forgetting it before the call.
 */
#include "ui/GumpAnswer.h"

#include "Gumps/Gump.h"

void GumpAnswer::cancel()
{
    if (Gump* open = gump) {
        gump = nullptr;
        open->close();
    }
}

#include "Gumps/Gump.h"

Gump* Gump::grabbing_ = nullptr;

Gump::Gump() = default;

Gump::~Gump()
{
    releaseInput();
}

void Gump::grabInput()
{
    grabbing_ = this;
}

void Gump::releaseInput()
{
    if (grabbing_ == this)
        grabbing_ = nullptr;
}

Gump* Gump::grabbingGump()
{
    return grabbing_;
}

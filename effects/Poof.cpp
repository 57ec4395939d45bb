#include "effects/Poof.h"

Poof* poof = nullptr;

Poof::Poof()
{
    setName("Poof");
    setRunMask(63);
    poof = this;
}

Poof::~Poof()
{
    if (poof == this)
        poof = nullptr;
}

void Poof::run()
{
}

void Poof::terminate()
{
    if (poof == this)
        poof = nullptr;
    Process::terminate();
}

void Poof::releaseEmitters()
{
}

void Poof::afterMapChange()
{
}

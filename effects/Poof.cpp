#include "effects/Poof.h"

#include "core/ProcessSaveRecord.h"
#include "core/SaveStream.h"

Poof* poof = nullptr;

Poof::Poof()
{
    setName("Poof");
    setRunMask(63);
    procType = ProcType;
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

void Poof::stopEffectsOnItem(const Item* item)
{
    lastStopped_ = item;
}

void Poof::afterMapChange()
{
}

int Poof::save(std::FILE* file)
{
    const bool written = Process::save(file) == ProcessSaveRecord::ItemCount && SaveStream::writeU32(LayerVersion, file);
    return written ? 1 : 0;
}

int Poof::load(std::FILE* file)
{
    if (Process::load(file) != ProcessSaveRecord::ItemCount)
        return 0;
    std::uint32_t version = 0;
    return SaveStream::readU32(version, file) && version == LayerVersion ? 1 : 0;
}

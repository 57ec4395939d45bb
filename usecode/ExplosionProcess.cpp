/*
 * Creates an explosion item at another item's place and destroys it when its time is up. The
 * process holds it by handle, adds up the frame steps in run and ends early if the item is gone.
 * Save and load carry the handle, the elapsed time and the map across a saved game.
 */
#include "usecode/ExplosionProcess.h"

#include "core/ProcessSaveRecord.h"
#include "core/SaveFields.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

ExplosionProcess::ExplosionProcess()
{
    setName("ExplosionProcess");
    procType = type;
    setRunMask(63);
}

ExplosionProcess::ExplosionProcess(Item* at) : ExplosionProcess()
{
    UsecodeWorld* world = usecodeWorld();
    // Without a live item no explosion is made; the handle stays empty and the first run ends the
    // process.
    if (!world || !Item::isLive(at))
        return;
    explosionItem_ = world->createItem(explosionType, world->position(at), world->orientation(at), 0);
    map_ = world->currentMap();
}

void ExplosionProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* shown = explosionItem_.get();
    if (!world || !Item::isLive(shown)) {
        fail();
        return;
    }
    elapsed_ += static_cast<std::int32_t>(world->frameStep());
    // With steps of 100 ms the eleventh run reaches 1100 and still waits; the twelfth reaches 1200
    // and removes the item.
    if (elapsed_ < lifetimeMs)
        return;
    // Through the store that holds it: the map it was made in, after a map change too.
    world->destroyItem(shown);
    fail();
}

int ExplosionProcess::save(std::FILE* file)
{
    const bool written = Process::save(file) == ProcessSaveRecord::ItemCount && writeWord(file, recordVersion)
        && writeWord(file, explosionItem_.save()) && writeInt(file, elapsed_) && writeInt(file, map_)
        && writeReservedWords(file);
    return written ? 1 : 0;
}

int ExplosionProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t row = 0;
    std::int32_t elapsed = 0;
    std::int32_t map = 0;
    // The row is resolved last, after each field has been read, and elapsed and map are assigned
    // only once that succeeds.
    if (Process::load(file) != ProcessSaveRecord::ItemCount || !readWord(file, version) || version != recordVersion
        || !readWord(file, row) || !readInt(file, elapsed) || !readInt(file, map) || !skipReservedWords(file)
        || !loadItemRow(explosionItem_, row))
        return 0;
    elapsed_ = elapsed;
    map_ = map;
    return 1;
}

/*
 * Adds up game time and sends the victim one damage event for each full interval, with the source
 * as the other item. Both items are held by handles and looked up afresh at every use, because an
 * event can remove either of them. The process fails itself once one of them is gone or not shown.
 */
#include "usecode/FireDamageProcess.h"

#include "core/SaveFields.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/UsecodeArgs.h"

using namespace savefields;

namespace firedamageprocess {

constexpr std::uint32_t runMask = 63;
constexpr std::int32_t fireDamage = 0x40;
constexpr int reservedWords = 4;

// Liveness is tested first, so the flags of a null or dead item are never read.
bool present(const Item* item)
{
    return Item::isLive(item) && (item->flags() & Item::flagShown);
}

} // namespace firedamageprocess

FireDamageProcess::FireDamageProcess()
{
    setName("FireDamageProcess");
    procType = type;
    setRunMask(firedamageprocess::runMask);
}

// Only the victim is added to the base's items; the source is reached through its own handle.
FireDamageProcess::FireDamageProcess(Item* victim, Item* source) : victim_(victim), source_(source)
{
    setName("FireDamageProcess");
    procType = type;
    setRunMask(firedamageprocess::runMask);
    setMapToCurrent();
    addItem(victim);
}

FireDamageProcess::~FireDamageProcess()
{
    source_.release();
    victim_.release();
}

void FireDamageProcess::run()
{
    const UsecodeWorld* world = usecodeWorld();
    elapsed_ += world ? world->frameStep() : 0;
    if (!firedamageprocess::present(victim_.get()) || !firedamageprocess::present(source_.get())) {
        fail();
        return;
    }
    // At 2500 ms two hits are sent and 500 ms remain. Exactly 1000 ms sends none yet, so up to a
    // full interval can be left over.
    while (elapsed_ > hitMs) {
        elapsed_ -= hitMs;
        sendUsecodeEvent(victim_.get(), usecodeEvent::Damage, source_.get(), hitAmount, firedamageprocess::fireDamage);
        // The damage event may have ended the victim or the source, so both are checked again
        // before another hit is sent.
        if (!Item::isLive(victim_.get()) || !Item::isLive(source_.get())) {
            fail();
            return;
        }
    }
}

int FireDamageProcess::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, ownVersion)
        && writeWord(file, victim_.save()) && writeWord(file, source_.save()) && writeWord(file, elapsed_)
        && writeReservedWords(file, firedamageprocess::reservedWords);
    return written ? 1 : 0;
}

int FireDamageProcess::load(std::FILE* file)
{
    // The handles and the elapsed time are set only after the whole layer has passed its checks.
    if (ItemProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint32_t rows[2] = {};
    std::uint32_t elapsed = 0;
    if (!readWord(file, version) || version != ownVersion || !readWord(file, rows[0]) || !readWord(file, rows[1])
        || !readWord(file, elapsed) || !skipReservedWords(file, firedamageprocess::reservedWords))
        return 0;
    // A run leaves at most one hit's time: more would send a hit for every second of it at once.
    if (elapsed > hitMs)
        return 0;
    victim_.load(rows[0]);
    source_.load(rows[1]);
    elapsed_ = elapsed;
    return 1;
}

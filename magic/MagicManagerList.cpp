// MagicManager: the active list, its queues of one caster's spells of one kind, and its record.

#include "magic/MagicManager.h"

#include "core/SaveFields.h"
#include "magic/Spell.h"
#include "magic/SpellInfo.h"
#include "world/Item.h"

#include <vector>

using namespace savefields;

namespace {

constexpr int Charm = 17;

// Two handles that both give null count as equal, so two spells whose casters are both gone still
// pass as one caster's.
bool sameHandle(const ItemHandle& a, const ItemHandle& b)
{
    return a.get() == b.get();
}

} // namespace

Spell* ActiveSpellEntry::getSpell() const
{
    return Spell::live(pid);
}

MagicManager::Entry MagicManager::entryOf(const Spell* spell)
{
    if (!spell)
        return active_.end();
    // The match is by pid and does not go through live(), so a spell in the middle of its end
    // still finds its entry and can be unregistered.
    for (auto it = active_.begin(); it != active_.end(); ++it)
        if (it->pid == spell->getPid())
            return it;
    return active_.end();
}

ActiveSpellEntry* MagicManager::findEntry(const Spell* spell)
{
    const Entry it = entryOf(spell);
    return it == active_.end() ? nullptr : &*it;
}

// Takes end() as well, so callers can hand over std::next(it) unchecked; spell itself must not be
// null.
Spell* MagicManager::sameKind(Entry entry, const Spell* spell, bool checkTarget)
{
    if (entry == active_.end())
        return nullptr;
    Spell* other = entry->getSpell();
    if (!other || other->getSpellId() != spell->getSpellId() || !sameHandle(other->getCaster(), spell->getCaster()))
        return nullptr;
    if (checkTarget && spell->getSpellId() == Charm && !sameHandle(other->getTarget(), spell->getTarget()))
        return nullptr;
    return other;
}

// Puts the spell into its queue. Take [A, B] and a new C, all of one number, caster and (for
// Charm) target. An ordinary C matches A, sees the same number next and goes on, matches B and
// lands behind it: [A, B, C]. An instant C goes in front of A, the first match, and A is
// suspended: [C, A, B]. Without a match the spell joins the end of the list and is not suspended.
void MagicManager::registerSpell(Spell* spell)
{
    const ActiveSpellEntry entry{spell->getPid(), spell->getSpellId()};
    for (auto it = active_.begin(); it != active_.end(); ++it) {
        Spell* queued = sameKind(it, spell, true);
        if (!queued)
            continue;
        if (spell->getCastFlags() & Spell::InstantCast) {
            // The newer instant spell runs first; the one it preempts waits.
            active_.insert(it, entry);
            queued->suspend();
            return;
        }
        // Behind a run of the same number the walk goes on from the next entry.
        const auto after = std::next(it);
        const Spell* next = after != active_.end() ? after->getSpell() : nullptr;
        if (next && next->getSpellId() == spell->getSpellId())
            continue;
        active_.insert(after, entry);
        const SpellInfo* row = getSpellInfo(spell->getSpellId());
        // Only a kind with a duration waits its turn here. Its callback fires before the wait, so
        // whoever depends on it is not held up until the spells in front are over.
        if (row && row->hasDuration) {
            spell->fireEndCallback();
            spell->suspend();
        }
        return;
    }
    active_.push_back(entry);
}

void MagicManager::unregisterSpell(Spell* spell)
{
    const Entry it = entryOf(spell);
    if (it == active_.end())
        return;
    // Only the direct neighbour is woken: when A of [A, B, C] ends, B resumes and C stays as it is
    // until B ends.
    const auto after = std::next(it);
    if (after != active_.end())
        if (Spell* next = after->getSpell())
            if (next->getSpellId() == spell->getSpellId() && sameHandle(next->getCaster(), spell->getCaster()))
                next->resume();
    active_.erase(it);
}

ActiveSpellEntry* MagicManager::findActiveSpell(int spell, Item* caster, Item* target)
{
    // An argument that is null or no longer live switches its filter off, so a search with a dead
    // caster can answer with another caster's spell.
    const bool byCaster = Item::isLive(caster);
    const bool byTarget = Item::isLive(target);
    for (auto it = active_.begin(); it != active_.end();) {
        Spell* s = it->getSpell();
        if (!s) {
            it = active_.erase(it);
            continue;
        }
        if (s->getSpellId() == spell && (!byCaster || s->getCaster().get() == caster)
            && (!byTarget || s->getTarget().get() == target))
            return &*it;
        ++it;
    }
    return nullptr;
}

bool MagicManager::isAloneOfKind(const Spell* spell)
{
    const Entry it = entryOf(spell);
    if (it == active_.end())
        return true;
    // An instant spell stands in front of the one it preempted, so it looks behind; an ordinary
    // spell queued up at the back, so it looks in front. Of two ordinary spells [A, B], B is not
    // alone while A is. Charm's target is ignored here.
    if (spell->getCastFlags() & Spell::InstantCast)
        return !sameKind(std::next(it), spell, false);
    return it == active_.begin() || !sameKind(std::prev(it), spell, false);
}

Spell* MagicManager::getNextOfKind(const Spell* spell)
{
    if (isAloneOfKind(spell))
        return nullptr;
    // A spell that is not alone has an entry, so std::next never steps past end().
    return sameKind(std::next(entryOf(spell)), spell, true);
}

Spell* MagicManager::getPreviousOfKind(const Spell* spell)
{
    if (isAloneOfKind(spell))
        return nullptr;
    const Entry it = entryOf(spell);
    // An instant spell can be first in the list without being alone, and std::prev of begin() is
    // undefined.
    return it == active_.begin() ? nullptr : sameKind(std::prev(it), spell, true);
}

void MagicManager::endAllSpells()
{
    while (!active_.empty()) {
        const std::size_t before = active_.size();
        if (Spell* spell = active_.front().getSpell())
            spell->fail();
        // An end that left its entry (or a dead entry) behind must not stall the loop.
        if (active_.size() == before)
            active_.pop_front();
    }
}

void MagicManager::endAvatarSpells()
{
    for (auto it = active_.begin(); it != active_.end();) {
        Spell* spell = it->getSpell();
        if (!spell) {
            active_.erase(it);
            it = active_.begin();
            continue;
        }
        Item* caster = spell->getCaster().get();
        if (Item::isLive(caster) && caster->type() == 0) {
            // Ending a spell can erase entries through unregisterSpell and leave the iterator
            // dangling. It is used again only when the size is unchanged, and the walk then
            // restarts from the front.
            const std::size_t before = active_.size();
            spell->fail();
            if (active_.size() == before)
                active_.erase(it);
            it = active_.begin();
            continue;
        }
        ++it;
    }
}

void MagicManager::clearActiveList()
{
    while (!active_.empty())
        active_.pop_back();
}

bool MagicManager::save(std::FILE* file) const
{
    // The order of the pids is the queue order. Three entries make five words, 20 bytes; the spell
    // numbers are left out because fixLoadedEntries fetches them again.
    bool ok = writeWord(file, recordVersion) && writeWord(file, static_cast<std::uint32_t>(active_.size()));
    for (const ActiveSpellEntry& entry : active_)
        ok = ok && writeWord(file, static_cast<std::uint32_t>(entry.pid));
    return ok;
}

bool MagicManager::load(std::FILE* file)
{
    active_.clear();
    std::uint32_t version = 0, count = 0;
    if (!readWord(file, version) || !readWord(file, count) || count > maxRecordEntries)
        return false;
    // The pids are read aside first, so a short record leaves the list empty instead of half
    // filled.
    std::vector<std::uint32_t> pids(count);
    for (std::uint32_t& pid : pids)
        if (!readWord(file, pid))
            return false;
    // A record of another version is passed over: the list stays empty and the game loads on.
    if (version != recordVersion)
        return true;
    for (std::uint32_t pid : pids)
        active_.push_back({static_cast<std::int32_t>(pid), -1});
    return true;
}

void MagicManager::fixLoadedEntries()
{
    for (ActiveSpellEntry& entry : active_) {
        const Spell* spell = entry.getSpell();
        // An entry left at -1 stays until a walk such as findActiveSpell drops it.
        entry.spellId = spell ? spell->getSpellId() : -1;
    }
}

// The magic manager's active-list record followed by one spell's record, over arbitrary bytes: a
// list load either fails and leaves the list empty or keeps at most the process table's slots; a
// spell that loads saves again to a record that loads and saves the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "tests/fuzz/FuzzFile.h"
#include "world/ItemHandleTable.h"

namespace {

// A loaded record gives the process the table slot it was saved in; this one never joins the table.
class LoadedSpell : public Spell {
public:
    ~LoadedSpell() override { setPid(-1); }
    void run() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MagicManager* const magic = [] {
        ItemHandleTable::init();
        return new MagicManager;
    }();
    std::vector<std::uint8_t> again;
    {
        const FuzzFile input(data, size);
        std::FILE* file = input.get();
        if (!file)
            return 0;
        const bool listed = magic->load(file);
        if (!listed && !magic->activeSpells().empty())
            std::abort();
        if (magic->activeSpells().size() > MagicManager::maxRecordEntries)
            std::abort();
        magic->fixLoadedEntries();
        magic->clearActiveList();
        if (!listed)
            return 0;
        LoadedSpell spell;
        if (spell.load(file) != 1)
            return 0;
        again = savedBytes(spell);
        if (again.empty())
            std::abort();
    }
    const FuzzFile input(again.data(), again.size());
    LoadedSpell spell;
    if (!input.get() || spell.load(input.get()) != 1 || savedBytes(spell) != again)
        std::abort();
    return 0;
}

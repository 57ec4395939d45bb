/*
 * Keeps one process-wide table of function pointers indexed by spell number. A class has to call
 * set before make, makeBlank or canCastOn can reach it, and clear drops every registration at
 * once.
 */
#include "magic/SpellClasses.h"

#include <array>

namespace {

struct Row {
    SpellClasses::Maker maker = nullptr;
    SpellClasses::BlankMaker blank = nullptr;
    SpellClasses::CastCheck check = nullptr;
};

// The spell number is the index itself, so slot 0 stays unused.
std::array<Row, 48> rows{};

const Row* row(int spell)
{
    return spell >= 1 && spell <= 47 ? &rows[static_cast<std::size_t>(spell)] : nullptr;
}

} // namespace

void SpellClasses::set(int spell, Maker maker, BlankMaker blank, CastCheck check)
{
    if (spell >= 1 && spell <= 47)
        rows[static_cast<std::size_t>(spell)] = {maker, blank, check};
}

void SpellClasses::clear()
{
    rows = {};
}

Spell* SpellClasses::make(int spell, Item* caster, Item* target, std::uint32_t castFlags, int castAnimation,
                          int endCallbackIndex)
{
    const Row* r = row(spell);
    return r && r->maker ? r->maker(caster, target, castFlags, castAnimation, endCallbackIndex) : nullptr;
}

Spell* SpellClasses::makeBlank(int spell)
{
    const Row* r = row(spell);
    return r && r->blank ? r->blank() : nullptr;
}

bool SpellClasses::canCastOn(int spell, Item* caster, Item* target)
{
    const Row* r = row(spell);
    // An out-of-range number passes too, so true here does not promise that make returns a
    // process.
    return !r || !r->check || r->check(caster, target);
}

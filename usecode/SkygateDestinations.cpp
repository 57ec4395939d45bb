/*
 * Holds the table of skygate destinations, looks up a typed word in it and starts the effect that
 * goes with a gate. A lookup gives a row index, which callers use to reach the row's flag, map and
 * position. The effect comes from an installed hook if there is one, otherwise from a spell
 * emitter.
 */
#include "usecode/SkygateDestinations.h"

#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "usecode/MechanismHooks.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <cctype>

namespace {

bool equalNoCase(const std::string& a, const char* b)
{
    // The '\0' test comes first so b is not read past its end; the casts keep tolower defined for
    // negative chars.
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == '\0'
            || std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // Rejects a mere prefix: "ka" against "kai" leaves the loop at i = 2, where b still holds 'i'.
    return b[i] == '\0';
}

} // namespace

void buildSkygateDestinations(SkygateDestinations& table)
{
    // Row order matters because gates store index + 1: "ren" at index 1 is stored as 2, so moving
    // rows would redirect armed gates.
    table = {{
        {2, 1, "ia", 9, Vector3(75088.0f, 59047.0f, 2495.0f)},
        {49, 3, "ren", 9, Vector3(96887.0f, 50987.0f, 2589.0f)},
        {117, 6, "vosk", 9, Vector3(48397.0f, 38248.0f, 2318.0f)},
        {164, 2, "tor", 9, Vector3(83020.0f, 35053.0f, 2154.0f)},
        {249, 1, "sil", 9, Vector3(48470.0f, 82285.0f, 2315.0f)},
        {236, 4, "dov", 9, Vector3(86600.0f, 73563.0f, 2276.0f)},
        {222, 1, "ae", 22, Vector3(5665.0f, 4420.0f, 2430.0f)},
        {123, 5, "ka", 9, Vector3(32648.0f, 21512.0f, 2299.0f)},
    }};
}

void freeSkygateDestinations(SkygateDestinations& table)
{
    for (SkygateDestination& entry : table)
        std::string().swap(entry.word);
}

int findSkygateDestination(const SkygateDestinations& table, const char* text)
{
    if (!text)
        return -1;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (equalNoCase(table[i].word, text))
            return static_cast<int>(i);
    return -1;
}

bool startSkygateEffect(Item* from, Item* to, int variant, ItemHandle& effectItem, int& effectId)
{
    Item* made = nullptr;
    int id = -1;
    if (auto hook = MechanismHooks::get().startGateEffect) {
        if (!hook(from, to, variant, &made, &id))
            return false;
    } else {
        const int words[4] = {};
        PoofEmitter* emitter = to ? createSpellEffectItemToItem(skygate::effectNumber, variant, from, to, words)
                                  : createSpellEffectAtItem(skygate::effectNumber, variant, from, words);
        if (!emitter)
            return false;
        made = emitter->item.get();
        id = emitter->getEffectId();
    }
    // Written only on success, so a false return leaves the caller's values untouched.
    effectItem = made;
    effectId = id;
    return true;
}

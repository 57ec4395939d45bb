/*
 * Takes a spell from its cast to a single act and then ends it. The run that finds stage 2 starts
 * the animation and the hand effect; the contact event, or the animation's end, calls the derived
 * class's act; a later run sees the result and ends the process.
 */
#include "magic/spells/ContactSpell.h"

#include "core/SaveFields.h"
#include "magic/SpellEffectStarter.h"
#include "world/Item.h"

using namespace savefields;

namespace {

constexpr int HandVariant = 2;
constexpr int CastStage = 3;
constexpr int Contacted = 1;
constexpr int noParameters[4] = {-1, -1, -1, -1};

} // namespace

ContactSpell::ContactSpell(int spell, int type, const char* name, Item* casterItem, Item* targetItem,
                           std::uint32_t flags, int animation, int callback)
    : Spell(spell, casterItem, targetItem, flags, animation, callback)
{
    procType = type;
    setName(name);
}

ContactSpell::ContactSpell(int type, const char* name)
{
    procType = type;
    setName(name);
}

void ContactSpell::run()
{
    if (result == 0 && stage == 2) {
        const bool started = playCastAnimation();
        Item* hand = SpellEffectStarter::itemToItem(spellId, HandVariant, caster.get(), target.get(), noParameters);
        if (!hand) {
            fail();
            return;
        }
        createdItem = hand;
        // The stage moves on before any contact, so a refused contact does not make the next run
        // cast the hand effect again.
        stage = CastStage;
        if (!started)
            onCastContact(castAnimation, -1);
    } else if (result == Contacted) {
        fail();
    }
}

void ContactSpell::onCastContact(int animationId, int)
{
    // Both channels of the caster's controller play the clip and report its contact: act once.
    if (animationId != castAnimation || ended || result == Contacted)
        return;
    // A refusal leaves the result at 0 and fires no callback.
    if (!contact())
        return;
    // Set before the callback, so that another contact event arriving from within it is ignored.
    result = Contacted;
    fireEndCallback();
}

void ContactSpell::onCastAnimationEnd(int animationId)
{
    if (result == 0 && stage == CastStage)
        onCastContact(animationId, -1);
}

int ContactSpell::save(std::FILE* file)
{
    return Spell::save(file) == 1 && writeWord(file, classVersion) && writeZeros(file, 4) ? 1 : 0;
}

int ContactSpell::load(std::FILE* file)
{
    std::uint32_t version = 0;
    return Spell::load(file) == 1 && readWord(file, version) && version == classVersion && skipWords(file, 4) ? 1
                                                                                                           : 0;
}

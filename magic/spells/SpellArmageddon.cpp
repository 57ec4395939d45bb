#include "magic/spells/SpellArmageddon.h"

#include "audio/movie/MoviePlayer.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "magic/SpellClasses.h"
#include "magic/spells/SpellMaker.h"
#include "magic/SpellEffectStarter.h"
#include "talk/GlobalFlags.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr int EffectVariant = 2;
constexpr int WaitingForEffect = 1;
constexpr int noParameters[4] = {-1, -1, -1, -1};

SpellArmageddon::Hooks hooks = SpellArmageddon::defaultHooks();

void quitAfterMovie(int)
{
    quitRequested = true;
}

} // namespace

SpellArmageddon::Hooks SpellArmageddon::defaultHooks()
{
    Hooks h;
    h.playMovie = playMovie;
    return h;
}

void SpellArmageddon::setHooks(const Hooks& h)
{
    hooks = h;
}

const SpellArmageddon::Hooks& SpellArmageddon::boundHooks()
{
    return hooks;
}

SpellArmageddon::SpellArmageddon(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                 int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellArmageddon");
    // The record is empty: a game saved now could not bring the spell back.
    if (hooks.lockSaving) {
        hooks.lockSaving(true);
        holdsSaveLock = true;
    }
}

SpellArmageddon::SpellArmageddon()
{
    procType = ProcType;
    setName("SpellArmageddon");
}

SpellArmageddon::~SpellArmageddon()
{
    releaseSaveLock();
}

void SpellArmageddon::releaseSaveLock()
{
    if (!holdsSaveLock)
        return;
    holdsSaveLock = false;
    if (hooks.lockSaving)
        hooks.lockSaving(false);
}

int SpellArmageddon::load(std::FILE*)
{
    loaded = true;
    return 1;
}

void SpellArmageddon::terminate()
{
    releaseSaveLock();
    Spell::terminate();
}

void SpellArmageddon::run()
{
    if (loaded) {
        fail();
        return;
    }
    if (result == 0) {
        playCastAnimation();
        Item* effect = SpellEffectStarter::atItem(spellId, EffectVariant, caster.get(), noParameters);
        if (!effect) {
            fail();
            return;
        }
        createdItem = effect;
        result = WaitingForEffect;
    } else if (result == WaitingForEffect) {
        if (Item::isLive(createdItem.get()))
            return;
        if (UsecodeWorld* world = usecodeWorld()) {
            world->setSoundPaused(true);
            world->stopAvatar();
        }
        const int movie = GlobalFlags::get(EndingFlag) ? OtherEndingMovie : EndingMovie;
        logMessage("magic: armageddon movie %d", movie);
        if (hooks.playMovie)
            hooks.playMovie(movie, quitAfterMovie);
        holdCastPose();
        fail();
    }
}

void SpellArmageddon::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellArmageddon>);
}

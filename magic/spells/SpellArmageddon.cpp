/*
 * Plays the closing effect, waits for its item to vanish, then starts the ending movie and
 * finishes. The first run creates the effect, and later runs only poll its handle, so the effect's
 * own life sets the delay. Quitting hangs on the movie's callback rather than on the spell, which
 * may be gone by then. The save lock is raised by the casting constructor and lowered by terminate
 * or the destructor, whichever comes first.
 */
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

namespace spellarmageddon {

constexpr int EffectVariant = 2;
constexpr int WaitingForEffect = 1;
constexpr int noParameters[4] = {-1, -1, -1, -1};

SpellArmageddon::Hooks hooks = SpellArmageddon::defaultHooks();

void quitAfterMovie(int)
{
    // Only a global flag is set, so the callback needs nothing from the spell that started the
    // movie.
    quitRequested = true;
}

} // namespace spellarmageddon

SpellArmageddon::Hooks SpellArmageddon::defaultHooks()
{
    Hooks h;
    h.playMovie = playMovie;
    return h;
}

void SpellArmageddon::setHooks(const Hooks& h)
{
    spellarmageddon::hooks = h;
}

const SpellArmageddon::Hooks& SpellArmageddon::boundHooks()
{
    return spellarmageddon::hooks;
}

SpellArmageddon::SpellArmageddon(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation,
                                 int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellArmageddon");
    // The record is empty: a game saved now could not bring the spell back.
    if (spellarmageddon::hooks.lockSaving) {
        spellarmageddon::hooks.lockSaving(true);
        // Remembers that this spell raised the lock, so that it lowers no lock it did not raise; a
        // blank spell leaves this false.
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
    // Covers a spell deleted without terminate; after terminate the call does nothing.
    releaseSaveLock();
}

void SpellArmageddon::releaseSaveLock()
{
    if (!holdsSaveLock)
        return;
    // Cleared before the hook is called, so a second release cannot lower the lock twice.
    holdsSaveLock = false;
    if (spellarmageddon::hooks.lockSaving)
        spellarmageddon::hooks.lockSaving(false);
}

int SpellArmageddon::load(std::FILE*)
{
    // Nothing is read from the file; the mark alone makes the next run end the spell before it can
    // start an effect or a movie.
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
        Item* effect = SpellEffectStarter::atItem(spellId, spellarmageddon::EffectVariant, caster.get(), spellarmageddon::noParameters);
        if (!effect) {
            fail();
            return;
        }
        createdItem = effect;
        result = spellarmageddon::WaitingForEffect;
    } else if (result == spellarmageddon::WaitingForEffect) {
        // The handle stops giving a live item once the effect is gone, and that is the signal to
        // go on.
        if (Item::isLive(createdItem.get()))
            return;
        if (UsecodeWorld* world = usecodeWorld()) {
            world->setSoundPaused(true);
            world->stopAvatar();
        }
        const int movie = GlobalFlags::get(EndingFlag) ? OtherEndingMovie : EndingMovie;
        logMessage("magic: armageddon movie %d", movie);
        if (spellarmageddon::hooks.playMovie)
            spellarmageddon::hooks.playMovie(movie, spellarmageddon::quitAfterMovie);
        holdCastPose();
        // This is the normal end as well: result stays at waiting, so another run would start the
        // movie again.
        fail();
    }
}

void SpellArmageddon::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellArmageddon>);
}

/*
 * Runs an item's trigger scripts, one inside another where needed, and turns the end of a script
 * movie into a further trigger run. triggerItem admits or refuses a run, sets an outer script
 * aside through pushContext and lets a TriggerRun work with the shared script and registers. run_
 * tells whether a run is the outermost, which decides when the command budget is refilled. Movie
 * ends reach movieFinished as a plain callback, so it finds the system through the global pointer.
 */
#include "usecode/TriggerSystem.h"

#include <utility>

#include "audio/movie/MoviePlayer.h"
#include "core/CrashBox.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "usecode/TriggerRun.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

TriggerSystem* triggerSystem = nullptr;

void TriggerSystem::Registers::freeList()
{
    hasList = false;
    targets.clear();
    listCapacity = 0;
    listSeen = 0;
}

TriggerSystem* TriggerSystem::create(const std::string& path, bool writable)
{
    // Constructing already sets the global pointer; when the archive is refused below, the
    // unique_ptr destroys the system and its destructor sets the pointer back to null.
    auto system = std::make_unique<TriggerSystem>();
    if (!win::fileExists(path.c_str())) {
        logMessage("TriggerSystem - %s is missing: items run no trigger scripts", path.c_str());
        return system.release();
    }
    const win::DWORD access = writable ? (win::GENERIC_READ | win::GENERIC_WRITE) : win::GENERIC_READ;
    auto archive = std::make_unique<FlexFile>();
    if (!archive->open(path.c_str(), access, -1, 1)) {
        FileProblems::report(path, FileProblems::describe(path, archive->refusal()));
        return nullptr;
    }
    system->archive_ = std::move(archive);
    return system.release();
}

TriggerSystem::TriggerSystem()
{
    triggerSystem = this;
}

TriggerSystem::~TriggerSystem()
{
    if (archive_)
        archive_->close();
    // A newer system may already have taken over the pointer, which then must stay.
    if (triggerSystem == this)
        triggerSystem = nullptr;
}

int TriggerSystem::scriptId(const Item* item, int which)
{
    const UsecodeWorld* world = usecodeWorld();
    if (!item || !world || which < 0 || which > 3)
        return 0;
    // Each property packs two ids, the even trigger in the low half: 0x00050003 in property 62
    // gives 3 for trigger 0 and 5 for trigger 1.
    const std::uint32_t ids = static_cast<std::uint32_t>(world->getProperty(item, which < 2 ? 62 : 59));
    return static_cast<int>(which % 2 == 0 ? ids & 0xFFFF : ids >> 16);
}

void TriggerSystem::triggerItem(Item* item, int which, int label)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world || world->gameMode() != 1 || busy || !item)
        return;
    if (runs_ >= maxNesting) {
        if (firstReport(NestingReport))
            logMessage("TriggerSystem - scripts nested %d deep: the deeper run is refused", maxNesting);
        return;
    }
    // Only an outermost run refills the budget; a nested one shares what is left, so scripts
    // starting each other cannot renew it.
    if (!run_)
        commandsLeft_ = commandBudget;
    else if (commandsLeft_ <= 0)
        return;
    ++runs_;
    // A script started while another runs (a usecode event or contact its action caused) keeps the
    // outer script's commands and registers aside, as the actions that run scripts do.
    const bool nested = run_ != nullptr;
    if (nested)
        pushContext();
    {
        // The block ends the run before popContext brings the outer script back.
        TriggerRun run(*this, *world);
        run.start(item, which, label);
    }
    if (nested)
        popContext();
    --runs_;
}

bool TriggerSystem::spendCommand()
{
    // The counter stays at 0 once spent, so later calls fail too and triggerItem starts no further
    // nested run.
    if (commandsLeft_ > 0 && --commandsLeft_ > 0)
        return true;
    if (firstReport(BudgetReport))
        logMessage("TriggerSystem - a script run used up %d commands and was stopped", commandBudget);
    return false;
}

bool TriggerSystem::firstReport(int key)
{
    if (key < 0 || key >= static_cast<int>(reported_.size()) || reported_.test(static_cast<std::size_t>(key)))
        return false;
    reported_.set(static_cast<std::size_t>(key));
    return true;
}

void TriggerSystem::pushContext()
{
    std::unique_ptr<Context> context;
    if (pool_.empty()) {
        context = std::make_unique<Context>();
    } else {
        context = std::move(pool_.back());
        pool_.pop_back();
    }
    std::swap(context->script, script_);
    script_ = TriggerScript();
    // Unlike the script, the registers are copied and keep their values in registers_.
    context->registers = registers_;
    context->busy = busy;
    pushed_.push_back(std::move(context));
}

void TriggerSystem::popContext()
{
    if (pushed_.empty())
        return;
    std::unique_ptr<Context> context = std::move(pushed_.back());
    pushed_.pop_back();
    std::swap(context->script, script_);
    registers_ = context->registers;
    busy = context->busy;
    // Pooled contexts must hold no item handles, since releaseItems visits only registers_ and the
    // pushed contexts.
    context->registers = Registers();
    pool_.push_back(std::move(context));
}

void TriggerSystem::releaseItems()
{
    const auto release = [](Registers& r) {
        r.triggerItem.release();
        r.nearest.release();
        r.freeList();
    };
    release(registers_);
    for (const std::unique_ptr<Context>& context : pushed_)
        release(context->registers);
    movieItem.release();
}

void TriggerSystem::startMovie(int number, const ItemHandle& item)
{
    // While the player is asked, one answer may come: the displaced script movie's (the new one
    // then plays), or this movie's own when it cannot play (a script movie playing goes on).
    const bool wasPlaying = moviePlaying;
    const ItemHandle displaced = wasPlaying ? movieItem : ItemHandle();
    movieItem = item;
    moviePlaying = true;
    startingMovie_ = true;
    startAnswer_ = -1;
    // The player may call movieFinished before it returns; startingMovie_ makes that call only
    // note the answer, because the bookkeeping already names the new movie.
    const int started = ::playMovie(number, movieFinished);
    startingMovie_ = false;
    const int answer = std::exchange(startAnswer_, -1);
    if (answer < 0)
        return;
    // Example: movie A of item a plays and movie B of item b is asked for. If B started, the
    // answer was A's and goes to a; if not, A's bookkeeping is put back and b gets the answer.
    if (started) {
        reportMovieEnd(displaced, answer);
        return;
    }
    const ItemHandle own = movieItem;
    movieItem = displaced;
    moviePlaying = wasPlaying;
    reportMovieEnd(own, answer);
    resumeSoundAfterMovies();
}

void TriggerSystem::movieFinished(int played)
{
    TriggerSystem* system = triggerSystem;
    if (!system)
        return;
    if (system->startingMovie_) {
        system->startAnswer_ = played;
        return;
    }
    // Cleared before the report, since the trigger it runs may start another movie;
    // resumeSoundAfterMovies then sees that one playing and leaves the sound paused.
    system->moviePlaying = false;
    const ItemHandle item = system->movieItem;
    system->movieItem.release();
    system->reportMovieEnd(item, played);
    system->resumeSoundAfterMovies();
}

void TriggerSystem::reportMovieEnd(const ItemHandle& handle, int played)
{
    Item* item = handle.get();
    if (!item)
        return;
    // A movie that cannot play, or one displaced, reports inside the script that started the new
    // one: that script's state is kept aside meanwhile.
    const bool nested = currentRun() != nullptr;
    if (nested)
        pushContext();
    triggerItem(item, played ? 2 : 3, 0);
    if (nested)
        popContext();
}

void TriggerSystem::resumeSoundAfterMovies()
{
    if (moviePlaying || !soundPausedByMovie)
        return;
    if (UsecodeWorld* world = usecodeWorld())
        world->setSoundPaused(false);
    soundPausedByMovie = false;
}

void TriggerSystem::suspendSpecialEffect()
{
    if (specialEffectRunning_)
        specialEffectSuspended_ = true;
}

void TriggerSystem::resumeSpecialEffect()
{
    specialEffectSuspended_ = false;
}


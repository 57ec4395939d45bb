#pragma once
// The trigger system: owns triggers.flx, the registers of the running trigger script, a pool of
// saved states for nested scripts and the bookkeeping of a movie a script started.

#include "usecode/TriggerScript.h"
#include "world/ItemHandle.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FlexFile;
class Item;
class TriggerRun;

class Item;

class TriggerSystem {
public:
    // The registers of the running script, saved and restored around a nested one.
    struct Registers {
        int jumpCount = 0;
        ItemHandle triggerItem;
        // The target list of command 33: pending while hasList.
        bool hasList = false;
        std::vector<ItemHandle> targets;
        int listCapacity = 0;
        int listSeen = 0;
        bool includeHidden = false;
        std::uint16_t tagRegister = 0;
        ItemHandle nearest;
        float nearestDistance = 1.0e9f;
        float nearestBearing = 0.0f;
        int moverCount = 0;

        void freeList();
    };

    static constexpr const char* archiveName = "triggers.flx";

    // Opens the archive at path, read/write when writable; a missing archive is reported and
    // nothing is created: every script then reads empty. Null, with the reason reported
    // (FileProblems), when an existing archive cannot be opened. The trigger system made is the global one.
    static TriggerSystem* create(const std::string& path, bool writable);
    // A trigger system without an archive.
    TriggerSystem();
    ~TriggerSystem();
    TriggerSystem(const TriggerSystem&) = delete;
    TriggerSystem& operator=(const TriggerSystem&) = delete;

    // Runs trigger which (0..3) of the item from its start, or from label when it is not 0. Only
    // while the game mode is 1 and no narrator conversation is being started. Called while a
    // script runs, the running script's state is kept aside until the nested run ends.
    void triggerItem(Item* item, int which, int label);
    // The script id of an item's trigger (properties 62 and 59), 0 for none.
    static int scriptId(const Item* item, int which);

    // Nested scripts: push saves the script and registers (the script becomes empty), pop brings
    // them back. Scripts that keep running each other, by whatever path, stop at maxNesting runs in
    // progress: a deeper run is refused (reported once).
    static constexpr int maxNesting = 32;
    // Commands one outermost run may execute with everything it runs nested; past them the whole
    // run stops (reported once).
    static constexpr int commandBudget = 20000;
    // Counts one command against the budget; false once it is spent.
    bool spendCommand();
    // True the first time this system meets the report's key: each fault is logged once per
    // trigger system. Keys 0 to 255 are the actions' opcodes; the others follow.
    static constexpr int NestingReport = 256;
    static constexpr int BudgetReport = 257;
    static constexpr int EffectTableReport = 258;
    static constexpr int SkillReport = 259;
    bool firstReport(int key);
    void pushContext();
    void popContext();
    int nesting() const { return static_cast<int>(pushed_.size()); }

    // Plays the movie a script asks for; its end runs trigger 2 (played) or 3 (not played) of the
    // item. A script movie it displaces reports to its own item, at once.
    void startMovie(int number, const ItemHandle& item);
    // The movie player's callback for a movie a script started.
    static void movieFinished(int played);

    // Lets go of the items the registers and the movie bookkeeping name, before the item handle
    // table they were taken from goes (a load or the end of the game): kept, their rows would be
    // released later in the table made after it, under whoever holds those rows then.
    void releaseItems();

    Registers& registers() { return registers_; }
    TriggerScript& script() { return script_; }
    FlexFile* archive() const { return archive_.get(); }
    TriggerRun* currentRun() const { return run_; }
    void setCurrentRun(TriggerRun* run) { run_ = run; }

    bool busy = false;
    // Set by effects to end the running script (nested ones included).
    bool stop = false;
    ItemHandle movieItem;
    bool moviePlaying = false;
    bool soundPausedByMovie = false;

    // True while a script holds the sound paused (read by the per-frame update).
    bool soundPaused() const { return soundPausedByMovie; }

    // A scripted special effect; a map change suspends it and resumes it afterwards.
    bool specialEffectRunning() const { return specialEffectRunning_; }
    void suspendSpecialEffect();
    void resumeSpecialEffect();
    bool specialEffectSuspended() const { return specialEffectSuspended_; }

private:
    // Trigger 2 (played) or 3 of the item, when it still exists; inside a running script the
    // script's state is kept aside meanwhile.
    void reportMovieEnd(const ItemHandle& item, int played);
    // The sound paused for script movies goes on once none plays.
    void resumeSoundAfterMovies();

    struct Context {
        TriggerScript script;
        Registers registers;
        bool busy = false;
    };

    std::unique_ptr<FlexFile> archive_;
    TriggerScript script_;
    Registers registers_;
    std::vector<std::unique_ptr<Context>> pool_;
    std::vector<std::unique_ptr<Context>> pushed_;
    TriggerRun* run_ = nullptr;
    // Runs in progress, the outermost included.
    int runs_ = 0;
    int commandsLeft_ = commandBudget;
    bool specialEffectRunning_ = false;
    bool specialEffectSuspended_ = false;
    // While startMovie asks the player: the end answered meanwhile (-1 none).
    bool startingMovie_ = false;
    int startAnswer_ = -1;
    std::bitset<SkillReport + 1> reported_;
};

// The global trigger system; null while none exists.
extern TriggerSystem* triggerSystem;

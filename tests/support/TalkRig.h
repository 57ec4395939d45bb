#pragma once
// The talk rig: real dialogue classes run by the real scheduler and step chain, over a small NPC
// table with bodies, with gumps that answer at once, choosers that pick by shown position or by
// target state, typed answers from a table and recorders of what the talk did. One rig at a time.

#include "core/Vector3.h"
#include "talk/CameraBlock.h"
#include "npc/NPCDataManager.h"
#include "tests/support/MapHandleStore.h"
#include "tests/support/TempDir.h"
#include "world/UsecodeArgs.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class AreaTable;
class ConversationProcess;
class NpcWorldBase;
class Item;
class Process;
class Type;
class TypeNameManager;

class TalkRig {
public:
    static constexpr int Map = 14;

    struct Character {
        int npc;
        const char* name = "";
        int baseType = -1;   // -1: its own number
        std::uint16_t x = 1000;
        std::uint16_t y = 1000;
        bool shared = false;  // a shared record of a kind of character
        // A number from NPCRecord::tableSize on makes an object item of that type without a record.
    };

    // Without items the bodies are bare records outside any store: inventories stay empty. With
    // items they live in a real item store (the NPC store and map Map of a small world; types to
    // 5999, characters' types containers, coin piles based on gold), so inventories hold items.
    enum Inventories { NoItems, WithItems };

    // The avatar (record 0, "Avatar") is always there, at (1000, 1100) unless listed. With items, a
    // body takes an item a talk gives only when its type is among givenTypes (they get a gump shape).
    explicit TalkRig(std::vector<Character> characters, Inventories inventories = NoItems,
                     const std::vector<int>& givenTypes = {});
    // With items, over the sample's types: static/types.dat and static/typename.flx of a game
    // folder the tools wrote (characters' types still made containers, coin piles based on gold).
    struct SampleTypes {
        std::string gameFolder;
    };
    TalkRig(std::vector<Character> characters, const SampleTypes& sample);
    ~TalkRig();
    TalkRig(const TalkRig&) = delete;
    TalkRig& operator=(const TalkRig&) = delete;

    Item* body(int npc) const;
    // Runs the handler's talk event on the NPC's body with the entry state, as a starter does.
    void start(UsecodeHandler handler, int npc, int entry = 0);
    // One scheduler pass; awaited characters report their hold unless listed in neverHolds.
    void pass();
    // With items only. A new item of the type inside the character's body with the tag and, above
    // 0, the quantity (property 17: a stack, or the avatar's gold); null without items. Items
    // stay through reset.
    Item* give(int npc, int type, int quantity = 0, int tag = 0);
    // The quantities of the character's items of exactly the type, anywhere inside it, added up.
    int quantity(int npc, int type) const;
    // The tags of the items of exactly the type the character holds, then of those lying within
    // NearRange of it (where an item given to a body that cannot take it is put down).
    static constexpr int NearRange = 512;
    std::vector<int> tagsNear(int npc, int type) const;
    // The character's items of exactly the type, anywhere inside it.
    std::vector<Item*> held(int npc, int type) const;
    // Destroys every item the character holds.
    void emptyInventory(int npc);
    // Passes until no conversation runs (true) or the limit is reached (false).
    bool runUntilEnded(int maxPasses = 3000);
    // The running conversation, or null.
    ConversationProcess* talk() const;
    // Back to the state of construction: processes gone, flags cleared, records and recorders reset.
    void reset();
    // The loaded table does not hold NPC n's record (its slot is unused) until the next reset. The
    // table otherwise holds every stored record, named in the rig or not.
    void markAbsent(int npc);
    // A whole talk from a reset: the flags set, the states to pick queued, run to its end (false when
    // it did not end).
    bool talkFrom(UsecodeHandler handler, int npc, int entry, const std::vector<int>& flags,
                  const std::vector<int>& picks = {});

    // Inputs.
    // Without a queued pick an offer takes its option (visits so far of the same offer in this
    // run) modulo its size: the first option, and on a loop back to it the next, so that loops end.
    std::deque<int> pickPositions;     // 0 = the option shown first
    std::deque<int> pickStates;        // the option leading to this state
    std::deque<std::string> typedAnswers;
    std::set<int> neverHolds;
    std::set<int> outsideFastArea;
    std::set<int> outsideItemStore;  // their items lie in another map's store
    std::map<Item*, float> modelHeights;
    // Segments blocked for the camera's clear-shot test: blocked while this counter is above 0,
    // each test counting it down.
    int blockedShots = 0;
    bool cameraRunning = false;
    bool hudPresent = true;
    // The switches a talk sets, each answering the one before: the player's control, the bar's
    // mode (7 at the start) and its slots.
    int playerControl = 1;
    int hudMode = 7;
    std::uint8_t hudSlotsShown = 1;
    bool avatarAboard = false;   // the avatar rides a moving support
    bool speechSamples = false;
    bool enableAudio = true;
    bool enableText = true;
    bool enableConvoReplies = false;
    std::uint32_t frameMs = 50;
    std::uint32_t clockUnits = 0;   // the world clock (540000 an hour)
    std::set<int> merchantGoods;    // the merchant lists the avatar carries goods for

    // Recorders.
    struct Line {
        int speaker;        // item type, -1 for none
        std::string text;
        int displayMode;
        bool voiced;
        int gestures;       // of the line when shown
        int textValue = -1; // of an unvoiced line's text gump
        bool positional = false;   // its request asks for a positional voice
        CameraBlock camera = {};  // the line's block as it was shown
    };
    struct Offer {
        std::vector<std::string> texts;   // as shown, from the top
        std::vector<int> states;
        std::string prompt;
        int cameraMode = -1;   // the shot mode of the talk's own block when offered
    };
    struct Shot {
        Vector3 at;
        float heading;      // degrees
        float pitch;        // degrees
        float distance;
        int durationMs;
        int flags;
    };
    std::vector<Line> lines;
    std::vector<Offer> offers;
    std::vector<int> picks;             // the position picked at each offer
    std::vector<std::string> prompts;   // typed-answer prompts
    std::vector<Shot> shots;
    std::vector<Shot> followUps;
    std::vector<int> musicScales;
    std::vector<bool> listenerAtCamera;
    std::vector<int> controlSwitches;
    std::vector<int> pointerModes;
    std::vector<int> hudModes;
    std::vector<int> hudSlots;
    std::vector<std::pair<int, int>> fights;   // attacker and target types
    std::vector<int> combatReady;              // types whose combatant entered combat
    std::vector<std::pair<int, float>> turns;  // NPC and heading (radians)
    std::vector<std::pair<int, int>> animations;  // performer type and animation
    std::vector<std::pair<int, int>> clearedCallbacks;  // performer type and animation
    std::vector<std::string> log;
    std::vector<std::pair<int, int>> triggers;  // item type and trigger number
    std::vector<int> triggerEffects;
    std::vector<int> triggerEffectAtLine;       // lines shown when each effect ran
    std::vector<std::string> journal;
    std::vector<int> buyPages;          // merchant lists opened as buying pages
    std::vector<int> sellPages;
    std::vector<bool> mapsEnabled;      // each call of the bar's map switch
    // Looks without an end: the looker's target, until the talk ends the look.
    std::map<Item*, Item*> looks;
    // Speech playing: the speaker's sample, from its start until it is stopped or the next pass.
    std::map<Item*, int> speaking;
    int cameraMode = 1;  // the view's, as the talk last set it
    int avatarStops = 0;
    int restorations = 0;
    int cameraHoldReleases = 0;
    int returnMoves = 0;
    int finishedCameras = 0;
    int cameraStateRestores = 0;   // a running scripted camera gave back its saved state
    int diarySignals = 0;
    bool diaryWritten = false;   // a diary entry was written (the interface's flag)
    int passes = 0;
    // The texts of the lines shown, in order.
    std::vector<std::string> spoken() const;
    // The states of each offer's options, as shown.
    std::vector<std::vector<int>> offeredStates() const;
    // Flags whose value differs from the start of the run: number and value.
    std::map<int, int> changedFlags() const;
    // How many log lines start with the text.
    int logged(const std::string& prefix) const;

private:
    void setUp(std::vector<Character> characters, Inventories inventories, std::vector<Type> types);
    void openTypeNames(const std::string& path);
    void install();

    MapHandleStore store{Map};
    std::unique_ptr<NpcWorldBase> world;   // with items
    std::unique_ptr<testsupport::TempDir> namesFolder;   // with given types
    std::unique_ptr<TypeNameManager> typeNames;   // with items
    NPCDataManager npcs;
    std::vector<std::array<std::uint8_t, 64>> records;
    std::vector<int> numbers;
    std::map<int, Item*> objects;
    std::vector<std::uint8_t> savedTable;
    std::array<std::uint8_t, 1024> flagsAtStart{};
    std::map<std::string, int> offerVisits;   // by the offer's texts, each after its length
    friend Process* showRigChoiceBox(Item*, const char*, const char* const*, int, int*, int);
};

// The area table while it lives: the entries given cover the rig's default spot (1000, 1000) on
// its map, no others exist.
class RigAreas {
public:
    RigAreas();
    ~RigAreas();
    void cover(const std::vector<int>& numbers);

private:
    testsupport::TempDir folder;
    std::unique_ptr<AreaTable> table;
};

// Follows every reply of a dialogue from an entry value under given flags: each path is run from
// the start, picking by position, until every choice point is explored or maxRuns is reached.
// Choice points deeper than maxDepth are not branched (loops back to a topic make the tree
// endless); the paths through them still run to their end. beforeRun is called after each reset,
// before the talk starts; afterRun when the run has ended (or passed its limit).
struct PathWalk {
    int runs = 0;
    int choicePoints = 0;
    bool truncated = false;                  // maxRuns was reached with paths left
    std::vector<std::vector<int>> unended;   // pick sequences whose talk did not end
};
PathWalk walkPaths(TalkRig& rig, UsecodeHandler handler, int npc, int entry, const std::map<int, int>& flags,
                   int maxRuns = 200, int maxDepth = 6, const std::function<void()>& beforeRun = {},
                   const std::function<void()>& afterRun = {});

// The talk handler talk table n binds to the NPC, or null.
UsecodeHandler talkTableHandler(int table, int npc);
// The event-3 handler of the NPC's row pair in the twelve talk tables, or null.
UsecodeHandler talkHandlerOf(int npc);

/*
 * Runs usecode talks without the game: it builds types, NPC records and bodies, then fills
 * TalkWorld and TalkHooks with functions that note each request in the rig's lists and answer from
 * its settings. Those functions reach the rig through one file-level pointer, so one rig can live
 * at a time. A talk goes from start through repeated pass calls; speech, choices and text entry
 * become processes that end in one run and so let it go on. reset restores the records and clears
 * the notes between talks, which walkPaths relies on to replay a talk with different picks.
 */
#include "tests/support/TalkRig.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "npc/NPCActivityManager.h"
#include "npc/NPCRecord.h"
#include "talk/ConversationEntryState.h"
#include "talk/ConversationProcess.h"
#include "talk/ConversationLine.h"
#include "talk/LineRequest.h"
#include "talk/GlobalFlags.h"
#include "talk/LineRequest.h"
#include "talk/TalkHooks.h"
#include "talk/TalkTables.h"
#include "talk/TalkWorld.h"
#include "talk/ScriptServices.h"
#include "tests/support/FixtureCheck.h"
#include "tests/support/NpcWorldBase.h"
#include "world/Area.h"
#include "world/AreaTable.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProperty.h"
#include "world/ItemSearch.h"
#include "world/Type.h"
#include "world/TypeDataWriter.h"
#include "world/TypeNameManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <utility>

namespace {

// Both constructors set this first and the destructor clears it last, because the hooks use it
// without a null check.
TalkRig* rig = nullptr;

// The camera hooks receive angles in radians; the noted shots hold degrees.
constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;
// Body offsets of records in use: a stored record's (naming no body here) and a runtime copy's.
constexpr std::uint32_t UnstoredBody = 2;
constexpr std::uint32_t RuntimeCopy = 1;

// A gump that answers after one pass: its answer is written as it ends.
class AnsweringGump : public Process {
public:
    explicit AnsweringGump(std::function<void()> answer) : onEnd(std::move(answer)) { setName("AnsweringGump"); }
    void run() override
    {
        // The answer is written before terminate, so a talk waiting for this process finds it in
        // place when the process ends. Speech gumps pass an empty function and have nothing to
        // write.
        if (onEnd)
            onEnd();
        terminate();
    }

private:
    // The function may hold raw pointers to the caller's result or buffer, which must stay valid
    // until the gump has run.
    std::function<void()> onEnd;
};

// The request of the line a gump shows: the one of a running talk whose line holds the text shown.
const LineRequest* shownRequest(const char* text)
{
    // The speech hooks are given the text but not the request behind it, so the process slots are
    // searched for the talk that owns it. The first match wins; null means the text belongs to no
    // running talk's line.
    for (int pid = 0; pid < ProcessTable::SlotCount; ++pid) {
        auto* conversation = dynamic_cast<ConversationProcess*>(getProcess(pid));
        if (!conversation)
            continue;
        for (ListNode* node = conversation->firstLineRequest(); node; node = node->next()) {
            const auto* request = static_cast<const LineRequest*>(node);
            if (request->line && request->line->getText() == text)
                return request;
        }
    }
    return nullptr;
}

// Notes the line when the gump is made, so the list keeps the order of showing. Text without a
// matching request is still noted, with no gestures, not positional and a default camera block.
Process* speechGump(Item* item, const char* text, int mode, bool voiced, int textValue = -1)
{
    const LineRequest* request = shownRequest(text);
    const int gestures = request ? request->line->getGestureCount() : 0;
    const bool positional = request && request->positional;
    const CameraBlock camera = request ? request->line->camera : CameraBlock{};
    rig->lines.push_back(
        {item ? item->type() : -1, text ? text : "", mode, voiced, gestures, textValue, positional, camera});
    return new AnsweringGump(nullptr);
}

// Chooses an option's position: queued states come first, then queued positions, then a rotation
// by the number of visits.
int pickFor(const std::vector<int>& states, int visits)
{
    if (!rig->pickStates.empty()) {
        // The wanted state is used up even if it is not on offer; the answer is then -1, and the
        // rotation does not step in.
        const int wanted = rig->pickStates.front();
        rig->pickStates.pop_front();
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i] == wanted)
                return static_cast<int>(i);
        }
        return -1;
    }
    if (!rig->pickPositions.empty()) {
        const int position = rig->pickPositions.front();
        rig->pickPositions.pop_front();
        return position;
    }
    // With three options, the visits to one offer pick 0, 1, 2 and then 0 again. A talk that keeps
    // returning to the same choices thus gets to try its way out.
    return states.empty() ? -1 : visits % static_cast<int>(states.size());
}

} // namespace

Process* showRigChoiceBox(Item*, const char* prompt, const char* const* texts, int count, int* chosen, int)
{
    TalkRig::Offer offer;
    offer.prompt = prompt ? prompt : "";
    ConversationProcess* talk = rig->talk();
    for (int i = 0; i < count; ++i) {
        offer.texts.emplace_back(texts[i] ? texts[i] : "");
        // The box is given texts alone, so the running talk is asked which state each text leads
        // to; without a talk the state is -1.
        offer.states.push_back(talk ? talk->getChoices().findStateByText(texts[i]) : -1);
    }
    offer.cameraMode = talk ? talk->getCameraBlock().shotMode : -1;
    std::string key;
    for (const std::string& text : offer.texts) {
        // The length before each text keeps different lists apart: {"ab", "c"} gives 2:ab1:c and
        // {"a", "bc"} gives 1:a2:bc. The prompt is not part of the key.
        key += std::to_string(text.size());
        key += ':';
        key += text;
    }
    // The count is raised after it is read, so the first visit passes 0. The pick is settled and
    // noted now, though the talk receives it only when the gump runs.
    const int pick = pickFor(offer.states, rig->offerVisits[key]++);
    rig->picks.push_back(pick);
    rig->offers.push_back(std::move(offer));
    return new AnsweringGump([chosen, pick] { *chosen = pick; });
}

namespace {

// The avatar first, added when not listed.
std::vector<TalkRig::Character> avatarFirst(std::vector<TalkRig::Character> characters)
{
    // setUp takes the first character as the avatar. The rotation moves it there and keeps the
    // others in order: NPCs 5, 0, 7 become 0, 5, 7.
    const auto avatar = std::find_if(characters.begin(), characters.end(),
                                     [](const TalkRig::Character& c) { return c.npc == 0; });
    if (avatar == characters.end())
        characters.insert(characters.begin(), TalkRig::Character{0, "Avatar", -1, 1000, 1100});
    else
        std::rotate(characters.begin(), avatar, avatar + 1);
    return characters;
}

// At least count records; those added are their own base.
void extendTypes(std::vector<Type>& types, int count)
{
    for (std::size_t n = types.size(); n < static_cast<std::size_t>(count); ++n) {
        types.emplace_back();
        types.back().baseType = static_cast<std::uint16_t>(n);
    }
}

// The records of a types.dat as the game reads them; none when it cannot be read.
std::vector<Type> typesFrom(const std::string& path)
{
    std::vector<Type> types;
    if (!Type::init(path))
        return types;
    for (int n = 0; n < Type::typeCount(); ++n)
        types.push_back(*Type::get(n));
    // The records have been copied out by now. setUp changes the copies and loads them again
    // through Type::load.
    Type::shutdown();
    return types;
}

} // namespace

TalkRig::TalkRig(std::vector<Character> characters, Inventories inventories, const std::vector<int>& givenTypes)
{
    rig = this;
    characters = avatarFirst(std::move(characters));
    std::vector<Type> types;
    // With items the list must reach the item types a talk hands out; without them the NPC types
    // are enough.
    extendTypes(types, inventories == WithItems ? 6000 : Type::npcTypeCount);
    for (const Character& c : characters)
        if (c.baseType >= 0) {
            // An NPC's type number is its NPC number, so its record has to exist before the base
            // can be set.
            extendTypes(types, c.npc + 1);
            types[static_cast<std::size_t>(c.npc)].baseType = static_cast<std::uint16_t>(c.baseType);
        }
    if (inventories == WithItems && !givenTypes.empty()) {
        // Items given in a talk go into a body only when their type has a gump shape.
        std::vector<std::vector<std::uint8_t>> names(types.size());
        for (int type : givenTypes) {
            if (type > 0 && static_cast<std::size_t>(type) < names.size())
                names[static_cast<std::size_t>(type)] = TypeDataWriter::typeNameEntry(type, 100, "thing");
        }
        // Held by the rig and not by this block, because the name manager is opened on a file in
        // this folder.
        namesFolder = std::make_unique<testsupport::TempDir>();
        const std::string path = namesFolder->file("typename.flx");
        if (TypeDataWriter::writeTypeNames(path, names))
            openTypeNames(path);
    }
    setUp(std::move(characters), inventories, std::move(types));
}

TalkRig::TalkRig(std::vector<Character> characters, const SampleTypes& sample)
{
    rig = this;
    std::vector<Type> types = typesFrom(sample.gameFolder + "/static/types.dat");
    FIXTURE_EXPECT(!types.empty()) << sample.gameFolder << "/static/types.dat: " << Type::loadError();
    // setUp indexes the list by coin pile type, so a short or unreadable types.dat is filled up
    // with plain records.
    extendTypes(types, 6000);
    openTypeNames(sample.gameFolder + "/static/typename.flx");
    setUp(avatarFirst(std::move(characters)), WithItems, std::move(types));
}

void TalkRig::openTypeNames(const std::string& path)
{
    typeNames = std::make_unique<TypeNameManager>(path);
    // The global pointer is set only for an archive that opened. Otherwise typeNames is emptied,
    // which also tells the destructor that there is no pointer to clear.
    if (typeNames->open(false))
        typeNameManager = typeNames.get();
    else
        typeNames.reset();
}

// The order matters: types are loaded before bodies are made, the handle table and current store
// exist before items are placed, and the NPC table is copied only once its records are complete.
// The hooks go in last.
void TalkRig::setUp(std::vector<Character> characters, Inventories inventories, std::vector<Type> types)
{
    for (const Character& c : characters) {
        extendTypes(types, c.npc + 1);
        // Bodies must count as containers before give or a talk can put items into them.
        if (inventories == WithItems)
            types[static_cast<std::size_t>(c.npc)].flags |= Type::flagContainer;
    }
    if (inventories == WithItems) {
        // Coin piles of different types get one common base, GoldType.
        for (const PileRow& row : CoinPileTable)
            types[row.type].baseType = ScriptServices::GoldType;
    }
    Type::load(TypeDataWriter::typesFile(types));
    ItemHandleTable::init();
    // Without a world no map brings an item store, so the rig's own becomes the current one; the
    // destructor takes it back.
    if (inventories == NoItems)
        ItemHandleTable::setCurrentStore(&store);
    resetNpcTable();
    if (inventories == WithItems) {
        world = std::make_unique<NpcWorldBase>(Map, Map + 1);
        world->openWorld();
        // The game's pick-up path for the avatar's new items: into its item.
        NPCRecord::takeIntoInventory = [](Item* item) {
            return currentItemStore->addToContainer(npcTable[0].getItem(), item, nullptr, false);
        };
    }
    // Sized once before the loop, because live items and objects point into these buffers and a
    // later resize could move them.
    records.resize(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const Character& c = characters[i];
        if (world && world->map) {
            // A number past the NPC table is a plain object: it gets an item and an entry in
            // objects but no record. It is also left out of numbers, whose entries pass uses as
            // indexes into the table.
            if (c.npc >= NPCRecord::tableSize) {
                objects[c.npc] = NpcWorldBase::make(*world->map->itemStore(), c.npc, c.x, c.y);
                continue;
            }
            FIXTURE_EXPECT(world->placeNpc(c.npc, c.x, c.y, 0)) << c.name;
        } else if (c.npc >= NPCRecord::tableSize) {
            Item* object = Item::at(records[i].data());
            object->setType(static_cast<std::uint16_t>(c.npc));
            object->setX(c.x);
            object->setY(c.y);
            objects[c.npc] = object;
            continue;
        }
        NPCRecord& record = npcTable[c.npc];
        // Without a world nothing gives the record a body offset, and 0 would mean absent. A
        // nonzero mark is set by hand for everyone but the avatar.
        if (c.npc != 0 && !world)
            record.bodyItemOffset = c.npc < NPCRecord::storedCount ? UnstoredBody : RuntimeCopy;
        record.setName(c.name);
        record.mapNumber = Map;
        record.setMaxHitPoints(30);
        if (c.shared)
            record.flags |= NPCRecord::flagSharedRecord;
        numbers.push_back(c.npc);
        // In a world the live items come from the map load after this loop.
        if (world)
            continue;
        Item* item = Item::at(records[i].data());
        item->setType(static_cast<std::uint16_t>(c.npc));
        item->setX(c.x);
        item->setY(c.y);
        npcs.setLiveItem(c.npc, item);
    }
    if (world && world->map) {
        // The map's NPCs get their live items as it loads; the avatar's is made where it stands.
        npcs.onMapLoaded(*world->map);
        const float avatarAt[3] = {float(characters[0].x), float(characters[0].y), 0.0f};
        npcs.moveNpc(nullptr, Map, avatarAt);
        FIXTURE_EXPECT(npcs.liveItem(0) != nullptr);
    }
    // The table as a full npc.flx loads it: every stored record is in use. Records with no body in
    // the rig's world name none.
    for (int n = 1; n < NPCRecord::storedCount; ++n) {
        if (npcTable[n].bodyItemOffset == 0)
            npcTable[n].bodyItemOffset = UnstoredBody;
    }
    // reset copies these bytes back over the table, so the copy is taken before a talk can change
    // a record. It is a raw byte copy: a record must not come to own memory. Items are not
    // included.
    savedTable.resize(sizeof(npcTable));
    std::memcpy(savedTable.data(), static_cast<const void*>(npcTable), sizeof(npcTable));
    initProcessTable();
    GlobalFlags::clear();
    setLogSink([this](const char* text) { log.emplace_back(text); });
    install();
}

TalkRig::~TalkRig()
{
    // Processes go first, while the hooks and bodies they may still use as they end are in place.
    killAllProcesses();
    TalkWorld::get() = TalkWorld{};
    setTalkHooks(TalkHooks{});
    setLogSink({});
    NPCRecord::takeIntoInventory = nullptr;
    if (world) {
        world->closeWorld();
        world.reset();
    } else {
        ItemHandleTable::setCurrentStore(nullptr);
        ItemHandleTable::destroy();
    }
    // The global pointer is cleared before the manager it points to is destroyed, and the manager
    // goes before the folder that holds its file.
    if (typeNames) {
        typeNameManager = nullptr;
        typeNames.reset();
        namesFolder.reset();
    }
    Type::shutdown();
    resetNpcTable();
    GlobalFlags::clear();
    rig = nullptr;
}

Item* TalkRig::body(int npc) const
{
    const auto object = objects.find(npc);
    // Plain objects have no live item in the NPC manager, so they are looked up first. The result
    // is null for a number without a body.
    return object != objects.end() ? object->second : npcs.liveItem(npc);
}

// Makes the item where the holder stands and then moves it inside. It returns null without a
// world, a body or a successful move; a quantity of 0 or less leaves the property unset.
Item* TalkRig::give(int npc, int type, int quantity, int tag)
{
    Item* holder = body(npc);
    if (!world || !world->map || !holder)
        return nullptr;
    MapItemStore& items = *world->map->itemStore();
    Item* item = NpcWorldBase::make(items, type, holder->getWorldPosition().x, holder->getWorldPosition().y);
    // The item from here on is the one addToContainer returns, and that one gets the tag and
    // quantity.
    item = item ? items.addToContainer(holder, item, nullptr, false) : nullptr;
    if (!item)
        return nullptr;
    item->setTag(static_cast<std::uint16_t>(tag));
    if (quantity > 0)
        ItemHandle(item).setProperty(ItemProperty::quantity, quantity);
    return item;
}

namespace {

template <class Visit>
void visitInside(const Item* container, const Visit& visit, int depth = 0)
{
    // Nesting is followed 16 levels deep, which also bounds the recursion. Contents are visited
    // before the item that holds them, and the visitor must leave the item in its chain because
    // the next sibling is read afterwards.
    if (!container || depth >= 16)
        return;
    for (Item* content = container->getFirstContent(); content; content = content->getNextSibling()) {
        visitInside(content, visit, depth + 1);
        visit(content);
    }
}

} // namespace

// Adds up units, not items: stacks of 5 and 3 give 8, even if one lies in a bag the NPC carries.
int TalkRig::quantity(int npc, int type) const
{
    int total = 0;
    visitInside(body(npc), [&total, type](Item* item) {
        if (item->type() == type)
            total += item->getProperty(ItemProperty::quantity);
    });
    return total;
}

std::vector<int> TalkRig::tagsNear(int npc, int type) const
{
    std::vector<int> tags;
    for (const Item* item : held(npc, type))
        tags.push_back(item->tag());
    const Item* holder = body(npc);
    if (!world || !holder)
        return tags;
    // At most 64 items are collected from the surroundings, so a test with more of one type nearby
    // would not see them all.
    std::array<Item*, 64> lying{};
    const int count = collectItemsOfType(lying.data(), static_cast<int>(lying.size()), holder->getWorldPosition(),
                                         NearRange, type, 0);
    for (int i = 0; i < count; ++i) {
        const Item* item = lying[static_cast<std::size_t>(i)];
        // What the NPC holds was listed above, so contained items are passed over here to avoid
        // counting them twice. This also leaves out items inside other containers nearby.
        if (Item::isLive(item) && !item->isContained())
            tags.push_back(item->tag());
    }
    return tags;
}

std::vector<Item*> TalkRig::held(int npc, int type) const
{
    std::vector<Item*> found;
    visitInside(body(npc), [&found, type](Item* item) {
        if (item->type() == type)
            found.push_back(item);
    });
    return found;
}

void TalkRig::emptyInventory(int npc)
{
    if (!world)
        return;
    while (Item* item = body(npc) ? body(npc)->getFirstContent() : nullptr) {
        // The loop rereads the first content each time, so an item that refuses to go would hold
        // it forever; it gives up instead.
        if (!ItemHandle(item).destroy())
            break;
    }
}

void TalkRig::markAbsent(int npc)
{
    if (npc > 0 && npc < NPCRecord::tableSize)
        npcTable[npc].bodyItemOffset = 0;
}

// Returns records, flags, processes and notes to the state after construction. Carried items stay
// as the last talk left them, and so do settings such as merchantGoods, clockUnits and
// blockedShots, which a test must set again itself if they have changed.
void TalkRig::reset()
{
    // Processes end before the table is restored, so nothing they write to a record on their way
    // out survives.
    killAllProcesses();
    initProcessTable();
    std::memcpy(static_cast<void*>(npcTable), savedTable.data(), sizeof(npcTable));
    GlobalFlags::clear();
    lines.clear();
    offers.clear();
    picks.clear();
    offerVisits.clear();
    prompts.clear();
    shots.clear();
    followUps.clear();
    musicScales.clear();
    looks.clear();
    speaking.clear();
    cameraMode = 1;
    avatarStops = 0;
    listenerAtCamera.clear();
    controlSwitches.clear();
    pointerModes.clear();
    hudModes.clear();
    hudSlots.clear();
    triggerEffects.clear();
    triggerEffectAtLine.clear();
    fights.clear();
    combatReady.clear();
    turns.clear();
    animations.clear();
    clearedCallbacks.clear();
    log.clear();
    // Queued answers are dropped too, so they have to be filled in after reset, as talkFrom and
    // walkPaths do.
    pickPositions.clear();
    pickStates.clear();
    typedAnswers.clear();
    triggers.clear();
    journal.clear();
    buyPages.clear();
    sellPages.clear();
    mapsEnabled.clear();
    restorations = 0;
    cameraHoldReleases = 0;
    returnMoves = 0;
    finishedCameras = 0;
    cameraStateRestores = 0;
    diarySignals = 0;
    diaryWritten = false;
    cameraRunning = false;
    playerControl = 1;
    hudMode = 7;
    hudSlotsShown = 1;
    passes = 0;
}

void TalkRig::start(UsecodeHandler handler, int npc, int entry)
{
    // changedFlags compares with this copy, so flags a test sets before start do not count as the
    // talk's changes.
    std::memcpy(flagsAtStart.data(), GlobalFlags::data(), flagsAtStart.size());
    UsecodeArgs args;
    args.item = body(npc);
    // The handler and its arguments are captured by reference and live only until start returns,
    // so the call has to be made within it.
    startTalkWithEntryState(entry, [&] { handler(&args); });
}

void TalkRig::pass()
{
    // Indexes over the raw array: the pass runs millions of times in the dialogue walks.
    const int* const end = numbers.data() + numbers.size();
    for (const int* at = numbers.data(); at != end; ++at) {
        const int n = *at;
        NPCRecord& record = npcTable[n];
        // Plays the part of the activity manager: a requested conversation hold takes effect
        // before the processes run, so a talk waiting for it can go on in this same pass. NPCs in
        // neverHolds keep the request pending, which lets a test see the wait.
        if (record.pendingActivityType == NPCActivityManager::conversationHold && !neverHolds.count(n)) {
            record.pendingActivityType = 0;
            record.activityType = NPCActivityManager::conversationHold;
        }
    }
    // Cleared before the processes run, so speech started in one pass counts as playing until the
    // next pass begins.
    speaking.clear();
    runProcesses();
    ++passes;
}

// Finds the first conversation in the process list. Null is how runUntilEnded knows that the talk
// is over.
ConversationProcess* TalkRig::talk() const
{
    for (Process* p = firstProcess(-1); p; p = nextProcess()) {
        if (auto* conversation = dynamic_cast<ConversationProcess*>(p))
            return conversation;
    }
    return nullptr;
}

bool TalkRig::runUntilEnded(int maxPasses)
{
    for (int i = 0; i < maxPasses; ++i) {
        if (!talk())
            return true;
        pass();
    }
    // Asked once more because the talk may have ended in the last pass; false means it was still
    // running when the passes ran out.
    return !talk();
}

std::vector<std::string> TalkRig::spoken() const
{
    std::vector<std::string> texts;
    for (const Line& line : lines)
        texts.push_back(line.text);
    return texts;
}

std::map<int, int> TalkRig::changedFlags() const
{
    std::map<int, int> changed;
    for (int n = 0; n < GlobalFlags::count; ++n) {
        // Compares end values, so a flag that was changed and then set back is not listed.
        if (GlobalFlags::get(n) != flagsAtStart[static_cast<std::size_t>(n)])
            changed[n] = GlobalFlags::get(n);
    }
    return changed;
}

int TalkRig::logged(const std::string& prefix) const
{
    int n = 0;
    for (const std::string& line : log)
        n += line.starts_with(prefix) ? 1 : 0;
    return n;
}

// Starts from empty hook sets, so nothing from an earlier rig stays behind. The functions read the
// rig's settings when they are called, which lets a test change an answer in the middle of a talk.
void TalkRig::install()
{
    TalkWorld& w = TalkWorld::get();
    w = TalkWorld{};
    w.frameMs = [] { return rig->frameMs; };
    w.currentMap = [] { return Map; };
    // Both sets hold item types, which for an NPC's body is the NPC number.
    w.inFastArea = [](Item* item) { return !rig->outsideFastArea.count(item->type()); };
    w.outsideCurrentStore = [](Item* item) { return rig->outsideItemStore.count(item->type()) != 0; };
    w.setMusicScale = [](int percent) { rig->musicScales.push_back(percent); };
    w.setConversationListener = [](bool on) { rig->listenerAtCamera.push_back(on); };
    w.setPlayerControl = [](int on) {
        rig->controlSwitches.push_back(on);
        // Returns the value that was in force, so the talk can put it back when it ends; the
        // heads-up mode and slots work the same way.
        return std::exchange(rig->playerControl, on);
    };
    w.pointerMode = [] { return 0; };
    w.setPointerMode = [](int mode) { rig->pointerModes.push_back(mode); };
    w.hudExists = [] { return rig->hudPresent; };
    w.setHudMode = [](int mode) {
        rig->hudModes.push_back(mode);
        return std::exchange(rig->hudMode, mode);
    };
    w.setHudSlots = [](std::uint8_t shown) {
        rig->hudSlots.push_back(shown);
        return std::exchange(rig->hudSlotsShown, shown);
    };
    w.ridesSupport = [](Item* item) { return item->type() == 0 && rig->avatarAboard; };
    // A talk's fight starts when its script sets it and again when the staging ends: one entry.
    w.enterCombat = [](Item* npc) { rig->combatReady.push_back(npc->type()); };
    w.setEnemy = [](Item* a, Item* b) {
        const std::pair<int, int> fight(a->type(), b->type());
        if (std::find(rig->fights.begin(), rig->fights.end(), fight) == rig->fights.end())
            rig->fights.push_back(fight);
    };
    w.scriptedCameraRunning = [] { return rig->cameraRunning; };
    w.startScriptedCamera = [](const Vector3& at, float h, float p, float d, int ms, int flags) {
        rig->shots.push_back({at, h * RadToDeg, p * RadToDeg, d, ms, flags});
        // Stays set until finishScriptedCamera; a follow-up shot is noted without changing it.
        rig->cameraRunning = true;
    };
    w.followUpScriptedCamera = [](const Vector3& at, float h, float p, float d, int ms) {
        rig->followUps.push_back({at, h * RadToDeg, p * RadToDeg, d, ms, 0});
    };
    w.startReturnCamera = [](int) { ++rig->returnMoves; };
    w.finishScriptedCamera = [] {
        rig->cameraRunning = false;
        ++rig->finishedCameras;
    };
    w.restoreScriptedCameraState = [] {
        if (rig->cameraRunning)
            ++rig->cameraStateRestores;
    };
    w.signalDiaryUpdate = [] { ++rig->diarySignals; };
    // Reading clears the mark that appendDiaryLine sets, so several lines written before one read
    // are reported as a single update.
    w.takeDiaryUpdate = [] { return std::exchange(rig->diaryWritten, false); };
    w.startRestoration = [](Item*) { ++rig->restorations; };
    w.releaseCameraHold = [] { ++rig->cameraHoldReleases; };
    TalkHooks hooks;
    hooks.clockTimeOfDay = [] { return rig->clockUnits; };
    hooks.triggerItem = [](Item* item, int which) { rig->triggers.emplace_back(item->type(), which); };
    hooks.runTriggerEffect = [](int effect, Item*) {
        rig->triggerEffects.push_back(effect);
        // Keeps the number of lines shown so far, which places the effect in the talk: 3 means it
        // ran after the third line.
        rig->triggerEffectAtLine.push_back(static_cast<int>(rig->lines.size()));
    };
    hooks.appendDiaryLine = [](const ConversationLine& line, bool) {
        rig->journal.emplace_back(line.getText());
        rig->diaryWritten = true;
    };
    hooks.hasGoodsForMerchant = [](int list) { return rig->merchantGoods.count(list) > 0; };
    hooks.enableMap = [](bool on) { rig->mapsEnabled.push_back(on); };
    hooks.openMerchantBuyPage = [](int list) -> JournalBook* {
        rig->buyPages.push_back(list);
        return nullptr;
    };
    hooks.openMerchantSellPage = [](int list) -> JournalBook* {
        rig->sellPages.push_back(list);
        return nullptr;
    };
    setTalkHooks(hooks);
    w.segmentBlocked = [](const Vector3&, const Vector3&, int, bool) {
        // The first blockedShots checks answer blocked and later ones clear: a value of 2 gives
        // true, true, false. The count is used up and not restored.
        if (rig->blockedShots <= 0)
            return false;
        --rig->blockedShots;
        return true;
    };
    w.modelHeight = [](Item* item) {
        auto it = rig->modelHeights.find(item);
        return it == rig->modelHeights.end() ? 0.0f : it->second;
    };
    w.itemHeading = [](Item*) { return 0.0f; };
    w.controllerHeading = [](Item*, float& radians) {
        radians = 0.0f;
        return true;
    };
    w.startTurnToAngle = [](int npc, float heading) { rig->turns.emplace_back(npc, heading); };
    w.showSpeechText = [](Item* item, const char* text, int textValue, int mode) {
        return speechGump(item, text, mode, false, textValue);
    };
    // The spoken text is the third argument. A voiced line has no text value, so its note keeps
    // -1.
    w.showVoicedText = [](Item* item, const char*, const char* text, int, int, bool, bool, int mode) {
        return speechGump(item, text, mode, true);
    };
    w.showChoiceBox = showRigChoiceBox;
    w.showTextEntry = [](Item*, const char* prompt, char* buffer, int limit, int, int) -> Process* {
        rig->prompts.emplace_back(prompt ? prompt : "");
        std::string answer;
        // Without a queued answer the player is taken to enter an empty text.
        if (!rig->typedAnswers.empty()) {
            answer = rig->typedAnswers.front();
            rig->typedAnswers.pop_front();
        }
        return new AnsweringGump([buffer, limit, answer] {
            // strncpy leaves no terminator when the answer fills the limit, so one is added. The
            // buffer therefore needs limit + 1 bytes; a limit of 4 turns "hello" into "hell".
            std::strncpy(buffer, answer.c_str(), static_cast<std::size_t>(limit));
            buffer[limit] = 0;
        });
    };
    w.hasSpeechSample = [](int) { return rig->speechSamples; };
    w.playSpeech = [](Item* item, int sample, int) {
        if (rig->speechSamples)
            rig->speaking[item] = sample;
    };
    w.speechPlaying = [](Item* item) { return rig->speaking.count(item) != 0; };
    w.stopSpeech = [](Item* item) { rig->speaking.erase(item); };
    w.stopAvatar = [] { ++rig->avatarStops; };
    w.setCameraMode = [](int mode) { rig->cameraMode = mode; };
    w.lookAtItem = [](Item* looker, Item* target) { rig->looks[looker] = target; };
    w.endLookAt = [](Item* looker) { rig->looks.erase(looker); };
    w.enableAudio = [] { return rig->enableAudio; };
    w.enableText = [] { return rig->enableText; };
    w.enableConvoReplies = [] { return rig->enableConvoReplies; };
    w.hasAnimationController = [](Item*) { return true; };
    w.currentAnimation = [](Item*) { return -1; };
    w.movementIdle = [](Item*) { return true; };
    // Starts are accepted and noted but nothing is played: currentAnimation goes on answering -1
    // and the body stays idle.
    w.startAnimation = [](Item* item, int animation, float, Process*, int) {
        rig->animations.emplace_back(item->type(), animation);
        return true;
    };
    w.clearAnimationCallback = [](Item* item, int animation) {
        rig->clearedCallbacks.emplace_back(item->type(), animation);
    };
}

// Explores a talk breadth first by its picks. Each run replays a queued prefix of positions, lets
// pickFor rotate from there on, and then queues the options it did not take. If a first run picks
// 0, 0 from offers of two and three options, {1}, {0, 1} and {0, 2} are queued, given a maxDepth
// of at least 2.
PathWalk walkPaths(TalkRig& rig, UsecodeHandler handler, int npc, int entry, const std::map<int, int>& flags,
                   int maxRuns, int maxDepth, const std::function<void()>& beforeRun,
                   const std::function<void()>& afterRun)
{
    PathWalk walk;
    std::deque<std::vector<int>> todo{{}};
    std::set<std::vector<int>> seen{{}};
    while (!todo.empty()) {
        // Checked only while prefixes are left, so truncated means that known branches were not
        // tried.
        if (walk.runs >= maxRuns) {
            walk.truncated = true;
            break;
        }
        const std::vector<int> prefix = todo.front();
        todo.pop_front();
        rig.reset();
        for (const auto& [flag, value] : flags)
            GlobalFlags::set(flag, value);
        rig.pickPositions.assign(prefix.begin(), prefix.end());
        // Called after the reset, flags and picks but before the talk starts, so it can override
        // them; afterRun sees the notes before the next reset clears them.
        if (beforeRun)
            beforeRun();
        rig.start(handler, npc, entry);
        const bool ended = rig.runUntilEnded();
        ++walk.runs;
        if (afterRun)
            afterRun();
        if (!ended)
            walk.unended.push_back(rig.picks);
        // The path just taken covers all its own beginnings, including picks made by rotation, so
        // they are marked and not run again.
        for (std::size_t depth = 1; depth <= rig.picks.size(); ++depth)
            seen.insert(std::vector<int>(rig.picks.begin(), rig.picks.begin() + static_cast<long>(depth)));
        const std::size_t branchEnd = std::min(rig.offers.size(), static_cast<std::size_t>(maxDepth));
        // Offers before the prefix's end were branched by the run that queued it, so counting
        // starts after them. Picks and offers are noted in pairs, which keeps the iterator ranges
        // below valid.
        for (std::size_t depth = prefix.size(); depth < branchEnd; ++depth) {
            ++walk.choicePoints;
            for (std::size_t option = 0; option < rig.offers[depth].texts.size(); ++option) {
                std::vector<int> branch(rig.picks.begin(), rig.picks.begin() + static_cast<long>(depth));
                branch.push_back(static_cast<int>(option));
                if (seen.insert(branch).second)
                    todo.push_back(std::move(branch));
            }
        }
    }
    return walk;
}

bool TalkRig::talkFrom(UsecodeHandler handler, int npc, int entry, const std::vector<int>& flags,
                       const std::vector<int>& picks)
{
    reset();
    for (int flag : flags)
        GlobalFlags::set(flag, 1);
    // These picks are states and not positions, so the test does not depend on the order of the
    // options. A state missing from its offer answers -1.
    pickStates.assign(picks.begin(), picks.end());
    start(handler, npc, entry);
    return runUntilEnded();
}

std::vector<std::vector<int>> TalkRig::offeredStates() const
{
    std::vector<std::vector<int>> states;
    for (const Offer& offer : offers)
        states.push_back(offer.states);
    return states;
}

// Looks for the NPC's row with event 3 in one table; null means the table has none.
UsecodeHandler talkTableHandler(int table, int npc)
{
    for (const UsecodeHandlerRow& row : talkTable(table)) {
        if (row.type == npc && row.event == 3)
            return row.handler;
    }
    return nullptr;
}

RigAreas::RigAreas() = default;
// Defined here, where AreaTable's full type is included, because destroying the table member needs
// it.
RigAreas::~RigAreas() = default;

void RigAreas::cover(const std::vector<int>& numbers)
{
    // The old table is let go before its archive file is written anew.
    table.reset();
    std::vector<Area> list;
    for (int n : numbers) {
        Area area;
        area.number = n;
        area.mapNumber = TalkRig::Map;
        // Each listed area gets the same ground, 900 to 1100 both ways at height 0, so several
        // numbers overlap there.
        area.addBox({{900, 900, 0}, {1100, 1100, 0}});
        list.push_back(area);
    }
    // If the archive cannot be written, table stays empty.
    if (AreaTable::createAreaArchive(folder.file("areas.flx"), list))
        table = std::make_unique<AreaTable>(folder.file("areas.flx"));
}

UsecodeHandler talkHandlerOf(int npc)
{
    // Tables are numbered from 1, and the first one with a matching row wins.
    for (int n = 1; n <= talkTableCount; ++n) {
        for (const UsecodeHandlerRow& row : talkTable(n)) {
            if (row.type == npc && row.event == 3)
                return row.handler;
        }
    }
    return nullptr;
}

/*
 * Carries out what dialogue scripts ask of the world, partly by changing records and items
 * directly and partly through optional hooks. Except for scriptedCamera, a missing hook from
 * talkHooks() is reported, and the operation then goes on without it or answers false, 0 or null.
 * Item operations share itemOf(), which turns an unusable record into null, and the depth-first
 * findInside(), which accepts that null, so a failed lookup changes nothing. Fights pass through
 * requestFight(), which starts them at once and also keeps them in members.
 */
#include "talk/ScriptServices.h"

#include "core/CrashBox.h"
#include "core/Vector3.h"
#include "effects/WeatherSystem.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "talk/ConversationLine.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkHooks.h"
#include "talk/TalkWorld.h"
#include "world/AreaTable.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemProperty.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The two clock constants belong together: 540000 / 9000 = 60, the same 60 that the minute
// calculations take the remainder by.
constexpr int ClockUnitsPerHour = 540000;
constexpr int ClockUnitsPerMinute = 9000;
constexpr int ReadyProperty = 83;
constexpr int NearbyRange = 12800;
// Tagged items looked at by findNearbyItemOfType.
constexpr std::size_t NearbySearchLimit = 1023;
constexpr int NoModelLift = 32;
constexpr std::array<int, 6> ReadyTypes = {4938, 4956, 5450, 5465, 5496, 5508};

// The values index the record's skills array, so their order is tied to how the levels are stored.
enum Skill { Fist, OneHanded, TwoHanded, Staff, Ranged };

// A null record, a record without an item and an item that is no longer live all come back as
// null, so callers need one check.
Item* itemOf(const NPCRecord* npc)
{
    Item* item = npc ? npc->getItem() : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

// Depths 0 to 15 are walked, so an item nested more than 16 levels below the NPC's item is not
// found and the recursion stays bounded.
constexpr int MaxSearchDepth = 16;

// Depth first through the contents (Item's own content walk, which finds an NPC's possessions
// wherever they are kept): the first item that matches, or null.
template <class Match>
Item* findInside(const Item* container, const Match& match, int depth = 0)
{
    if (!container || depth >= MaxSearchDepth)
        return nullptr;
    for (Item* content = container->getFirstContent(); content; content = content->getNextSibling()) {
        // An item is tested before its own contents, so a matching container wins over a match
        // inside it.
        if (match(content))
            return content;
        if (Item* found = findInside(content, match, depth + 1))
            return found;
    }
    return nullptr;
}

// The first item of exactly the type among the NPC's items, or null.
Item* firstOfType(NPCRecord* npc, int type)
{
    return findInside(itemOf(npc), [type](const Item* item) { return item->type() == type; });
}

Item* findTagged(NPCRecord* npc, int type, int tag)
{
    if (tag == 0)
        return firstOfType(npc, type);
    return findInside(itemOf(npc), [type, tag](const Item* item) {
        // An item whose type has no type record cannot match by base type and is passed over,
        // though its contents are still searched.
        const Type* record = Type::get(item->type());
        return record && record->baseType == type && item->tag() == tag;
    });
}

// What a talk did to an item, for the log: the type, the change in count, the tag and the NPC.
void logItemChange(const NPCRecord* npc, const Item* item, int type, int amount)
{
    logMessage("talk: item %d %d tag %d NPC %d", type, amount, item ? int(item->tag()) : 0,
               npc ? npc->getIndex() : -1);
}

// How many a single item or a stack counts: its quantity when that is above 1, else 1.
int countOf(const Item* item)
{
    return std::max(item->getProperty(ItemProperty::quantity), 1);
}

// Only the upper end is capped: a stored 5 reads 3, while lower values pass through unchanged.
int levelOf(std::int32_t stored)
{
    return std::min(stored, ScriptServices::MaxLevel);
}

// Works on the avatar's record, number 0: a level of 2 becomes 3, and a level of 3 stays.
void raiseSkill(Skill skill)
{
    std::int32_t& level = npcTable[0].skills[skill];
    if (level < ScriptServices::MaxLevel)
        ++level;
}

// The talk world's fast-area test where it is given (the one the framework holds characters by),
// else the current store's.
bool inFastArea(Item* item)
{
    if (const TalkWorld& world = TalkWorld::get(); world.inFastArea)
        return world.fast(item);
    return item && currentItemStore && currentItemStore->getFastAreaEntry(item);
}

// The item's world position raised by half its model's height, or by 32 units without a model in
// the fast area.
WorldPoint testPoint(Item* item)
{
    WorldPoint point = item->getWorldPosition();
    const FastAreaEntry* entry = currentItemStore ? currentItemStore->getFastAreaEntry(item) : nullptr;
    const Element* element = entry ? entry->element : nullptr;
    // Model bounds of 10 and 75 give (75 - 10) * 0.5 = 32.5, cut to a lift of 32.
    const int lift = element ? static_cast<int>((element->maximum.z - element->minimum.z) * 0.5f) : NoModelLift;
    point.z = static_cast<std::int16_t>(point.z + lift);
    return point;
}

// A missing area table gives the same false as an item that is not live or is off the current map.
bool itemInArea(Item* item, int area)
{
    if (!Item::isLive(item) || !ItemHandle(item).isOnCurrentMap() || !areaTable)
        return false;
    return areaTable->testArea(testPoint(item), area);
}

// Without the hook the clock reads 0, so scripts see time 0 and minute 0.
std::uint32_t clockUnits()
{
    if (const auto hook = talkHooks().clockTimeOfDay)
        return hook();
    reportMissingTalkHook("clockTimeOfDay");
    return 0;
}

} // namespace

bool ScriptServices::getFlag(int n)
{
    return GlobalFlags::get(n) != 0;
}

void ScriptServices::setFlag(int n)
{
    GlobalFlags::set(n, 1);
}

void ScriptServices::clearFlag(int n)
{
    GlobalFlags::set(n, 0);
}

bool ScriptServices::hasItem(NPCRecord* npc, int type, int tag)
{
    return findTagged(npc, type, tag) != nullptr;
}

Item* ScriptServices::giveItem(NPCRecord* npc, int type, int tag, int pickupSound, int quantity)
{
    // Tested before anything is made, so a record without a live item does not get a new one.
    if (!itemOf(npc))
        return nullptr;
    Item* made = npc->giveNewItem(type);
    if (!Item::isLive(made))
        return nullptr;
    made->setTag(static_cast<std::uint16_t>(tag));
    // Quantities of 0 and 1 leave the new item's own quantity property as it was made; the log
    // counts both as 1.
    if (quantity > 1)
        ItemHandle(made).setProperty(ItemProperty::quantity, quantity);
    logItemChange(npc, made, type, std::max(quantity, 1));
    // Only the low byte of pickupSound counts: 1 asks for the sound, 256 (0x100) does not.
    if (npc->getIndex() == 0 && made->getContainer() && (pickupSound & 0xFF)) {
        if (const auto hook = talkHooks().playPickupSound)
            hook(made);
        else
            reportMissingTalkHook("playPickupSound");
    }
    if (std::find(ReadyTypes.begin(), ReadyTypes.end(), type) != ReadyTypes.end())
        made->setProperty(ReadyProperty, 2);
    return made;
}

void ScriptServices::takeItem(NPCRecord* npc, int type, int tag)
{
    if (Item* found = findTagged(npc, type, tag)) {
        // The log line reads the item's type, count and tag, so it has to come before destroy().
        logItemChange(npc, found, found->type(), -countOf(found));
        ItemHandle(found).destroy();
    }
}

int ScriptServices::countItem(NPCRecord* npc, int type)
{
    Item* found = firstOfType(npc, type);
    // Reads one item, not a total: piles of 5 and 7 give the quantity of whichever is found first,
    // not 12. The property is returned as it is, without the minimum of 1 that countOf() applies.
    return found ? found->getProperty(ItemProperty::quantity) : 0;
}

void ScriptServices::giveItemQuantity(NPCRecord* npc, int type, int amount)
{
    // The avatar's gold is handled here and returns, so it does not depend on the first-item
    // search below and works without an existing pile. An amount of 0 or less is passed on without
    // a log line.
    if (npc && npc->getIndex() == 0 && type == GoldType) {
        if (amount > 0)
            logItemChange(npc, nullptr, type, amount);
        payGoldToAvatar(itemOf(npc), amount, [](ItemHandle& pile) {
            if (const auto hook = talkHooks().dropNearAvatar)
                hook(pile);
            else
                reportMissingTalkHook("dropNearAvatar");
        });
        return;
    }
    if (Item* found = firstOfType(npc, type)) {
        logItemChange(npc, found, type, amount);
        ItemHandle(found).addQuantity(amount);
    }
}

void ScriptServices::giveQuantity(NPCRecord* npc, int type, int amount, int pickupSound)
{
    // This is the same exact-type search giveItemQuantity() makes, so an item found here is the
    // one that receives the amount. pickupSound matters only when a new item is made.
    if (firstOfType(npc, type))
        giveItemQuantity(npc, type, amount);
    else
        giveItem(npc, type, 0, pickupSound, amount);
}

void ScriptServices::removeItemQuantity(NPCRecord* npc, int type, int amount)
{
    if (Item* found = firstOfType(npc, type)) {
        // The log shows what the stack could give: taking 10 from a stack of 4 logs -4, although
        // addQuantity() still receives -10.
        logItemChange(npc, found, type, -std::min(amount, countOf(found)));
        ItemHandle(found).addQuantity(-amount);
    }
}

int ScriptServices::getStrengthLevel(NPCRecord* npc)
{
    return npc ? levelOf(npc->strength) : 0;
}

int ScriptServices::getDexterityLevel(NPCRecord* npc)
{
    return npc ? levelOf(npc->dexterity) : 0;
}

int ScriptServices::getIntelligenceLevel(NPCRecord* npc)
{
    return npc ? levelOf(npc->intelligence) : 0;
}

int ScriptServices::getFistLevel()
{
    return npcTable[0].skills[Fist];
}

int ScriptServices::getOneHandedLevel()
{
    return npcTable[0].skills[OneHanded];
}

int ScriptServices::getTwoHandedLevel()
{
    return npcTable[0].skills[TwoHanded];
}

int ScriptServices::getStaffLevel()
{
    return npcTable[0].skills[Staff];
}

int ScriptServices::getRangedLevel()
{
    return npcTable[0].skills[Ranged];
}

void ScriptServices::raiseFistLevel()
{
    raiseSkill(Fist);
}

void ScriptServices::raiseOneHandedLevel()
{
    raiseSkill(OneHanded);
}

void ScriptServices::raiseTwoHandedLevel()
{
    raiseSkill(TwoHanded);
}

void ScriptServices::raiseStaffLevel()
{
    raiseSkill(Staff);
}

void ScriptServices::raiseRangedLevel()
{
    raiseSkill(Ranged);
}

void ScriptServices::healNpc(NPCRecord* npc, int amount)
{
    if (npc)
        npc->heal(amount);
}

void ScriptServices::adjustMaxMana(NPCRecord* npc, int amount)
{
    if (!npc)
        return;
    // reduceMaxMana() is given the size of the loss as a positive number, so an amount of -3
    // passes 3.
    if (amount >= 0)
        npc->addMaxMana(amount);
    else
        npc->reduceMaxMana(-amount);
}

void ScriptServices::addMana(NPCRecord* npc, int amount)
{
    // The sum is formed as int and clamped before it is narrowed to 16 bits, so a loss cannot wrap
    // round. With mana 5 of 20, an amount of -8 gives 0 and +30 gives 20.
    if (npc)
        npc->mana = static_cast<std::uint16_t>(std::clamp(int(npc->mana) + amount, 0, int(npc->maxMana)));
}

bool ScriptServices::isAvatarWounded()
{
    return npcTable[0].hitPoints != npcTable[0].maxHitPoints;
}

bool ScriptServices::hasJournal()
{
    if (const auto hook = talkHooks().barElementAvailable)
        return hook(JournalElement);
    reportMissingTalkHook("barElementAvailable");
    return false;
}

bool ScriptServices::isSpeakerInArea(int area) const
{
    return itemInArea(scriptSpeaker(), area);
}

bool ScriptServices::isNpcInArea(NPCRecord* npc, int area)
{
    // The record's map number is compared first; itemInArea() then checks the item's own map as
    // well.
    if (!npc || npc->mapNumber != TalkWorld::get().map())
        return false;
    return itemInArea(itemOf(npc), area);
}

int ScriptServices::getWeatherAtSpeaker() const
{
    Item* speaker = scriptSpeaker();
    // Without a live speaker the answer is 0, which scripts cannot tell from clear weather.
    if (!Item::isLive(speaker))
        return 0;
    return weatherSystem.getStateAt(Vector3::fromPosition(speaker->getWorldPosition()));
}

int ScriptServices::getTimeOfDay()
{
    const std::uint32_t units = clockUnits();
    // Dividing before multiplying by 100 drops the minutes from the hour part. For 7335000 units,
    // 7335000 / 540000 = 13 and 7335000 / 9000 = 815, with 815 % 60 = 35, which gives 1335. Hours
    // are not wrapped here, so the result stays below 2400 only while the clock stays within one
    // day.
    return static_cast<int>(units / ClockUnitsPerHour * 100 + units / ClockUnitsPerMinute % 60);
}

int ScriptServices::getDay()
{
    if (const auto hook = talkHooks().clockDay)
        return hook();
    reportMissingTalkHook("clockDay");
    return 0;
}

int ScriptServices::getMinute()
{
    return static_cast<int>(clockUnits() / ClockUnitsPerMinute % 60);
}

Item* ScriptServices::scriptTriggerItem(NPCRecord* npc) const
{
    return itemOf(npc);
}

void ScriptServices::runTriggerEffect(int effect)
{
    if (const auto hook = talkHooks().runTriggerEffect)
        hook(effect, scriptSpeaker());
    else
        reportMissingTalkHook("runTriggerEffect");
}

void ScriptServices::triggerItem(NPCRecord* npc, int which)
{
    // Asked through the virtual method rather than itemOf(), so a derived class can let another
    // item stand for the NPC.
    Item* item = scriptTriggerItem(npc);
    if (!item || which < 0 || which > 3)
        return;
    const TalkHooks& hooks = talkHooks();
    if (!hooks.triggerItem) {
        reportMissingTalkHook("triggerItem");
        return;
    }
    // The camera is compared before and after the trigger, so only one that this trigger started
    // can hold the talk; a camera already running changes nothing. Without the scriptedCamera hook
    // both values are null, and the trigger still runs.
    const void* before = hooks.scriptedCamera ? hooks.scriptedCamera() : nullptr;
    hooks.triggerItem(item, which);
    const void* after = hooks.scriptedCamera ? hooks.scriptedCamera() : nullptr;
    if (after && after != before && scriptStaged()) {
        triggerCamera = 1;
        cameraMoved = 1;
        if (TalkWorld& world = TalkWorld::get(); world.setPointerMode)
            world.setPointerMode(0);
    }
}

void ScriptServices::setEnemy(NPCRecord* attacker, NPCRecord* target)
{
    Item* a = itemOf(attacker);
    Item* b = itemOf(target);
    if (inFastArea(a) && inFastArea(b))
        requestFight(a, b);
}

void ScriptServices::setSpeakerEnemy(NPCRecord* target)
{
    Item* a = scriptSpeaker();
    Item* b = itemOf(target);
    // The speaker comes straight from the derived class, so its liveness is tested here; itemOf()
    // has already done that for the target.
    if (Item::isLive(a) && b)
        requestFight(a, b);
}

void ScriptServices::makeNpcCombatReady(NPCRecord* npc)
{
    if (!npc || !(npc->stateFlags & NPCStateFlag::Passive))
        return;
    // The mark is cleared even when the NPC has no live item; only entering combat needs one. A
    // repeated call stops at the test above while the mark stays clear.
    npc->stateFlags &= ~NPCStateFlag::Passive;
    Item* item = itemOf(npc);
    if (item && TalkWorld::get().enterCombat)
        TalkWorld::get().enterCombat(item);
}

void ScriptServices::requestFight(Item* attacker, Item* target)
{
    // The members hold the newest request, so a different pair is moved to the list before it is
    // overwritten. Asking for A against B twice adds nothing to the list; A against B and then A
    // against C puts the first pair there and leaves the second in the members.
    if (fightPending && (fightAttacker.get() != attacker || fightTarget.get() != target))
        earlierFights.emplace_back(fightAttacker, fightTarget);
    fightPending = 1;
    fightAttacker = attacker;
    fightTarget = target;
    // The world's hook takes the place of the combat system when it is given, so a fight is not
    // started through both.
    if (const TalkWorld& world = TalkWorld::get(); world.setEnemy)
        world.setEnemy(attacker, target);
    else if (combatSystem)
        combatSystem->setEnemy(attacker, target);
}

void ScriptServices::startSpiritReturn(int npc, int tag)
{
    if (!currentItemStore)
        return;
    ItemSearch search;
    Item* marker = findItemWithTag(search, currentItemStore->getMapNumber(), tag, SpiritMarkerType);
    // The hook is reached only with a live item of exactly the marker type.
    if (!Item::isLive(marker) || marker->type() != SpiritMarkerType)
        return;
    if (const auto hook = talkHooks().startSpiritReturn)
        hook(marker, scriptOtherItem(), npc);
    else
        reportMissingTalkHook("startSpiritReturn");
}

Item* ScriptServices::findNearbyItemOfType(int type, int tag)
{
    Item* avatar = itemOf(&npcTable[0]);
    if (!avatar)
        return nullptr;
    // The search goes by tag and range, and the type is filtered afterwards, so other types with
    // the same tag use up the 1023 places too.
    std::vector<Item*> found(NearbySearchLimit);
    const int count =
        collectItemsWithTag(found.data(), static_cast<int>(found.size()), avatar->getWorldPosition(), NearbyRange, tag);
    for (int i = 0; i < count; ++i)
        if (Item::isLive(found[std::size_t(i)]) && found[std::size_t(i)]->type() == type)
            return found[std::size_t(i)];
    return nullptr;
}

void ScriptServices::addJournalEntry(std::unique_ptr<ConversationLine> line, bool dated)
{
    if (!line)
        return;
    // The hook gets a reference to a line that is freed after this call, so it has to copy
    // whatever it wants to keep.
    if (const auto hook = talkHooks().appendDiaryLine)
        hook(*line, dated);
    else
        reportMissingTalkHook("appendDiaryLine");
}

void ScriptServices::addJournalEntryOnce(int guard, std::unique_ptr<ConversationLine> line, bool dated)
{
    if (getFlag(guard))
        return;
    // The guard is set before the entry is written, and stays set even when the line is null or
    // the diary hook is missing, so a later call does not try again.
    GlobalFlags::set(guard, 1);
    addJournalEntry(std::move(line), dated);
}

bool ScriptServices::hasGoodsForMerchant(int list)
{
    // Without the hook a script gets the same answer as for a list with no goods.
    if (const auto hook = talkHooks().hasGoodsForMerchant)
        return hook(list);
    reportMissingTalkHook("hasGoodsForMerchant");
    return false;
}

JournalBook* ScriptServices::openMerchantBuyPage(int list)
{
    if (const auto hook = talkHooks().openMerchantBuyPage)
        return hook(list);
    reportMissingTalkHook("openMerchantBuyPage");
    return nullptr;
}

JournalBook* ScriptServices::openMerchantSellPage(int list)
{
    if (const auto hook = talkHooks().openMerchantSellPage)
        return hook(list);
    reportMissingTalkHook("openMerchantSellPage");
    return nullptr;
}

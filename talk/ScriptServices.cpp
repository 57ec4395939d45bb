#include "talk/ScriptServices.h"

#include "core/Vector3.h"
#include "effects/WeatherSystem.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "talk/ConversationLine.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkHooks.h"
#include "world/AreaTable.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/FastAreaEntry.h"

#include <algorithm>
#include <array>

namespace {

constexpr int ClockUnitsPerHour = 540000;
constexpr int ClockUnitsPerMinute = 9000;
constexpr int NoModelLift = 32;
constexpr int ReadyProperty = 83;
constexpr std::array<int, 6> ReadyTypes = {4938, 4956, 5450, 5465, 5496, 5508};

Item* itemOf(const NPCRecord* npc)
{
    Item* item = npc ? npc->getItem() : nullptr;
    return Item::isLive(item) ? item : nullptr;
}

int levelOf(std::int32_t stored)
{
    return std::min(stored, ScriptServices::MaxLevel);
}

WorldPoint testPoint(Item* item)
{
    WorldPoint point = item->getWorldPosition();
    const FastAreaEntry* entry = currentItemStore ? currentItemStore->getFastAreaEntry(item) : nullptr;
    const Element* element = entry ? entry->element : nullptr;
    const int lift = element ? static_cast<int>((element->maximum.z - element->minimum.z) * 0.5f) : NoModelLift;
    point.z = static_cast<std::int16_t>(point.z + lift);
    return point;
}

bool itemInArea(Item* item, int area)
{
    if (!Item::isLive(item) || !ItemHandle(item).isOnCurrentMap() || !areaTable)
        return false;
    return areaTable->testArea(testPoint(item), area);
}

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

Item* ScriptServices::giveItem(NPCRecord* npc, int type, int tag, int pickupSound)
{
    if (!itemOf(npc))
        return nullptr;
    Item* made = npc->giveNewItem(type);
    if (!Item::isLive(made))
        return nullptr;
    made->setTag(static_cast<std::uint16_t>(tag));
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

bool ScriptServices::isNpcInArea(NPCRecord* npc, int area)
{
    if (!npc || !currentItemStore || npc->mapNumber != currentItemStore->getMapNumber())
        return false;
    return itemInArea(itemOf(npc), area);
}

int ScriptServices::getWeatherAtSpeaker() const
{
    Item* speaker = scriptSpeaker();
    if (!Item::isLive(speaker))
        return 0;
    return weatherSystem.getStateAt(Vector3::fromPosition(speaker->getWorldPosition()));
}

int ScriptServices::getTimeOfDay()
{
    const std::uint32_t units = clockUnits();
    return static_cast<int>(units / ClockUnitsPerHour * 100 + units / ClockUnitsPerMinute % 60);
}

void ScriptServices::triggerItem(NPCRecord* npc, int which)
{
    Item* item = itemOf(npc);
    if (!item || which < 0 || which > 3)
        return;
    const TalkHooks& hooks = talkHooks();
    if (!hooks.triggerItem) {
        reportMissingTalkHook("triggerItem");
        return;
    }
    const void* before = hooks.scriptedCamera ? hooks.scriptedCamera() : nullptr;
    hooks.triggerItem(item, which);
    const void* after = hooks.scriptedCamera ? hooks.scriptedCamera() : nullptr;
    if (after && after != before && scriptStaged()) {
        triggerCamera = 1;
        cameraMoved = 1;
        if (hooks.setPointerMode)
            hooks.setPointerMode(0);
        else
            reportMissingTalkHook("setPointerMode");
    }
}

void ScriptServices::setSpeakerEnemy(NPCRecord* target)
{
    Item* a = scriptSpeaker();
    Item* b = itemOf(target);
    if (Item::isLive(a) && b)
        requestFight(a, b);
}

void ScriptServices::requestFight(Item* attacker, Item* target)
{
    fightPending = 1;
    fightAttacker = attacker;
    fightTarget = target;
    if (combatSystem)
        combatSystem->setEnemy(attacker, target);
}

void ScriptServices::addJournalEntry(std::unique_ptr<ConversationLine> line, bool dated)
{
    if (!line)
        return;
    if (const auto hook = talkHooks().appendDiaryLine)
        hook(*line, dated);
    else
        reportMissingTalkHook("appendDiaryLine");
}

void ScriptServices::addJournalEntryOnce(int guard, std::unique_ptr<ConversationLine> line, bool dated)
{
    if (getFlag(guard))
        return;
    GlobalFlags::set(guard, 1);
    addJournalEntry(std::move(line), dated);
}

#include "shell/ScriptTargets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "Gumps/Gump.h"
#include "audio/movie/MoviePlayer.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/window/Framework.h"
#include "effects/WorldEffects.h"
#include "magic/MagicManager.h"
#include "magic/Spell.h"
#include "motion/collision/TraceMovement.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/physics/GlobalPhysics.h"
#include "npc/AvatarControl.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "platform/win/MessageQueue.h"
#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "talk/GlobalFlags.h"
#include "ui/ContainerGump.h"
#include "ui/ConversationTextGump.h"
#include "ui/InterfaceBar.h"
#include "ui/ItemGump.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemDrag.h"
#include "world/ItemHandle.h"
#include "world/ItemProperty.h"
#include "world/ItemSearch.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/fastarea/FastArea.h"

namespace {

// A script action the game could not carry out: said on standard error and in the log.
void report(const ScriptedInput::Action& action, const char* what)
{
    std::fprintf(stderr, "Q7_SCRIPT line %d: %s\n", action.line, what);
    logMessage("Q7_SCRIPT line %d: %s", action.line, what);
}

// The window of the game being played. Not mainWindow: that stays the first window the process
// ever made, which a game started again in the same process no longer has.
win::HWND gameWindow()
{
    return gameApp ? gameApp->getWindow() : nullptr;
}

// True when no cell load of the fast area is in flight.
bool worldLoaded()
{
    return !fastArea || (fastArea->requestCount() == 0 && !fastArea->isBusy());
}

// The height a pick at x, y finds: the collision ground where the fast area holds it (the terrain's
// own height rounded there can lie below it), else the map's terrain height.
int groundUnder(int x, int y)
{
    const int terrain = gameApp->currentMap ? gameApp->currentMap->getHeight(x, y) : 0;
    if (!globalPhysics)
        return terrain;
    const Vector3 above(static_cast<float>(x), static_cast<float>(y), static_cast<float>(terrain + 256));
    const Vector3 below = above.plusZ(-512.0f);
    const Vector3 reached = traceMovement(globalPhysics->collisionWorld(), above, below, 1.0f, 0);
    return reached.z > below.z ? static_cast<int>(std::ceil(reached.z)) : terrain;
}

// The item's type is the type, or the item is a runtime copy of that generic NPC (its copy type
// is based on the NPC's number).
bool isOfType(const Item* item, int type)
{
    if (item->type() == type)
        return true;
    const Type* own = Type::get(item->type());
    return item->type() >= NPCDataManager::firstCopySlot && item->type() < NPCRecord::tableSize && own &&
           own->baseType == type;
}

// The first item of the type inside container, depth first through the containers it holds.
Item* carriedOfType(const Item* container, int type, int depth = 0)
{
    constexpr int MaxDepth = 8;
    for (Item* content = container->getFirstContent(); content; content = content->getNextSibling()) {
        if (!Item::isLive(content))
            continue;
        if (content->type() == type)
            return content;
        if (depth < MaxDepth && content->isContainer())
            if (Item* inside = carriedOfType(content, type, depth + 1))
                return inside;
    }
    return nullptr;
}

} // namespace

bool ScriptTargets::playerInWorld()
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    return Item::isLive(avatar) && QOMovementCon::controllerOf(ItemHandle(avatar)) && gameViewGump();
}

bool ScriptTargets::give(int type, int count, int tag)
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    if (!Type::get(type) || !Item::isLive(avatar))
        return false;
    ItemHandle item = createItemOfType(type, avatar->getWorldPosition(), 0);
    if (!item.get())
        return false;
    if (count != 1)
        item.setProperty(ItemProperty::quantity, count);
    item.get()->setTag(static_cast<std::uint16_t>(tag));
    // A player character without its backpack gets it, as picking one up gives it.
    GameViewWorld& world = gameViewWorld();
    if (!world.barElementAvailable(InterfaceBar::Backpack))
        world.setBarElementAvailable(InterfaceBar::Backpack);
    if (world.takeIntoBackpack(item.get()))
        return true;
    item.destroy();
    return false;
}

bool ScriptTargets::drop(int type, int x, int y)
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    ItemDrag* drag = ItemGump::worldDrag ? ItemGump::worldDrag() : nullptr;
    Item* carried = Item::isLive(avatar) && drag ? carriedOfType(avatar, type) : nullptr;
    if (!carried)
        return false;
    Item* out = ContainerGump::liftOut(carried, avatar->getWorldPosition());
    if (!out)
        return false;
    // In the world it is solid, as a pile moved out of a bag is (an item made for the pack is not).
    out->setFlagWord(out->flags() | Item::flagSolid);
    drag->dropAt(out, WorldPoint(x, y, static_cast<std::int16_t>(groundUnder(x, y))));
    gameViewWorld().refreshContainerGumps();
    return true;
}

Item* ScriptTargets::nearestShown(int type)
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    if (!Item::isLive(avatar) || !currentItemStore)
        return nullptr;
    std::vector<Item*> shown(8192);
    const int count = collectShownItemsWithFlags(shown.data(), static_cast<int>(shown.size()),
                                                 currentItemStore->getMapNumber(), Item::flagShown, 0);
    const Vector3 from = Vector3::fromPosition(avatar->getWorldPosition());
    Item* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < count; ++i) {
        Item* item = shown[static_cast<std::size_t>(i)];
        if (item == avatar || !Item::isLive(item) || !isOfType(item, type))
            continue;
        const float distance = (Vector3::fromPosition(item->getWorldPosition()) - from).length();
        if (distance < best) {
            best = distance;
            nearest = item;
        }
    }
    return nearest;
}

ScriptedInput::Targets ScriptTargets::game()
{
    // Passes in a row that found no cell load in flight: the second one's screenshot shows a
    // frame drawn with the world loaded. While a gump holds the input grab the loaders are not
    // served, so loads in flight cannot finish: the frozen frame is taken as it is drawn.
    auto quietPasses = std::make_shared<int>(0);
    // A view or screenshot due while a movie plays waits for it to end and, when the movie opened
    // a new game, for the player character to stand in the world the movie led to.
    auto afterMovie = std::make_shared<bool>(false);
    auto heldByMovie = [afterMovie] {
        if (moviePlayerExists()) {
            *afterMovie = true;
            return true;
        }
        if (*afterMovie && !playerInWorld())
            return true;
        *afterMovie = false;
        return false;
    };
    ScriptedInput::Targets targets;
    targets.moviePlaying = [] { return moviePlayerExists(); };
    targets.post = [](win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        if (const win::HWND window = gameWindow())
            win::postMessage(window, message, wParam, lParam);
    };
    targets.screenshot = [quietPasses, heldByMovie] {
        if (heldByMovie()) {
            *quietPasses = 0;
            return false;
        }
        *quietPasses = worldLoaded() || Gump::grabbingGump() ? *quietPasses + 1 : 0;
        if (*quietPasses < 2)
            return false;
        *quietPasses = 0;
        if (!gameApp || !gameApp->worldView || !gameApp->worldView->takeScreenshot())
            logMessage("Screenshot: none taken");
        return true;
    };
    targets.quit = [] {
        if (const win::HWND window = gameWindow())
            win::postMessage(window, win::WM_CLOSE, 0, 0);
    };
    targets.view = [heldByMovie](float x, float y, float yaw, float pitch) {
        if (heldByMovie())
            return false;
        if (!gameApp || !gameApp->worldView)
            return true;
        // A fixed view: the camera no longer follows the avatar.
        gameApp->cameraDetached = true;
        gameApp->worldView->setYaw(yaw);
        gameApp->worldView->setPitch(pitch);
        gameApp->worldView->setCameraTarget(x, y, -2000.0f);
        if (gameApp->camera) {
            gameApp->camera->yaw = yaw;
            gameApp->camera->pitch = pitch;
        }
        return true;
    };
    targets.flag = [](int flag, int value) { GlobalFlags::set(flag, value); };
    targets.where = [] {
        if (!playerInWorld())
            return false;
        const WorldPoint at = gameApp->getAvatar()->getWorldPosition();
        logMessage("where: NPC 0 on map %d at %d %d %d", gameApp->currentMap ? gameApp->currentMap->number : -1,
                   at.x, at.y, at.z);
        return true;
    };
    targets.give = [](const ScriptedInput::Action& action) {
        if (!playerInWorld())
            return false;
        if (!give(action.number, action.value, action.tag)) {
            char what[96];
            std::snprintf(what, sizeof what, "give %d %d: no such type, or the backpack does not take it",
                          action.number, action.value);
            report(action, what);
        }
        return true;
    };
    targets.drop = [](const ScriptedInput::Action& action) {
        if (!playerInWorld())
            return false;
        const GameMap* map = gameApp->currentMap;
        const float width = map ? static_cast<float>(map->terrain().width) * 128.0f : 0.0f;
        const float height = map ? static_cast<float>(map->terrain().height) * 128.0f : 0.0f;
        if (!(action.x >= 0.0f && action.x < width && action.y >= 0.0f && action.y < height)) {
            report(action, "drop: the point lies outside the current map");
            return true;
        }
        const int x = static_cast<int>(action.x), y = static_cast<int>(action.y);
        if (!drop(action.number, x, y)) {
            char what[96];
            std::snprintf(what, sizeof what, "drop %d: the player character carries no item of the type",
                          action.number);
            report(action, what);
        }
        return true;
    };
    // The use that finds no item of its type shown (its line, -1 none) and the paced time since
    // when it has been looking.
    auto unseen = std::make_shared<std::pair<int, std::uint32_t>>(-1, 0u);
    targets.use = [unseen](const ScriptedInput::Action& action) {
        // The game does not take a use while the one before plays its use animation: the use
        // waits for it, as a player's second click would.
        if (!playerInWorld() || (avatarControl && avatarControl->useUnderWay())) {
            unseen->first = -1;
            return false;
        }
        Item* item = nearestShown(action.number);
        if (!item) {
            if (unseen->first != action.line)
                *unseen = {action.line, ScriptedInput::pacedTime()};
            if (ScriptedInput::pacedTime() - unseen->second < MaxUseHoldMs)
                return false;
            char what[96];
            std::snprintf(what, sizeof what, "use %d: no item of the type was shown", action.number);
            report(action, what);
        } else {
            gameViewWorld().useItem(item);
        }
        unseen->first = -1;
        return true;
    };
    targets.effect = [](const ScriptedInput::Action& action) {
        if (!playerInWorld())
            return false;
        float words[12];
        std::fill(std::begin(words), std::end(words), -1.0f);
        // Effects that go somewhere (bolts, missiles) aim at a point 300 units along y from their
        // start and 800 above it, not at the map's origin; the others ignore the target point.
        const Vector3 aim(0.0f, 300.0f, 800.0f);
        if (action.atPoint) {
            const Vector3 at(action.x, action.y, action.z);
            createWorldEffectBetweenPoints(action.number, action.value, at, at + aim, words);
        } else {
            Item* avatar = gameApp->getAvatar();
            const Vector3 at = Vector3::fromPosition(avatar->getWorldPosition());
            createWorldEffectItemToPoint(action.number, action.value, avatar, at + aim, words);
        }
        return true;
    };
    targets.cast = [](const ScriptedInput::Action& action) {
        if (!playerInWorld() || !magicManager)
            return false;
        Item* avatar = gameApp->getAvatar();
        npcTable[0].learnSpell(action.number);
        npcTable[0].mana = npcTable[0].maxMana;
        Item* target = avatar;
        if (action.atPoint) {
            const int x = static_cast<int>(action.x), y = static_cast<int>(action.y);
            const int ground = groundUnder(x, y);
            ItemHandle marker = createItemOfType(Spell::MarkerType, WorldPoint(x, y, static_cast<std::int16_t>(ground)),
                                                 Item::flagTransient);
            target = marker.get();
        }
        magicManager->castSpell(avatar, action.number, target, static_cast<std::uint32_t>(action.value), -1, 0);
        return true;
    };
    targets.choose = [](const ScriptedInput::Action& action) {
        ConversationTextGump* box = ConversationTextGump::findOpen();
        if (!box)
            return false;
        if (action.number > box->choiceCount()) {
            char what[96];
            std::snprintf(what, sizeof what, "choose %d: the choice list shows %d options", action.number,
                          box->choiceCount());
            report(action, what);
            return true;
        }
        box->choose(action.number - 1);
        return true;
    };
    return targets;
}

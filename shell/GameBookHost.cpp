/*
 * Serves the in-game book, with its journal, scroll, merchant and spell pages, by linking it to
 * settings, sound, saved games, the avatar's record and the interface scene. Showing a book builds
 * a model, enters the view's still scene and lends the model's element to it; removeModel undoes
 * this and must run while the model still exists. A picture for the save page can be held in the
 * world view in between, and a flag remembers whether this host put it there. Many other methods
 * only pass a call on to a global manager, with a fallback value when it is missing.
 */
#include "shell/GameBookHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <strings.h>

#include "audio/SoundManager.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/Quaternion.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/MousePointer.h"
#include "scene/ScreenCapture.h"
#include "motion/animation/ElementAnimation.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/AvatarCombatant.h"
#include "npc/AvatarControl.h"
#include "npc/AvatarDeathProcess.h"
#include "npc/NPCRecord.h"
#include "platform/win/Profile.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameMerchant.h"
#include "shell/GamePalette.h"
#include "shell/Thumbnail.h"
#include "shell/GameSettings.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/KeymapManager.h"
#include "shell/SaveGameManager.h"
#include "shell/SaveMoment.h"
#include "shell/WorldClock.h"
#include "ui/ElementBookModel.h"
#include "ui/HudHost.h"
#include "ui/InterfaceBar.h"
#include "ui/ToolbeltGump.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeWorld.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "ui/JournalBook.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"
#include "world/GameMap.h"

namespace gamebookhost {

WorldView* view()
{
    return gameApp ? gameApp->worldView : nullptr;
}

ViewState* viewState()
{
    // Taken from the game view's world rather than from gameApp, so it is null without a game
    // view.
    GameViewGump* gump = gameViewGump();
    return gump ? &gump->world().viewState() : nullptr;
}

// The item type whose look a display mode shows, and where: a float triple in the interface
// scene's camera space (x right, y ahead, z up).
struct ModelPlace {
    int type;
    Vector3 position;
    bool tilted; // rotated 80 degrees about x: the book lies open facing the eye
};

ModelPlace placeOfMode(int mode)
{
    // Buying and selling share one look. A mode not named here gets the open book, the only tilted
    // model, and createModel gives only a tilted model an animation controller.
    switch (mode) {
    case JournalBook::ScrollMode: return {5292, Vector3(0.0f, 340.0f, 28.0f), false};
    case JournalBook::BuyMode:
    case JournalBook::SellMode: return {5293, Vector3(0.0f, 340.0f, 28.0f), false};
    case JournalBook::SmallPageMode: return {5777, Vector3(0.0f, 440.0f, 20.0f), false};
    default: return {3487, Vector3(0.0f, 440.0f, 12.0f), true};
    }
}

// Sets an integer setting and writes it to options.ini.
void store(IntSetting& setting, int value)
{
    setting.value = value;
    setting.write(gameSettings.iniPath);
}

// The integer setting of a key, or null.
IntSetting* findIntSetting(const char* section, const char* key)
{
    // Section and key are compared without regard to letter case. The test for the Integer kind is
    // what makes the cast to IntSetting valid; a setting of another kind is passed over and the
    // result is null.
    for (const SettingDescriptor& row : settingsTable)
        if (strcasecmp(row.section, section) == 0 && strcasecmp(row.key, key) == 0 && row.setting &&
            row.setting->kind == Setting::Integer)
            return static_cast<IntSetting*>(row.setting);
    return nullptr;
}

int percentOf(float value)
{
    // Adding one half before cutting off rounds to the nearest percent: 0.758 gives 76.3 and so
    // 76. A plain cut would lose a percent whenever a float falls just below its whole value.
    return int(std::trunc(value * 100.0f + 0.5f));
}

} // namespace gamebookhost

BookOptions GameBookHost::readOptions()
{
    // Without a sound manager the three volumes are passed on as 0.
    int master = 0, music = 0, speech = 0;
    if (soundManager) {
        soundManager->getMasterVolume(&master);
        soundManager->getMusicVolumeSetting(&music);
        soundManager->getSpeechVolumeSetting(&speech);
    }
    return BookOptions::read(gameSettings.iniPath, gamebookhost::view() ? gamebookhost::view()->middleClip() : 0.0f, master, music, speech);
}

void GameBookHost::storeOptions(const BookOptions& options)
{
    if (WorldView* worldView = gamebookhost::view()) {
        const float middle = options.middleDistance();
        // The middle distance is set first and the far distance is worked out from it. Both are
        // then read back from the view, so the options file gets the whole-number part of what the
        // view really uses, not of what was asked. Without a view neither distance is stored.
        worldView->setMiddleClipDistance(middle);
        worldView->setFarClipDistance(options.farDistance(middle));
        gamebookhost::store(gameSettings.middleClippingPlaneDistance, int(worldView->middleClip()));
        gamebookhost::store(gameSettings.farClippingPlaneDistance, int(worldView->farClip()));
    }
    // Bit 0 of the conversation mode is text and bit 1 is speech: mode 1 is text alone, 2 is audio
    // alone, 3 is both.
    gamebookhost::store(gameSettings.enableText, options.conversationMode & 1);
    gamebookhost::store(gameSettings.enableAudio, (options.conversationMode >> 1) & 1);
    gamebookhost::store(gameSettings.enableConvoReplies, options.avatarVoice != 0 ? 1 : 0);
    if (soundManager) {
        soundManager->setMasterVolume(gamebookhost::percentOf(options.masterVolume), true);
        soundManager->setMusicVolume(gamebookhost::percentOf(options.musicVolume), true);
        soundManager->setSpeechVolumeAll(gamebookhost::percentOf(options.speechVolume), true);
    }
    // A preset value whose key has an integer setting changes that setting in memory and in the
    // file. Other keys are written to the file alone, so the running game does not see them here.
    BookOptions::forEachPresetValue(options.preset, [](const char* section, const char* key, int value) {
        if (IntSetting* setting = gamebookhost::findIntSetting(section, key))
            gamebookhost::store(*setting, value);
        else
            win::writePrivateProfileString(section, key, std::to_string(value).c_str(), gameSettings.iniPath);
    });
    // Comes after the preset loop, because a preset may have just changed the settings that are
    // copied into the light manager here.
    if (lightManager) {
        // A setting of -1 gives a counter of 1, not 0.
        lightManager->skipFrames = std::max(gameSettings.lightingSkipFrames.value + 1, 1);
        // Counted like the line above: a setting of 0 gives 1 and a setting of 2 gives 3.
        lightManager->avatarSkipFrames = std::max(gameSettings.avatarSkipFrames.value + 1, 1);
        lightManager->lightQuality = gameSettings.lightQuality.value;
        lightManager->waterShading = gameSettings.waterShading.value;
        lightManager->moveDelta = float(gameSettings.moveDelta.value);
    }
}

// Builds the model for a book mode and puts it into the still scene. All the early returns come
// before the scene is entered, so a null result leaves the view unchanged and needs no
// removeModel.
std::unique_ptr<BookModel> GameBookHost::createModel(int mode)
{
    WorldView* worldView = gamebookhost::view();
    const gamebookhost::ModelPlace place = gamebookhost::placeOfMode(mode);
    const Type* type = Type::get(place.type);
    if (!worldView || !type || type->defaultAppearance == 0)
        return nullptr;
    std::unique_ptr<Element> element(getAppearanceElement(type->defaultAppearance));
    if (!element)
        return nullptr;
    // Must be set for the positions in placeOfMode to mean what they say, as they are measured
    // from the eye and not in the world.
    element->setCameraSpace(true);
    element->setAlpha(255);
    element->setPosition(place.position);
    if (place.tilted)
        element->setOrientation(Quaternion::fromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), 1.3962634f));
    // The open book animates its leaf when its clips are there; without them it turns and closes
    // at once.
    QOAnimCon* controller = nullptr;
    if (place.tilted) {
        controller = createAnimController(*element);
        // All three clips are needed. With just one missing, the controller is given up as a
        // whole, so the book never animates one way and jumps the other.
        if (controller->getFrameCount(JournalBook::CloseAnimation) > 0 &&
            controller->getFrameCount(JournalBook::TurnForward) > 0 && controller->getFrameCount(JournalBook::TurnBack) > 0) {
            controller->setRunMask(0xFFFFFFFFu);
            controller->setApplyTransforms();
            controller->setIdleAnimation(JournalBook::IdleAnimation);
            JournalBook::registerAnimationCallbacks();
        } else {
            // The controller is deleted from the element and the pointer cleared, so that the
            // model below gets null and not a pointer to a deleted object.
            deleteAnimController(*element);
            controller = nullptr;
        }
    }
    worldView->enterStillScene();
    // The scene gets a plain pointer while the model becomes the owner. This has to happen before
    // the move in the next statement, after which element.get() would be null.
    worldView->addToStillScene(element.get());
    // The projection is worked out by a function and not stored as numbers, so a later change of
    // screen size or field of view is followed. If the view is gone, it yields a default
    // projection.
    auto model = std::make_unique<ElementBookModel>(std::move(element), [] {
        const WorldView* v = gamebookhost::view();
        return v ? ElementBookModel::Projection{v->centreX(), v->centreY(), v->focalX(), v->focalY()}
                 : ElementBookModel::Projection{};
    }, controller);
    logMessage("book: model of type %d shown\n", place.type);
    return model;
}

void GameBookHost::holdSaveThumbnail()
{
    WorldView* worldView = gamebookhost::view();
    int width = 0, height = 0;
    // Does nothing when the view already holds a frame, so a picture grabbed by someone else is
    // neither replaced nor later released by this host.
    if (!worldView || worldView->grabbedFrame() || !ScreenCapture::size(worldView->stillPicture(), width, height))
        return;
    GrabbedFrame frame;
    frame.flags = GrabbedFrame::Flag16Bit;
    frame.width = width;
    frame.height = height;
    frame.pixels16.resize(std::size_t(width) * std::size_t(height));
    // Copied row by row, since row() gives the start of each line and the source lines need not
    // follow each other without gaps. The target is packed: at 640 by 480, row 2 starts at pixel
    // 1280 and each copy takes 1280 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(frame.pixels16.data() + std::size_t(y) * std::size_t(width),
                    ScreenCapture::row(worldView->stillPicture(), y), std::size_t(width) * 2);
    worldView->setGrabbedFrame(std::move(frame));
    // Set only after the frame was handed over; releaseSaveThumbnail relies on it to know that the
    // frame is this host's own.
    heldThumbnail_ = true;
}

void GameBookHost::releaseSaveThumbnail()
{
    // Without the flag the view's frame was not set here and has to stay. This also makes a second
    // call harmless, as after save() and then removeModel().
    if (!heldThumbnail_)
        return;
    heldThumbnail_ = false;
    if (WorldView* worldView = gamebookhost::view())
        worldView->setGrabbedFrame(std::nullopt);
}

void GameBookHost::removeModel(BookModel* model)
{
    // Comes before the early return, so the held picture is dropped even when the model is null or
    // of another kind.
    releaseSaveThumbnail();
    WorldView* worldView = gamebookhost::view();
    auto* shown = dynamic_cast<ElementBookModel*>(model);
    if (!worldView || !shown)
        return;
    // The element is taken out before the scene is left, the reverse of createModel. The caller
    // still owns the model and may delete it only after this call, since the scene holds a plain
    // pointer to its element.
    worldView->removeFromStillScene(shown->element());
    worldView->leaveStillScene();
}

const win::PALETTEENTRY* GameBookHost::palette() const
{
    if (!gamePalette || !gamePalette->isLoaded())
        return nullptr;
    // Points into the game palette's own entries. The caller must not free it or keep it longer
    // than the palette.
    return gamePalette->palette().entries().data();
}

float GameBookHost::screenScaleX() const
{
    // Without a view the scale is 1, so positions worked out with it stay unchanged.
    return gamebookhost::view() ? gamebookhost::view()->scaleX() : 1.0f;
}

float GameBookHost::screenScaleY() const
{
    return gamebookhost::view() ? gamebookhost::view()->scaleY() : 1.0f;
}

float GameBookHost::fieldOfView() const
{
    return gamebookhost::view() ? gamebookhost::view()->fovX() : 60.0f;
}

void GameBookHost::setFieldOfView(float degrees)
{
    if (WorldView* worldView = gamebookhost::view())
        worldView->setFieldOfView(degrees);
}

int GameBookHost::gameDay() const
{
    return worldClock ? int(worldClock->clock.day) : 0;
}

int GameBookHost::currentMap() const
{
    // Gives 0 without a map, which the caller cannot tell from a map numbered 0.
    return gameApp && gameApp->currentMap ? gameApp->currentMap->number : 0;
}

Vitals GameBookHost::vitals() const
{
    // Reads the avatar's row of the NPC table directly. Most values are copied from it, but gold
    // comes from the heads-up display's host and arrows are counted from what is in the quiver
    // slot.
    const NPCRecord& avatar = npcTable[0];
    Vitals v;
    v.strength = avatar.strength;
    v.dexterity = avatar.dexterity;
    v.intelligence = avatar.intelligence;
    v.hitPoints = avatar.hitPoints;
    v.maxHitPoints = avatar.maxHitPoints;
    v.mana = avatar.mana;
    v.gold = HudHost::current().avatarGold();
    v.arrows = getAvatarArrowCount(avatar.getEquipped(NPCRecord::quiverSlot));
    // The length of the result's array sets the bound, so the record must have at least that many
    // skills.
    for (std::size_t i = 0; i < v.skills.size(); ++i)
        v.skills[i] = avatar.skills[i];
    v.circle = NPCRecord::getSpellCircle();
    return v;
}

// The text returned belongs to the key map's command. It is null for a key without a command, and
// must not be kept beyond a change of the key map.
const char* GameBookHost::commandForKey(const GumpEvent& event)
{
    if (!keymapManager)
        return nullptr;
    const KeyCommand* command = keymapManager->findCommandByCode(KeymapManager::keyCodeFromEvent(event));
    return command ? command->name.c_str() : nullptr;
}

int GameBookHost::viewMode() const
{
    ViewState* state = gamebookhost::viewState();
    // Without a game view the mode is reported as 1, not 0.
    return state ? state->getMode() : 1;
}

void GameBookHost::setViewMode(int mode)
{
    if (ViewState* state = gamebookhost::viewState())
        state->setMode(mode);
}

void GameBookHost::showPointer(bool shown)
{
    if (gameApp && gameApp->pointer)
        gameApp->pointer->visible = shown;
}

bool GameBookHost::pointerShown() const
{
    return gameApp && gameApp->pointer && gameApp->pointer->visible;
}

bool GameBookHost::setViewScripted(bool scripted)
{
    ViewState* state = gamebookhost::viewState();
    // Passes on the answer of setScripted, or false when there is no view state to change.
    return state ? state->setScripted(scripted) : false;
}

void GameBookHost::quitGame()
{
    // Only raises the flag; nothing is shut down here, and the call returns normally.
    quitRequested = true;
    showPointer(true);
}

// The avatar-control enable is the program-wide pointer-mode flag: while it is clear the camera
// controller keeps the view scripted (no picks, no reticle).
bool GameBookHost::avatarControlEnabled() const
{
    return ViewState::pointerModeFlag;
}

void GameBookHost::setAvatarControlEnabled(bool on)
{
    ViewState::pointerModeFlag = on;
}

void GameBookHost::prepareForBook()
{
    // Comes before the camera test, so a running death process is ended even when the camera is
    // not under scripted control.
    AvatarDeathProcess::endCurrent();
    CameraController* camera = gameApp ? gameApp->camera : nullptr;
    if (!camera || !camera->isScripted())
        return;
    AvatarCombatant* combatant = avatarCombatant();
    // A spell asked for or waiting for its target; not one being cast.
    const bool spellReady = combatant && combatant->spellId >= 0 &&
                            (combatant->actionStep == AvatarRequest::AimSpell || combatant->isAimingSpell());
    // The spell has to be cancelled before the camera is released below, or the combatant would go
    // on waiting for a target with its targeting already ended. Its number is logged first, while
    // it is still set.
    if (spellReady) {
        logMessage("avatar: readied spell %d cancelled\n", combatant->spellId);
        combatant->cancelSpellAim();
    }
    // Repeated because one call may not end all of the scripted control. The loop relies on
    // endScriptedControl bringing the camera closer to being free each time.
    while (camera->isScripted())
        camera->endScriptedControl();
}

void GameBookHost::toggleMovementSpeed()
{
    if (avatarControl)
        avatarControl->walkToggle ^= 1;
}

void GameBookHost::runClosingTrigger(Item* item)
{
    // The item may have been destroyed while its book was open, so it is tested for being live
    // before its trigger runs.
    if (triggerSystem && Item::isLive(item))
        triggerSystem->triggerItem(item, 1, 0);
}

int GameBookHost::findSoundTemplate(const char* name) const
{
    return HudHost::current().findSoundTemplate(name);
}

int GameBookHost::findSoundCategory(const char* name) const
{
    return HudHost::current().findSoundCategory(name);
}

void GameBookHost::playTemplate(int templateId, int category)
{
    HudHost::current().playTemplate(templateId, category);
}

void GameBookHost::setVolume(int channel, int percent)
{
    if (!soundManager)
        return;
    // Channel 1 is master, 2 is music and 3 is speech. Another number changes nothing.
    if (channel == 1)
        soundManager->setMasterVolume(percent, true);
    else if (channel == 2)
        soundManager->setMusicVolume(percent, true);
    else if (channel == 3)
        soundManager->setSpeechVolumeAll(percent, true);
}

void GameBookHost::updateSound()
{
    if (soundManager)
        soundManager->update();
}

int GameBookHost::avatarGold() const
{
    return HudHost::current().avatarGold();
}

std::vector<int> GameBookHost::carriedItemTypes()
{
    return GameMerchant::carriedItemTypes();
}

int GameBookHost::freePackPlaces()
{
    return GameMerchant::freePackPlaces();
}

int GameBookHost::inventoryShape(int type)
{
    std::int16_t shape = 0;
    // A type without an inventory shape gives 0, the same as when there is no name manager.
    return typeNameManager && typeNameManager->getGumpShape(type, shape) ? shape : 0;
}

void GameBookHost::completePurchase(const std::vector<int>& types, std::int64_t price)
{
    GameMerchant::completePurchase(types, price);
}

void GameBookHost::completeSale(const std::vector<int>& types, std::int64_t value)
{
    GameMerchant::completeSale(types, value);
}

bool GameBookHost::canSave() const
{
    return SaveMoment::playerMaySave();
}

std::string GameBookHost::saveFolder() const
{
    std::string folder = dataPath("savegame", "");
    // Removes slashes at the end so that callers can add their own. The size test keeps a lone
    // "/", the root folder, from becoming an empty path.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool GameBookHost::readSaveLabel(int slot, std::string& label)
{
    SaveGameHeader header;
    // Success is the asked slot number coming back; another value means that there is no readable
    // header. The label is then left as it was.
    if (SaveGameManager::readHeader(slot, header) != slot)
        return false;
    label = header.label;
    return true;
}

std::vector<std::uint8_t> GameBookHost::saveThumbnail(int slot)
{
    SaveGameHeader header;
    // An empty vector stands for a slot that cannot be read, so the caller must test for it before
    // drawing.
    if (SaveGameManager::readHeader(slot, header) != slot)
        return {};
    return header.thumbnail;
}

std::vector<std::uint8_t> GameBookHost::worldThumbnail()
{
    const WorldView* worldView = gamebookhost::view();
    // This is the frame held by holdSaveThumbnail, or one already in the view before it. Without
    // one the result is empty.
    const GrabbedFrame* frame = worldView ? worldView->grabbedFrame() : nullptr;
    if (!frame)
        return {};
    // Stays an empty span without a game palette; the thumbnail is still made from the frame.
    std::span<const win::PALETTEENTRY> entries;
    if (gamePalette)
        entries = gamePalette->palette().entries();
    return makeThumbnail(*frame, entries, thumbnail::Width, thumbnail::Height);
}

void GameBookHost::requestLoad(int slot)
{
    SaveGameManager::requestLoad(slot);
}

void GameBookHost::save(int slot, const char* label)
{
    // A null label is saved as empty text. The held picture is released only after this call, so
    // it is still in the view while the request is made.
    SaveGameManager::requestSave(slot, label ? label : "");
    releaseSaveThumbnail();
}

std::string GameBookHost::saveRefusal() const
{
    return SaveMoment::refusal();
}

void GameBookHost::readySpell(int spell)
{
    if (UsecodeWorld* world = usecodeWorld())
        world->readyAvatarSpell(spell, 0);
}

namespace gamebookhost {

ToolbeltGump* belt()
{
    GameViewGump* gump = gameViewGump();
    return gump && gump->interfaceBar ? gump->interfaceBar->toolbelt() : nullptr;
}

constexpr int SpellItemType = 5523;
constexpr int SpellProperty = 20;
constexpr std::uint32_t SolidFlag = 0x2;

} // namespace gamebookhost

bool GameBookHost::toolbeltFreeAt(int x, int y)
{
    ToolbeltGump* t = gamebookhost::belt();
    // A belt that exists but is hidden takes no drops, though its rectangle would still contain
    // the pointer.
    if (!t || !(t->state & Gump::Visible))
        return false;
    const Rect& r = t->rect;
    // The right and bottom edges lie outside: with left 100 and right 200, x 199 is inside and 200
    // is not.
    const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    // The rectangle is tested first, so the transparency test gets only points within the gump, in
    // its own coordinates. A see-through corner of the belt counts as outside.
    return inside && t->hasFreeCell() && !t->isTransparentAt(x - r.left, y - r.top, -1);
}

bool GameBookHost::dropSpellOnToolbelt(int spell, int x, int y)
{
    ToolbeltGump* t = gamebookhost::belt();
    if (!t)
        return false;
    // Made at the camera (the origin without a world view) and taken into the belt at once.
    const WorldView* v = gamebookhost::view();
    ItemHandle item = createItemOfType(gamebookhost::SpellItemType, WorldPoint(v ? v->eye() : Vector3()), 0);
    // Creation can fail, and the lines below use item.get() without a further test, so the
    // function has to stop here.
    if (!Item::isLive(item.get()))
        return false;
    // Adds the flag to those that the new item already has; setFlagWord alone would replace them.
    item.get()->setFlagWord(item.get()->flags() | gamebookhost::SolidFlag);
    // The spell number goes into the upper 16 bits and the lower 16 are all set: spell 3 is stored
    // as 0x3FFFF.
    item.setProperty(gamebookhost::SpellProperty, spell * 0x10000 + 0xFFFF);
    bool merged = false;
    // The belt expects a position measured from its own corner, so the screen position is shifted
    // by its rectangle. The merged answer is required by the call but not used here.
    const bool dropped = t->dropItem(item, merged, x - t->rect.left, y - t->rect.top, false);
    logMessage("spellbook: spell %d %s\n", spell, dropped ? "dropped on the toolbelt" : "refused by the toolbelt");
    return dropped;
}

void GameBookHost::setPointerType(int type)
{
    if (gameApp && gameApp->pointer)
        gameApp->pointer->setPointerType(type);
}

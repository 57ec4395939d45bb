/*
 * Moves a fixed NPC to the caster, shrinks it and gives the player control of it, then counts time
 * or upkeep until the spell ends. The constructor already sets the global flag, the scripted view
 * and the save hold; the first run() calls sendOut(), which records the old state before changing
 * it. restore() is called from the destructor, so the eye stays out until the object is destroyed,
 * not just until fail().
 */
#include "magic/spells/SpellWizardEye.h"

#include "effects/Poof.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/SpellMaker.h"
#include "magic/spells/WizardEyeHost.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "talk/GlobalFlags.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

namespace {

constexpr std::uint32_t SolidFlag = 0x2;
constexpr std::uint32_t TranslucentFlag = 0x1000;
constexpr int TransparencyProperty = 32;
constexpr int NoBar = 2;
constexpr float EyeScale = 0.125f;

} // namespace

SpellWizardEye::SpellWizardEye(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellWizardEye");
    fireEndCallback();
    GlobalFlags::set(EyeOutFlag, 1);
    WizardEyeHost& host = WizardEyeHost::get();
    // The earlier value is kept because restore() sets it again near its end.
    savedScripted = host.setScripted(1);
    // A saved eye could not be rebuilt: the game is not saved while it is out.
    host.holdSaving(true);
    savingHeld = true;
}

SpellWizardEye::~SpellWizardEye()
{
    restore();
}

bool SpellWizardEye::canCastOn(Item* casterItem, Item*)
{
    if (Item::isLive(casterItem) && casterItem->type() == 0 && GlobalFlags::get(BlockedFlag)) {
        WizardEyeHost::get().showFailure(casterItem);
        return false;
    }
    return true;
}

void SpellWizardEye::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellWizardEye>, nullptr, canCastOn);
}

void SpellWizardEye::run()
{
    if (result == 0) {
        sendOut();
        return;
    }
    if (result != 1)
        return;
    UsecodeWorld* world = usecodeWorld();
    upkeepMs += world ? world->frameStep() : 0;
    if (castFlags & InstantCast ? upkeepMs >= ItemCastDurationMs : !payUpkeep())
        fail();
}

void SpellWizardEye::sendOut()
{
    fireEndCallback();
    UsecodeWorld* world = usecodeWorld();
    WizardEyeHost& host = WizardEyeHost::get();
    Item* c = caster.get();
    // Read before moveNpc() below takes the NPC from its place, since the record may then no
    // longer tell the way home.
    if (const NPCRecord* home = getNpcRecord(EyeNpc)) {
        eyeHomePosition = Vector3(static_cast<float>(home->positionX), static_cast<float>(home->positionY),
                                  static_cast<float>(home->positionZ));
        eyeHomeMap = home->mapNumber;
    }
    if (world && Item::isLive(c))
        casterOrientation = world->orientation(c);
    castMap = world ? world->currentMap() : 0;
    savedHudMode = host.setHudMode(NoBar);
    savedHudSlots = host.showHudSlots(false);
    // Set before the first step that can fail, so restore() also puts the bar and slots back after
    // an early fail().
    placed = true;
    playCastAnimation();
    eyeEffectId = Poof::newEffectId();
    // The id goes to the effect as its first word and is kept so that restore() can stop the
    // effect by it.
    const int words[4] = {eyeEffectId, -1, -1, -1};
    createdItem = SpellEffectStarter::atItem(SpellNumber, 2, c, words);
    if (!Item::isLive(createdItem.get()) || !world || !Item::isLive(c)) {
        fail();
        return;
    }
    const Element* model = world->element(c);
    // The lift is 4 less than the height of the caster's cylinder: a height of 72 gives 68, which
    // takes z from 100 to 168. Without a model it is -4.
    const int lift = static_cast<int>((model ? model->cylinderHeight : 0.0f) - 4.0f);
    const WorldPoint at = world->position(c);
    eyeStart = Vector3::fromPosition(WorldPoint(at.x, at.y, static_cast<std::int16_t>(at.z + lift)));
    c->setFlags(c->flags() & ~SolidFlag);
    eyeItem = host.moveNpc(EyeNpc, castMap, WorldPoint(eyeStart));
    if (Item* eye = eyeItem.get(); Item::isLive(eye)) {
        world->setScale(eye, Vector3(EyeScale, EyeScale, EyeScale), true);
        eye->setFlags(eye->flags() | TranslucentFlag);
        world->setProperty(eye, TransparencyProperty, 255);
        host.giveControl(eye, true);
        host.setScripted(1);
    }
    result = 1;
}

void SpellWizardEye::restore()
{
    GlobalFlags::set(EyeOutFlag, 0);
    WizardEyeHost& host = WizardEyeHost::get();
    host.restoreAvatarControl();
    UsecodeWorld* world = usecodeWorld();
    if (Item::isLive(eyeItem.get()))
        host.moveNpc(EyeNpc, castMap, WorldPoint(eyeStart));
    if (Item* avatar = world ? world->avatar() : nullptr; Item::isLive(avatar)) {
        host.giveControl(avatar, false);
        host.setScripted(0);
    }
    // If sendOut() never ran, the home place and the bar settings were never read, and these calls
    // would put mere defaults in force.
    if (placed) {
        host.moveNpc(EyeNpc, eyeHomeMap, WorldPoint(eyeHomePosition));
        host.setHudMode(savedHudMode);
        host.showHudSlots(savedHudSlots);
        Poof::stopEffect(eyeEffectId, false);
    }
    // Comes after the 0 set above so that the value from before the cast wins.
    host.setScripted(savedScripted);
    if (savingHeld) {
        host.holdSaving(false);
        savingHeld = false;
    }
    eyeItem.release();
}

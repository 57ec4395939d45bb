/*
 * Acts on one item per event. A handler takes its item from the event's arguments and returns
 * quietly when that item is no longer live or a system it needs is absent, then makes its change
 * in the same call. The helpers at the top look up the avatar, trigger system or world each time
 * and do nothing without them. No running state is kept here: the plate's count, the ambient
 * sound's handle and the breakable's stage live in the item's own properties or type, so a later
 * event picks up where the last one stopped.
 */
#include "usecode/SmallItemHandlers.h"

#include "Gumps/BookArchive.h"
#include "core/Random.h"
#include "npc/Combatant.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/Type.h"

#include <array>
#include <string>

namespace smallitemhandlers {

constexpr int avatarNpc = 0;
constexpr int bookTextProperty = 77;
constexpr int plateCountProperty = 61;
constexpr int hitPointsProperty = 16;
constexpr int poisonType = 4881;
constexpr std::int32_t trapDamageBits = 5;
constexpr int trapDefaultAmount = 10;

constexpr std::array<int, 40> food{537,  539,  540,  740,  741,  742,  743,  744,  745,  746,  747,  748,  758,  760,
                                   761,  799,  801,  806,  808,  809,  2268, 2269, 2270, 2271, 2284, 2285, 2286, 2456,
                                   2457, 4613, 4728, 4729, 4731, 4736, 4737, 4738, 4739, 4740, 4770, 4771};
constexpr std::array<int, 7> drinks{542, 3132, 3134, 3136, 5396, 5488, 5611};

void runTrigger(Item* item, int which)
{
    if (triggerSystem)
        triggerSystem->triggerItem(item, which, 0);
}

// 0 to n - 1 from the 15-bit generator (r x n / 32767, integer division; n at most 6 here).
int scaledRandom15(int n)
{
    // Multiplying first is what makes this work, since r / 32767 alone would be 0 for nearly all
    // draws. With n = 5, a draw of 20000 gives 100000 / 32767 = 3. At n = 6 the product stays
    // below 200000, well inside an int.
    return random15() * n / 32767;
}

void healAvatar(int n)
{
    if (NPCRecord* avatar = getNpcRecord(avatarNpc))
        avatar->heal(n);
}

void avatarSound(const char* category)
{
    UsecodeWorld* world = usecodeWorld();
    if (Item* avatar = world ? world->avatar() : nullptr)
        world->playNamedSound(avatar, category, "Avatar");
}

// Destroys the eaten item and shows the open containers without it.
void consume(Item* item)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    // The item goes before the refresh, so the gumps redraw without it. Callers must read whatever
    // they need from the item before calling this.
    world->destroyItem(item);
    world->refreshContainerGumps();
}

void setPlateFrame(Item* plate, int frame)
{
    const UsecodeWorld* world = usecodeWorld();
    // A plate with no element at the moment skips the frame change; its count and triggers go on
    // regardless.
    if (Element* model = world ? world->element(plate) : nullptr)
        model->setMaterialFrame(-1, frame);
}

} // namespace smallitemhandlers

std::span<const int> foodTypes()
{
    return smallitemhandlers::food;
}

std::span<const int> drinkTypes()
{
    return smallitemhandlers::drinks;
}

void eatFood(UsecodeArgs* args)
{
    Item* item = args->item.get();
    // A compact item is turned away before the healing, so it is not consumed either. drink()
    // makes no such test.
    if (!Item::isLive(item) || item->isCompact())
        return;
    // A draw of 20000 scales to 3 and heals 4.
    smallitemhandlers::healAvatar(1 + smallitemhandlers::scaledRandom15(5));
    smallitemhandlers::consume(item);
    smallitemhandlers::avatarSound("Reserved 3");
}

void drink(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!Item::isLive(item))
        return;
    smallitemhandlers::healAvatar(1 + smallitemhandlers::scaledRandom15(5));
    smallitemhandlers::consume(item);
    smallitemhandlers::avatarSound("Reserved 2");
}

void eatRestorative(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!Item::isLive(item))
        return;
    // The type is read before consume() destroys the item. A type other than these two heals
    // nothing but is still consumed.
    if (item->type() == 3126)
        smallitemhandlers::healAvatar(1);
    else if (item->type() == 3125)
        smallitemhandlers::healAvatar(5 + smallitemhandlers::scaledRandom15(6));
    smallitemhandlers::consume(item);
}

void eatPoison(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!Item::isLive(item))
        return;
    // Type 4881 has a fixed strength of 5; another type sent here gets 5 plus a scaled draw, so
    // 20000 gives 5 + 3 = 8. The item is not consumed.
    const int amount = item->type() == smallitemhandlers::poisonType ? 5 : 5 + smallitemhandlers::scaledRandom15(6);
    if (Combatant* avatar = combatSystem ? combatSystem->getCombatant(smallitemhandlers::avatarNpc) : nullptr)
        combatSystem->poison(*avatar, amount);
    smallitemhandlers::avatarSound("Reserved 3");
}

void readSign(UsecodeArgs* args)
{
    Item* sign = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(sign) || !world)
        return;
    const std::int32_t number = world->getProperty(sign, smallitemhandlers::bookTextProperty);
    // A sign with no text number, or whose text is the blank one, shows no message, yet its
    // trigger below still runs.
    if (number > 0) {
        const std::string text = BookArchive::readText(number);
        // The third argument grows with the text: 45 characters give 45 / 10 + 2 = 6, and even a
        // very short text gets 2.
        if (text != BookArchive::BlankText)
            world->showItemMessage(sign, text.c_str(), static_cast<int>(text.size() / 10 + 2), true);
    }
    smallitemhandlers::runTrigger(sign, 0);
}

int mapRecordOfType(int type)
{
    // The ranges join into records 0 to 16 without gaps: 0-2, 3-6, 7, 8, 9-15 and 16. For example
    // 5710 gives 5710 - 5707 + 9 = 12. Types 5706 and 5705 run against the numeric order (7 and
    // 8), so they cannot be folded into the range that follows them.
    if (type >= 5599 && type <= 5601)
        return type - 5599;
    if (type >= 5373 && type <= 5376)
        return type - 5373 + 3;
    if (type == 5706)
        return 7;
    if (type == 5705)
        return 8;
    if (type >= 5707 && type <= 5713)
        return type - 5707 + 9;
    if (type == 5507)
        return 16;
    return -1;
}

void useMap(UsecodeArgs* args)
{
    const Item* map = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(map) || !world)
        return;
    // The world map takes the record plus one, so type 5599, record 0, opens with 1. The -1 of an
    // unknown type must be stopped here, or it would be passed on as 0.
    if (const int index = mapRecordOfType(map->type()); index >= 0)
        world->openWorldMap(index + 1);
}

void useCharacter(UsecodeArgs* args)
{
    const Item* character = args->item.get();
    if (!Item::isLive(character) || !combatSystem)
        return;
    // The item's type number doubles as the number its combatant is looked up by.
    if (Combatant* combatant = combatSystem->getCombatant(character->type()))
        combatant->onUsed();
}

void useTrigger0(UsecodeArgs* args)
{
    if (Item* item = args->item.get(); Item::isLive(item))
        smallitemhandlers::runTrigger(item, 0);
}

void plateContact(UsecodeArgs* args)
{
    Item* plate = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(plate) || !world)
        return;
    const std::int32_t count = world->getProperty(plate, smallitemhandlers::plateCountProperty);
    // Only the steps between 0 and 1 act. With two items the count goes 0, 1, 2, 1, 0: the plate
    // is pressed at the first step and released at the last, and the second item's coming and
    // going changes nothing but the number.
    if (args->value == contactBegan) {
        world->setProperty(plate, smallitemhandlers::plateCountProperty, count + 1);
        if (count == 0) {
            smallitemhandlers::setPlateFrame(plate, 1);
            smallitemhandlers::runTrigger(plate, 0);
        }
    } else if (args->value == contactEnded) {
        // The count is held at 0 because a contact can end after plateFastArea() has emptied it.
        // At -1 the next contact would find a count other than 0 and fail to press the plate.
        const std::int32_t left = count > 0 ? count - 1 : 0;
        world->setProperty(plate, smallitemhandlers::plateCountProperty, left);
        if (left == 0) {
            smallitemhandlers::setPlateFrame(plate, 0);
            smallitemhandlers::runTrigger(plate, 1);
        }
    }
}

void plateFastArea(UsecodeArgs* args)
{
    Item* plate = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    // Only the number is cleared: the frame stays as it is and no trigger runs.
    if (args->arg == 1 && Item::isLive(plate) && world)
        world->setProperty(plate, smallitemhandlers::plateCountProperty, 0);
}

void ambientSoundFastArea(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    constexpr std::uint32_t dormantAndDying = 0x40000 | 0x100;
    // Comparing with the whole mask demands both bits; an item with just one of them set goes on.
    if (!Item::isLive(item) || !world || (item->flags() & dormantAndDying) == dormantAndDying)
        return;
    // Leaving the fast area stops the sound by the handle that entering stored in property 147.
    if (args->arg == 0) {
        world->removePositionalSound(world->getProperty(item, 147));
        return;
    }
    world->setProperty(item, 32, 256);
    // The property holds the sample number plus one, which frees 0 to mean no sound: a value of 12
    // plays sample 11.
    const std::int32_t sample = world->getProperty(item, 146);
    if (sample == 0)
        return;
    std::int32_t volume = world->getProperty(item, 148);
    if (volume == 0)
        volume = 100;
    const std::int32_t handle =
        world->addPositionalSound(sample - 1, Vector3::fromPosition(world->position(item)), world->getProperty(item, 144),
                                  world->getProperty(item, 145), volume);
    world->setProperty(item, 147, handle);
}

void trapContact(UsecodeArgs* args)
{
    Item* trap = args->item.get();
    Item* toucher = args->other.get();
    const UsecodeWorld* world = usecodeWorld();
    if (args->value != contactBegan || !Item::isLive(trap) || !Item::isLive(toucher) || !world)
        return;
    // Only the low byte counts, so 300 hurts by 300 & 0xFF = 44. The default is chosen by the
    // whole property, not by that byte.
    int amount = world->getProperty(trap, smallitemhandlers::hitPointsProperty) & 0xFF;
    if (world->getProperty(trap, smallitemhandlers::hitPointsProperty) == 0)
        amount = smallitemhandlers::trapDefaultAmount;
    sendUsecodeEvent(toucher, usecodeEvent::Damage, trap, amount, smallitemhandlers::trapDamageBits);
}

void waterBodyContact(UsecodeArgs* args)
{
    Item* water = args->item.get();
    Item* toucher = args->other.get();
    // The contact's phase in args->value is not consulted, so each contact event delivered here
    // floats the toucher.
    if (UsecodeWorld* world = usecodeWorld(); world && Item::isLive(water) && Item::isLive(toucher))
        world->floatAtSurface(toucher, water);
}

void breakableDamage(UsecodeArgs* args)
{
    Item* item = args->item.get();
    UsecodeWorld* world = usecodeWorld();
    if (!Item::isLive(item) || !world)
        return;
    // A negative id means there is no such category; the item then changes without a sound.
    if (const int hit = world->soundCategoryId("Hit"); hit >= 0)
        world->playItemSound(item, hit, false);
    int next = -1;
    bool loosens = false;
    // Each hit moves the item one type along its chain: 2996 becomes 5402 and stays solid, and the
    // next hit makes it 5403 and lets things pass. Types 5400 and 5403 have no case, so further
    // hits only sound.
    switch (item->type()) {
    case 2996: next = 5402; break;
    case 1345: next = 5401; break;
    case 5401: next = 5400; loosens = true; break;
    case 5402: next = 5403; loosens = true; break;
    default: break;
    }
    if (next < 0)
        return;
    world->setItemType(item, next);
    if (loosens)
        item->setFlags(item->flags() & ~Item::flagSolid);
}

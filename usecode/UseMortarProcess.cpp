/*
 * Waits for the player to pick something and makes a new item beside it if the type fits. setup
 * shows the question and starts the pick, and run then polls takePickedItem until it returns an
 * item. One pick ends the process, whether it was accepted or not.
 */
#include "usecode/UseMortarProcess.h"

#include "talk/LineTranslation.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <string>

namespace {

// Miscellaneous text number, in English where the archive lacks it.
std::string miscText(int number, const char* english)
{
    const auto line = translateLineByNumber(number, english);
    // The English text also covers a line that is found but has no text.
    return line && line->getText() ? line->getText() : english;
}

} // namespace

UseMortarProcess::UseMortarProcess()
{
    setName("UseMortarProcess");
    procType = type;
}

UseMortarProcess::UseMortarProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("UseMortarProcess");
    procType = type;
    setup();
}

void UseMortarProcess::setup()
{
    UsecodeWorld* world = usecodeWorld();
    Item* mortar = item.get();
    if (!world || !Item::isLive(mortar)) {
        fail();
        return;
    }
    world->showItemMessage(mortar, miscText(269, "Grind WHAT with the mortar?").c_str(), 2, true);
    if (!world->beginItemPick()) {
        fail();
        return;
    }
    run();
}

void UseMortarProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    Item* picked = world ? world->takePickedItem() : nullptr;
    // Without a pick yet the process stays alive and asks again on its next run.
    if (!picked)
        return;
    Item* mortar = item.get();
    // Both bounds are accepted: 2192 and 2199 pass, 2191 and 2200 are refused.
    if (picked->type() < 2192 || picked->type() > 2199) {
        if (Item::isLive(mortar))
            world->showItemMessage(mortar, miscText(270, "You can't grind that.").c_str(), 2, true);
        fail();
        return;
    }
    const WorldPoint at = world->position(picked);
    if (Item* ground = world->createItem(productType, at, world->orientation(picked), 0); Item::isLive(ground)) {
        world->placeNearestFree(ground, at);
        ground->setFlags(ground->flags() | Item::flagSolid);
    }
    fail();
}

void useMortar(UsecodeArgs* args)
{
    new UseMortarProcess(*args);
}

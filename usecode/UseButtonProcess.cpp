/*
 * Plays one button press: the trigger fires, the pressed frame is shown and run counts game time
 * until the released frame returns. The constructor with arguments starts the press through setup;
 * the default one does not, so a loaded press goes on from its saved time.
 */
#include "usecode/UseButtonProcess.h"

#include "core/SaveFields.h"
#include "scene/Element.h"
#include "usecode/MechanismHooks.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

using namespace savefields;

namespace {

void showFrame(const Item* button, int frame)
{
    UsecodeWorld* world = usecodeWorld();
    if (world && world->isShown(button))
        if (Element* model = world->element(button))
            model->setMaterialFrame(-1, frame);
}

} // namespace

UseButtonProcess::UseButtonProcess()
{
    setName("UseButtonProcess");
    procType = type;
}

UseButtonProcess::UseButtonProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("UseButtonProcess");
    procType = type;
    setup();
}

void UseButtonProcess::setup()
{
    Item* button = item.get();
    if (!Item::isLive(button)) {
        fail();
        return;
    }
    fireMechanismTrigger(button, 0);
    showFrame(button, 1);
    elapsed_ = 0;
    // Counts the current frame's step toward the press at once.
    run();
}

void UseButtonProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    // Looked up anew on each call, because the button may vanish during the press.
    Item* button = item.get();
    if (!world || !Item::isLive(button)) {
        fail();
        return;
    }
    elapsed_ += world->frameStep();
    // With 33 ms steps the 61st call reaches 2013 and ends the press.
    if (elapsed_ < pressedMs)
        return;
    showFrame(button, 0);
    fail();
}

int UseButtonProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, recordVersion)
        && writeWord(file, elapsed_) && writeReservedWords(file);
    return written ? 1 : 0;
}

int UseButtonProcess::load(std::FILE* file)
{
    std::uint32_t version = 0;
    std::uint32_t elapsed = 0;
    // A record without an item is refused, since run would have no button to release.
    if (UsecodeProcess::load(file) != 1 || item.isNull() || !readWord(file, version) || version != recordVersion
        || !readWord(file, elapsed) || !skipReservedWords(file))
        return 0;
    elapsed_ = elapsed;
    return 1;
}

void useButton(UsecodeArgs* args)
{
    if (Item::isLive(args->item.get()))
        new UseButtonProcess(*args);
}

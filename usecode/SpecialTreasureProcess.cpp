/*
 * Presents a found treasure as a small state machine driven by run(). The first run that finds the
 * avatar ready starts its pose, the next makes the copy and changes the view, and later ones raise
 * the copy until the time is up. Then finish() undoes the changes and ends the process. Stage,
 * elapsed time and the view's old clip distances are members and are saved, so a loaded process
 * carries on in the stage it had reached.
 */
#include "usecode/SpecialTreasureProcess.h"

#include "core/SaveFields.h"
#include "usecode/ItemLights.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"

#include <cmath>

using namespace savefields;

namespace {

constexpr int usecodeRunMask = 63;
constexpr float presentFar = 1500.0f;
constexpr float presentMiddle = 1000.0f;
constexpr float riseUnitsPerMs = 0.003f;

enum Stage : std::int32_t { Start = 0, Present = 1, Rising = 2 };

template <typename F, typename... A> void call(F hook, A... args)
{
    // Hooks are plain function pointers that start out null, so each call without a result goes
    // through this test.
    if (hook)
        hook(args...);
}

} // namespace

SpecialTreasureHooks& SpecialTreasureHooks::get()
{
    static SpecialTreasureHooks hooks;
    return hooks;
}

SpecialTreasureProcess::SpecialTreasureProcess()
{
    setName("SpecialTreasureProcess");
    procType = type;
    setRunMask(usecodeRunMask);
}

SpecialTreasureProcess::SpecialTreasureProcess(Item* found) : SpecialTreasureProcess()
{
    treasure = found;
    setMapToCurrent();
}

void SpecialTreasureProcess::run()
{
    SpecialTreasureHooks& hooks = SpecialTreasureHooks::get();
    UsecodeWorld* world = usecodeWorld();
    // This test stands before the stages, so it holds back all of them: while the avatar is not
    // ready, elapsed does not grow and the copy does not rise.
    if (!world || (hooks.avatarReady && !hooks.avatarReady()))
        return;
    switch (stage) {
    case Start:
        call(hooks.beginShowing);
        stage = Present;
        return;
    case Present: {
        Item* found = treasure.get();
        position = hooks.displayPoint ? hooks.displayPoint() : Vector3();
        // If the treasure is gone or no copy can be made, display stays empty and the presentation
        // still runs its full time without one.
        if (found)
            if (Item* copy = world->createItem(found->type(), WorldPoint(position), Quaternion(), 0)) {
                copy->setAppearance(found->appearance());
                display = copy;
            }
        // The old distances must be read before the next call replaces them, as finish() restores
        // them from these members.
        if (hooks.clipDistances)
            hooks.clipDistances(&savedFar, &savedMiddle);
        call(hooks.setClipDistances, presentFar, presentMiddle);
        call(hooks.startCamera);
        if (Item* copy = display.get()) {
            call(hooks.addWeatherItem, copy);
            LightSource::Params light;
            light.falloff = 2.0f;
            light.radius = 150.0f;
            ItemLights::attach(copy, light);
        }
        stage = Rising;
        elapsed = 0;
        return;
    }
    default:
        break;
    }
    elapsed += world->frameStep();
    if (Item* copy = display.get()) {
        // The height is worked out from the fixed base and the whole elapsed time, so rounding
        // does not build up from step to step: 5000 ms gives 5000 x 0.003 = 15 units.
        const Vector3 at = position + Vector3(0.0f, 0.0f, static_cast<float>(elapsed) * riseUnitsPerMs);
        world->place(copy, WorldPoint(at), world->orientation(copy), true);
    }
    // At exactly 10000 ms the copy still shows; the first run beyond that ends it.
    if (elapsed <= showMs)
        return;
    finish();
}

void SpecialTreasureProcess::finish()
{
    SpecialTreasureHooks& hooks = SpecialTreasureHooks::get();
    call(hooks.endShowing);
    call(hooks.endCamera);
    // The light and the weather entry are taken off while the copy still exists, and the handle is
    // emptied before the item is destroyed.
    if (Item* copy = display.get()) {
        ItemLights::remove(copy);
        call(hooks.removeWeatherItem, copy);
        display = ItemHandle();
        if (UsecodeWorld* world = usecodeWorld())
            world->destroyItem(copy);
    }
    call(hooks.setClipDistances, savedFar, savedMiddle);
    // fail() is the ordinary way out here, reached after a complete presentation.
    fail();
}

int SpecialTreasureProcess::save(std::FILE* file)
{
    // The chain stops at the first write that fails. Its order must match load() field for field,
    // and a changed layout needs a new layerVersion, since load() refuses a differing one.
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, layerVersion)
        && writeWord(file, treasure.save()) && writeWord(file, display.save()) && writeWord(file, elapsed)
        && writeVector(file, position) && writeInt(file, stage) && writeFloat(file, savedFar)
        && writeFloat(file, savedMiddle) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int SpecialTreasureProcess::load(std::FILE* file)
{
    if (ItemProcess::load(file) != 1)
        return 0;
    // The layer is read into locals and copied to the members only after each check has passed, so
    // a bad record leaves this class's own fields untouched.
    std::uint32_t version = 0;
    std::uint32_t treasureRow = 0;
    std::uint32_t displayRow = 0;
    std::uint32_t loadedElapsed = 0;
    Vector3 loadedPosition;
    std::int32_t loadedStage = 0;
    float far = 0.0f;
    float middle = 0.0f;
    if (!readWord(file, version) || version != layerVersion || !readWord(file, treasureRow)
        || !readWord(file, displayRow) || !readWord(file, loadedElapsed) || !readVector(file, loadedPosition)
        || !readInt(file, loadedStage) || !readFloat(file, far) || !readFloat(file, middle) || !skipWords(file, 4))
        return 0;
    // Rows beyond the handle table, a stage outside Start to Rising and non-finite numbers are
    // refused before anything uses them.
    if (!isFinite(loadedPosition) || !std::isfinite(far) || !std::isfinite(middle) || loadedStage < Start
        || loadedStage > Rising || treasureRow >= ItemHandleTable::getRowCount()
        || displayRow >= ItemHandleTable::getRowCount())
        return 0;
    treasure.load(treasureRow);
    display.load(displayRow);
    elapsed = loadedElapsed;
    position = loadedPosition;
    stage = loadedStage;
    savedFar = far;
    savedMiddle = middle;
    return 1;
}

#include "magic/spells/FadeArmorProcess.h"

#include "core/ProcessTable.h"
#include "core/SaveFields.h"
#include "magic/spells/ArmourWearer.h"
#include "magic/spells/SpellInfernalArmor.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>

using namespace savefields;

namespace {

constexpr int RunMask = 63;

SpellInfernalArmor* armourOf(int pid)
{
    auto* spell = dynamic_cast<SpellInfernalArmor*>(pid >= 0 ? getProcess(pid) : nullptr);
    return spell && !spell->hasFlag(Process::FlagTerminated) ? spell : nullptr;
}

} // namespace

FadeArmorProcess::FadeArmorProcess()
{
    procType = ProcType;
    setName("FadeArmorProcess");
    setRunMask(RunMask);
}

FadeArmorProcess::FadeArmorProcess(Item* armoured, int fadeMode, int owner, std::uint32_t instance)
    : FadeArmorProcess()
{
    wearer = armoured;
    mode = fadeMode;
    ownerPid = owner;
    armourInstance = instance;
    init();
}

void FadeArmorProcess::init()
{
    procType = ProcType;
    setName("FadeArmorProcess");
    setRunMask(RunMask);
    targetAlpha = mode == FadeIn ? ArmourWearer::FullAlpha : 0;
    if (mode == FadeIn && !armourOf(ownerPid))
        fail();
}

void FadeArmorProcess::run()
{
    UsecodeWorld* world = usecodeWorld();
    elapsedMs += static_cast<float>(world ? world->frameStep() : 0);
    Item* armoured = wearer.get();
    if (!Item::isLive(armoured)) {
        fail();
        return;
    }
    // A twin that started worn has no armour of its own: nothing to fade, nothing to remove.
    if (armourInstance == 0) {
        fail();
        return;
    }
    ArmourWearer& armour = ArmourWearer::get();
    // The light ends at its full (or no) colour even when a long frame steps past the end.
    const float t = std::min(elapsedMs / FadeDurationMs, 1.0f);
    if (t < 1.0f || !lightDone) {
        lightDone = t >= 1.0f;
        const float f = mode == FadeIn ? t : 1.0f - t;
        armour.setLightColour(armoured, static_cast<int>(f * ArmourWearer::LitRed),
                              static_cast<int>(f * ArmourWearer::LitGreen), static_cast<int>(f * ArmourWearer::LitBlue));
    }
    // The fade goes on while a bone the model has is short of the target, due yet or not: a model
    // without the first bones to fade (the feet) would otherwise end it before any bone moved.
    int changed = 0;
    int pending = 0;
    for (const ArmourWearer::Bone& row : ArmourWearer::bones) {
        const int bone = ArmourWearer::boneNumber(row.name);
        const int alpha = armour.boneAlpha(armoured, armourInstance, bone);
        if (alpha < 0 || alpha == targetAlpha)
            continue;
        ++pending;
        const float startMs = row.start * FadeDurationMs;
        if (elapsedMs < startMs)
            continue;
        const float s = elapsedMs - startMs;
        const float d = std::clamp(alpha < targetAlpha ? s / BoneFadeMs : 1.0f - s / BoneFadeMs, 0.0f, 1.0f);
        armour.setBoneAlpha(armoured, armourInstance, bone, static_cast<int>(ArmourWearer::FullAlpha * d));
        ++changed;
    }
    if (changed > 0)
        armour.refreshAlpha(armoured);
    if (pending > 0)
        return;
    if (mode == FadeOut) {
        armour.detach(armoured, armourInstance);
        armour.removeLight(armoured);
    }
    fail();
}

void FadeArmorProcess::terminate()
{
    if (SpellInfernalArmor* owner = armourOf(ownerPid); owner && owner->getFadeProcessPid() == getPid())
        owner->setFadeProcessPid(-1);
    ItemProcess::terminate();
}

// The armour comes back as the fade left it: a fade-in's bones from nothing, a fade-out's from
// full, so that the next run gives each bone, and the light, what the time faded gives them. Only a
// fade-in walks on fire (a fading-out armour's spell has ended), and its spell, which left the armour
// to this process at its own reattach, takes the armour so that its end takes it off. A fade-in
// whose spell is gone ends without putting anything back.
void FadeArmorProcess::postLoad()
{
    init();
    if (hasFlag(FlagTerminated))
        return;
    ArmourWearer& armour = ArmourWearer::get();
    Item* armoured = wearer.get();
    armourInstance = armour.attach(armoured, mode == FadeOut);
    armour.addLight(armoured, true);
    if (mode != FadeIn)
        return;
    armour.setFireWalking(armoured, true);
    if (SpellInfernalArmor* owner = armourOf(ownerPid); owner && owner->getFadeProcessPid() == getPid())
        owner->setArmourInstance(armourInstance);
}

int FadeArmorProcess::save(std::FILE* file)
{
    const bool written = ItemProcess::save(file) == 1 && writeWord(file, recordVersion) &&
                         writeFloat(file, elapsedMs) && writeWord(file, wearer.save()) && writeInt(file, mode) &&
                         writeInt(file, ownerPid) && writeZeros(file, 4);
    return written ? 1 : 0;
}

int FadeArmorProcess::load(std::FILE* file)
{
    std::uint32_t version = 0, row = 0;
    std::int32_t fadeMode = 0, owner = -1;
    float elapsed = 0.0f;
    if (ItemProcess::load(file) != 1 || !readWord(file, version) || version != recordVersion ||
        !readFloat(file, elapsed) || !readWord(file, row) || !readInt(file, fadeMode) || !readInt(file, owner) ||
        !skipWords(file, 4))
        return 0;
    procType = ProcType;
    elapsedMs = elapsed;
    wearer.load(row);
    mode = fadeMode == FadeOut ? FadeOut : FadeIn;
    ownerPid = owner;
    return 1;
}

/*
 * Shared plumbing for beast clips, timers and corpses. A Clip becomes an AnimRequest, which
 * reaches the animation controller only after the body has passed its checks. The functions keep
 * no state of their own; the clock and the fade go through replaceable function pointers.
 */
#include "creatures/BeastSupport.h"

#include "core/Random.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/Combatant.h"
#include "platform/win/Time.h"
#include "world/Item.h"

namespace beast {

std::uint32_t now()
{
    // The count is unsigned and wraps, so callers should compare differences, not absolute times.
    return tickSource ? tickSource() : win::getTickCount();
}

AnimRequest request(const Clip& clip)
{
    AnimRequest request;
    request.animationId = clip.animation;
    request.startTime = clip.startMs;
    request.speed = clip.speed;
    // One blend time serves both rotation and translation.
    request.rotationBlend = clip.blendMs;
    request.translationBlend = clip.blendMs;
    request.lockFlags = clip.lockFlags;
    // Only the callbacks asked for are filled in; a beast that waits for a clip's end must request
    // it here.
    if (clip.contact)
        request.callbacks[CallbackContact] = {ContactCallback, 0, 0};
    if (clip.end)
        request.callbacks[CallbackAnimEnd] = {EndCallback, 0, 0};
    if (clip.loop)
        request.callbacks[CallbackLoop] = {LoopCallback, 0, 0};
    return request;
}

bool play(const Combatant& combatant, const AnimRequest& request, bool immediate)
{
    Item* body = combatant.bodyItem();
    if (request.animationId == -1 || !body || !(body->flags() & Item::flagShown))
        return false;
    QOAnimCon* anim = body->getAnimController();
    if (!anim)
        return false;
    return immediate ? anim->playAnimation(request) : anim->transitionToAnimation(request);
}

bool play(const Combatant& combatant, const Clip& clip)
{
    return play(combatant, request(clip));
}

void fadeCorpse(Combatant& combatant)
{
    Item* body = combatant.bodyItem();
    if (!body)
        return;
    // Solidity is dropped before the hook is tested, so the corpse stops blocking even when no
    // fade is installed.
    body->setFlagWord(body->flags() & ~Item::flagSolid);
    if (Combatant::itemFades.fadeOut)
        Combatant::itemFades.fadeOut(-1, static_cast<std::uint32_t>(combatant.corpseFadeTime), body,
                                     static_cast<std::uint32_t>(combatant.corpseFadeParam), 0, 0);
}

bool chance(int n)
{
    // chance(4) draws 0 to 3 and is true for 1, 2 and 3; chance(1) can only draw 0 and is false.
    return randomInRange(0, n - 1) != 0;
}

} // namespace beast

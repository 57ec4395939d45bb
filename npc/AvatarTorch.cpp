/*
 * Runs a carried torch from lighting to burn-out. light() binds bearer and torch, settles the burn
 * time from the torch's property and flags, and hands a light to the light manager; run() then
 * takes half a second off per step and lets updateLight() shade the light near the end. At zero,
 * run() swaps the torch type where a spent one exists, calls putOut() and terminates. lightColour_
 * ties these steps together: the light is looked up by bearer and colour, so a colour change has
 * to go through updateLight(), which sets both.
 */
#include "npc/AvatarTorch.h"

#include "core/RegistryManager.h"
#include "core/SaveFields.h"
#include "core/WorldPoint.h"
#include "effects/Poof.h"
#include "effects/PoofEmitter.h"
#include "effects/WorldEffects.h"
#include "motion/movement/MovementCon.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCRecord.h"
#include "platform/win/Time.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cmath>

using namespace savefields;

namespace avatartorch {

// The torch types by their look.
enum class Kind { Oil, Flaming, Spent, Other };

// burnSeconds is both the time a fresh torch gets and the cap for one lit again.
struct TorchLook {
    Kind kind;
    float burnSeconds;
    int red, green, blue;
    float radius;
    float falloff;
    Vector3 offset;
    bool flicker;
};

// Types 574 and 863 are what run() turns 575 and 864 into. An unlisted type gets 0 burn seconds,
// so light() caps its time at 0 and the first counted step of run() ends it.
TorchLook lookOf(int type)
{
    switch (type) {
    case 575:
    case 864:
        return {Kind::Oil, 600.0f, 255, 180, 90, 400.0f, 0.5f, Vector3(30.0f, 0.0f, 30.0f), false};
    case 576:
        return {Kind::Flaming, 240.0f, 255, 240, 90, 400.0f, 0.0f, Vector3(30.0f, -30.0f, 30.0f), true};
    case 574:
    case 863:
        return {Kind::Spent, 600.0f, 0, 0, 0, 0.0f, 0.0f, Vector3(), false};
    default:
        return {Kind::Other, 0.0f, 0, 0, 0, 0.0f, 0.0f, Vector3(), false};
    }
}

constexpr int FlameEffect = 6;
constexpr float FlameParticle = 4493.0f;
constexpr std::uint32_t LightFlags = LightSource::ScaledReach | LightSource::FollowsOrientation;

// The -1 for a bearer without a controller matches neither water travel type in run().
int defaultTravelType(Item* bearer)
{
    const QOMovementCon* controller = movementControllerOf(bearer);
    return controller ? controller->getTravelType() : -1;
}

} // namespace avatartorch

AvatarTorch::AvatarTorch()
{
    procType = ProcType;
    setName("AvatarTorch");
}

// Callers subtract these ticks as unsigned values, so a counter wrap does no harm: from 0xFFFFFF00
// to 0x100 still gives 512 ms.
std::uint32_t AvatarTorch::now() const
{
    return tickCount ? tickCount() : win::getTickCount();
}

// Read through the handle on each call; -1 for a missing torch falls into the default cases.
int AvatarTorch::torchType() const
{
    const Item* item = torch_.get();
    return item ? item->type() : -1;
}

LightSource* AvatarTorch::findLight() const
{
    if (!lightManager)
        return nullptr;
    return lightManager->findItemLight(bearer_.getIndex(), lightColour_[0], lightColour_[1], lightColour_[2]);
}

void AvatarTorch::light(const ItemHandle& bearer, const ItemHandle& torch, int node)
{
    bearer_ = bearer;
    torch_ = torch;
    Item* bearerItem = bearer_.get();
    Item* torchItem = torch_.get();
    // The bearer is registered even when the torch is gone; in that case no light is made.
    if (bearerItem)
        addItem(bearerItem);
    if (!torchItem)
        return;
    const avatartorch::TorchLook look = avatartorch::lookOf(torchItem->type());
    // Going through unsigned turns a negative property into a huge number, which the cap below
    // brings down to the full burn time.
    burnLeft_ = static_cast<float>(static_cast<std::uint32_t>(torchItem->getProperty(BurnProperty)));
    maxBurn_ = look.burnSeconds;
    if (burnLeft_ > maxBurn_) {
        burnLeft_ = maxBurn_;
        torchItem->setProperty(BurnProperty, static_cast<std::int32_t>(maxBurn_));
    }
    // A first lighting ignores the stored property and grants the full time. Later lightings keep
    // what was left, so a 575 torch put out with 120 seconds still has 120.
    if (!(torchItem->flags() & LitBeforeFlag)) {
        burnLeft_ = maxBurn_;
        torchItem->setProperty(BurnProperty, static_cast<std::int32_t>(maxBurn_));
        torchItem->setFlagWord(torchItem->flags() | LitBeforeFlag);
    }
    torchItem->setFlagWord(torchItem->flags() | LitFlag);

    lightRadius_ = look.radius;
    baseColour_[0] = static_cast<std::uint8_t>(look.red);
    baseColour_[1] = static_cast<std::uint8_t>(look.green);
    baseColour_[2] = static_cast<std::uint8_t>(look.blue);
    LightSource::Params params;
    params.red = look.red;
    params.green = look.green;
    params.blue = look.blue;
    params.position = bearerItem ? Vector3::fromPosition(bearerItem->getWorldPosition()) : Vector3();
    params.falloff = look.falloff;
    params.radius = look.radius;
    params.flags = avatartorch::LightFlags | (look.flicker ? LightSource::Animated : 0u);
    auto* made = new LightSource(params);
    made->setOffset(look.offset);
    if (look.flicker) {
        made->setFlickerRate(12.0f);
        made->setFlickerDepth(0.4f);
        made->setFlickerMode(1);
        made->setFlickerTint(0.15f);
    }
    // Must come before adoption: it fills lightColour_, the key for later lookups, and gives a
    // nearly spent torch its dimmed look from the start.
    updateLight(*made);
    // The manager takes the light over; without one nothing would hold it, so it is deleted here.
    if (lightManager)
        lightManager->adoptLight(made, bearer_.getIndex(), false);
    else
        delete made;

    flameEffect_ = 0;
    // The sixth parameter is worked out once from the burn time: 240 seconds left gives (240 + 10)
    // * 15 = 3750. If no emitter is made, flameEffect_ stays 0 and putOut() has no flame to stop.
    if (look.kind == avatartorch::Kind::Flaming && bearerItem) {
        const int flameNode = registryManager ? registryManager->getNumber("NODE_TORCHFLAME") : 0;
        const float parameters[12] = {0.0f, 3.0f, 0.0f, 1.0f, static_cast<float>(flameNode),
                                      (burnLeft_ + 10.0f) * 15.0f, 0.0f, avatartorch::FlameParticle, -1.0f,
                                      static_cast<float>(node), -1.0f, -1.0f};
        if (PoofEmitter* flame = createWorldEffectAtItem(avatartorch::FlameEffect, 0, bearerItem, parameters))
            flameEffect_ = flame->getEffectId();
    }
}

// The factor c is 1 down to fifteen seconds and then falls in a straight line. With 7.5 seconds
// left c is 0.5, so type 576 gets red 217, green 170, blue 64 and radius 225. Unlisted types stay
// white at radius 400.
void AvatarTorch::updateLight(LightSource& light)
{
    const float c = burnLeft_ >= DimmingSeconds ? 1.0f : burnLeft_ / DimmingSeconds;
    float red = 255.0f, green = 255.0f, blue = 255.0f, radius = 400.0f;
    switch (torchType()) {
    case 574:
    case 575:
    case 863:
    case 864:
        red = 180.0f + 75.0f * c;
        green = 180.0f;
        blue = 90.0f;
        radius = 50.0f + 350.0f * c;
        break;
    case 576:
        red = 180.0f + 75.0f * c;
        green = 100.0f + 140.0f * c;
        blue = 38.0f + 52.0f * c;
        radius = 50.0f + 350.0f * c;
        break;
    default:
        break;
    }
    // Truncated to bytes first, so that the light receives exactly the values kept as its lookup
    // key.
    lightColour_[0] = static_cast<std::uint8_t>(std::clamp(std::trunc(red), 0.0f, 255.0f));
    lightColour_[1] = static_cast<std::uint8_t>(std::clamp(std::trunc(green), 0.0f, 255.0f));
    lightColour_[2] = static_cast<std::uint8_t>(std::clamp(std::trunc(blue), 0.0f, 255.0f));
    // Called while the light still has its old colour and radius.
    if (lightManager)
        lightManager->invalidateAroundLight(&light, false, 0);
    light.setColour(lightColour_[0], lightColour_[1], lightColour_[2]);
    light.setRadius(radius);
}

void AvatarTorch::putOut()
{
    if (lightManager)
        lightManager->removeLightByColour(bearer_.getIndex(), lightColour_[0], lightColour_[1], lightColour_[2], false);
    // Clearing the id keeps a second call from stopping the effect again.
    if (flameEffect_ != 0) {
        if (Poof::exists())
            Poof::stopEffect(flameEffect_, false);
        flameEffect_ = 0;
    }
}

void AvatarTorch::run()
{
    const std::uint32_t tick = now();
    // lastTick_ moves to the current tick, not on by 500, so a late frame costs one step: after a
    // 1300 ms gap the torch loses 0.5 seconds.
    if (tick - lastTick_ < StepMs)
        return;
    lastTick_ = tick;
    burnLeft_ -= 0.5f;
    Item* bearerItem = bearer_.get();
    const int travel = bearerItem ? (bearerTravelType ? bearerTravelType : avatartorch::defaultTravelType)(bearerItem) : -1;
    // Zeroing the time here makes the same step fall through to the burn-out code below.
    if (travel == QOMovementCon::TREADWATER || travel == QOMovementCon::SWIM)
        burnLeft_ = 0.0f;
    Item* torchItem = torch_.get();
    // The property holds whole seconds, cut off: 14.5 is stored as 14, and the final -0.5 as 0.
    if (torchItem)
        torchItem->setProperty(BurnProperty, static_cast<std::int32_t>(burnLeft_));
    if (burnLeft_ > 0.0f) {
        if (burnLeft_ < DimmingSeconds)
            if (LightSource* found = findLight())
                updateLight(*found);
        return;
    }
    // Kept in a local because setType() changes the torch while the old type is still needed to
    // pick the model. Type 576 has no spent type and simply goes out.
    const int type = torchType();
    NPCRecord* npc = bearerItem && bearerItem->type() < Type::npcTypeCount ? getNpcRecord(bearerItem->type()) : nullptr;
    if (type == 575 || type == 864) {
        torch_.setType(type == 575 ? 574 : 863);
        if (npc)
            npc->swapSlotModel(0, type == 575 ? 63 : 357);
    }
    putOut();
    terminate();
}

int AvatarTorch::save(std::FILE* file)
{
    // Tick counts mean nothing in another session, so the time since the last step is stored; 0
    // stands for no step yet.
    const std::uint32_t since = lastTick_ != 0 ? now() - lastTick_ : 0;
    const bool ok = ItemProcess::save(file) == 1 && writeInt(file, SaveVersion) && writeWord(file, bearer_.save()) &&
                    writeWord(file, torch_.save()) && writeFloat(file, maxBurn_) && writeFloat(file, burnLeft_) &&
                    writeWord(file, since) && writeFloat(file, lightRadius_) && writeBytes(file, baseColour_, 3) &&
                    writeBytes(file, lightColour_, 3) && writeInt(file, flameEffect_);
    return ok ? 1 : 0;
}

// Values are read into locals in the order save() wrote them and copied to the fields after all
// checks, so a short or mismatched record leaves this class's own fields as they were.
int AvatarTorch::load(std::FILE* file)
{
    std::int32_t version = -1;
    std::uint32_t bearer = 0, torch = 0, since = 0;
    float maxBurn = 0.0f, burnLeft = 0.0f, radius = 0.0f;
    std::uint8_t base[3] = {}, colour[3] = {};
    std::int32_t flame = 0;
    if (ItemProcess::load(file) != 1 || !readInt(file, version) || version != SaveVersion ||
        !readWord(file, bearer) || !readWord(file, torch) || !readFloat(file, maxBurn) ||
        !readFloat(file, burnLeft) || !readWord(file, since) || !readFloat(file, radius) ||
        !readBytes(file, base, 3) || !readBytes(file, colour, 3) || !readInt(file, flame))
        return 0;
    // An infinite burn time would never count down.
    if (!std::isfinite(maxBurn) || !std::isfinite(burnLeft) || !std::isfinite(radius))
        return 0;
    bearer_.load(bearer);
    torch_.load(torch);
    maxBurn_ = maxBurn;
    burnLeft_ = burnLeft;
    // Rebuilds a tick equally far back: with 320 ms stored, the next step is due 180 ms after
    // loading.
    lastTick_ = since != 0 ? now() - since : 0;
    lightRadius_ = radius;
    std::copy(base, base + 3, baseColour_);
    std::copy(colour, colour + 3, lightColour_);
    flameEffect_ = flame;
    return 1;
}

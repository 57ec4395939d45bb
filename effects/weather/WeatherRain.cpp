// WeatherSystem: rain drops and splashes, wind and gusts, thunder and lightning strikes.

#include "effects/WeatherSystem.h"

#include "core/CrashBox.h"
#include "core/Quaternion.h"
#include "effects/WorldEffects.h"
#include "effects/weather/WeatherWorld.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "scene/WorldView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float HalfPi = 1.5707963f;
constexpr int DropType = 4226;
constexpr int SplashType = 4227;
constexpr int AlternativeDropType = 5528;
constexpr int AlternativeSplashType = 5527;
constexpr int LightningEffect = 3;

// The model leaves the draw list before it is deleted, so the list never holds a dead pointer.
// Clearing the caller's pointer makes a second call harmless.
void deleteModel(WorldView* view, Element*& model)
{
    if (!model)
        return;
    if (view)
        view->removeFromDrawList(model);
    delete model;
    model = nullptr;
}

} // namespace

// Frees the splash as well as the drop, since a slot can own both at the same time.
void WeatherSystem::freeDrop(int slot)
{
    RainDrop& drop = drops[static_cast<std::size_t>(slot)];
    deleteModel(view_, drop.dropModel);
    deleteModel(view_, drop.splashModel);
    dropActive[static_cast<std::size_t>(slot)] = 0;
}

// Moves falling drops, turns landings into splashes, and refills empty slots up to a target set by
// storm strength. t is a reading of the day's clock.
void WeatherSystem::updateDrops(float t)
{
    float dt = t - lastDropTime;
    lastDropTime = t;
    // The day's clock wraps at midnight: the drops fall on across it, and the splashes made before
    // it end by the new day's clock.
    if (dt < 0.0f) {
        dt += static_cast<float>(ClockUnitsPerDay);
        for (RainDrop& drop : drops)
            if (drop.splashModel)
                drop.splashEndTime -= static_cast<float>(ClockUnitsPerDay);
    }
    // The number of slots wanted: a strength of 0.5 or less gives none, 0.75 gives 128.
    dropTarget = (stormFlags & NoStormSound) ? 0 : static_cast<std::int32_t>((localStrength - 0.5f) * 512.0f);
    WeatherWorld& world = WeatherWorld::get();
    const bool alternative = (stormFlags & AlternativeDrops) != 0;
    // Reset when the rain stops, so the next heavy rain is reported again.
    if (dropTarget <= 0)
        rainReachedGround = false;
    // A loaded game's rain, whose drops are not saved, falls at once through the whole height it
    // fell through when saved, instead of starting anew at the top.
    if (refillDrops_) {
        refillDrops_ = false;
        for (int i = 0; i < std::min(dropTarget, MaxDrops); ++i)
            if (!dropActive[static_cast<std::size_t>(i)])
                spawnPartWayDown(i);
    }
    for (int i = 0; i < MaxDrops; ++i) {
        RainDrop& drop = drops[static_cast<std::size_t>(i)];
        // Splashes are timed separately from dropActive, so an old splash can still show while the
        // slot's next drop is falling.
        if (drop.splashModel && drop.splashEndTime < t)
            deleteModel(view_, drop.splashModel);
        if (dropActive[static_cast<std::size_t>(i)]) {
            const Vector3 next = drop.position + drop.velocity * (dt * 0.001f);
            if (next.z < drop.floorZ || world.insideSpace(next)) {
                drop.position = next;
                // The drop model stays allocated in its slot for spawnDrop to reuse; it only stops
                // being drawn.
                if (view_ && drop.dropModel)
                    view_->removeFromDrawList(drop.dropModel);
                dropActive[static_cast<std::size_t>(i)] = 0;
                // The first drop of heavy rain that fell the whole way down: the rain now fills the
                // view's height.
                if (!rainReachedGround && drop.heavy && next.z < world.cameraTarget().z) {
                    rainReachedGround = true;
                    logMessage("weather: heavy rain reaches the ground");
                }
                // The limit is pi/6. impactAngle is either 0 or pi/2, so only drops marked for a
                // splash pass.
                if (drop.impactAngle < 0.5235988f) {
                    deleteModel(view_, drop.splashModel);
                    // release() passes ownership to the slot's raw pointer, which deleteModel must
                    // free. The old splash is deleted first because the slot holds only one.
                    drop.splashModel = world.buildTypeElement(alternative ? AlternativeSplashType : SplashType).release();
                    if (drop.splashModel) {
                        drop.splashModel->setOrientation(Quaternion());
                        std::fill(drop.splashModel->colour, drop.splashModel->colour + 3, 1.5f);
                        // Placed at the landing height and not at next.z, which may already lie
                        // below the surface.
                        drop.splashModel->setPosition(Vector3(next.x, next.y, drop.floorZ));
                        if (view_)
                            view_->addToDrawList(drop.splashModel);
                    }
                    drop.splashEndTime = t + 500.0f;
                }
            } else {
                drop.position = next;
                if (drop.dropModel)
                    drop.dropModel->setPosition(next - drop.dropModel->centre);
            }
            continue;
        }
        // A chance of 7 in 37 per call staggers the starts so the drops do not fall in one sheet.
        // Slots beyond the target are not refilled, but their drops finish falling, so rain thins
        // out gradually.
        if (i < dropTarget && random() % 37 < 7)
            spawnDrop(i);
    }
}

// Starts a drop 1400 above the camera target and settles in advance where it will land and whether
// it splashes. updateDrops then only compares heights.
void WeatherSystem::spawnDrop(int slot)
{
    WeatherWorld& world = WeatherWorld::get();
    RainDrop& drop = drops[static_cast<std::size_t>(slot)];
    const Vector3 target = world.cameraTarget();
    drop.position = target + Vector3(static_cast<float>(random() % 1024 - 512), static_cast<float>(random() % 1024 - 512), 1400.0f);
    drop.velocity = Vector3(0.0f, 0.0f, -960.0f);
    drop.floorZ = target.z - 200.0f;
    drop.impactAngle = HalfPi;
    drop.heavy = dropTarget >= MaxDrops / 2;
    const int r = random() % 123;
    if (r >= 45) {
        // Under cover, these drops get their starting height as floor and end on their first
        // downward move, without a splash unless water sets one below.
        if (world.avatarHasBody() && world.avatarCovered())
            drop.floorZ = drop.position.z;
    } else if (world.avatarHasBody()) {
        Vector3 stop;
        // Only drops with r below 45, that is 45 values out of 123, sweep for an obstacle. A
        // result below 1 means the path was cut short, so the drop lands and splashes there.
        const float free = world.sweepAvatarBody(drop.position, Vector3(drop.position.x, drop.position.y, drop.floorZ), stop);
        if (free < 1.0f) {
            drop.impactAngle = 0.0f;
            drop.floorZ = stop.z;
        }
    }
    // Checked last so that water lying above the floor found so far wins.
    if (const std::optional<float> water = world.waterSurface(drop.position.x, drop.position.y); water && *water > drop.floorZ) {
        drop.floorZ = *water;
        drop.impactAngle = 0.0f;
    }
    const int type = (stormFlags & AlternativeDrops) ? AlternativeDropType : DropType;
    // The model is rebuilt only when it is missing or the drop type has changed since it was made.
    if (!drop.dropModel || drop.dropModelType != type) {
        deleteModel(view_, drop.dropModel);
        drop.dropModel = world.buildTypeElement(type).release();
        drop.dropModelType = type;
        if (drop.dropModel) {
            drop.dropModel->setOrientation(Quaternion::fromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), HalfPi));
            std::fill(drop.dropModel->colour, drop.dropModel->colour + 3, 1.5f);
            drop.dropModel->flags |= Element::FlagGhost;
            drop.dropModel->setAlpha(128);
        }
    }
    if (drop.dropModel) {
        // Subtracting the centre puts the middle of the model, not its origin, at the drop's
        // position.
        drop.dropModel->setPosition(drop.position - drop.dropModel->centre);
        if (view_)
            view_->addToDrawList(drop.dropModel);
    }
    dropActive[static_cast<std::size_t>(slot)] = 1;
}

void WeatherSystem::spawnPartWayDown(int slot)
{
    spawnDrop(slot);
    RainDrop& drop = drops[static_cast<std::size_t>(slot)];
    const float fallen = static_cast<float>(random() % 1000) / 1000.0f;
    // Must follow spawnDrop, which sets the floor. The drop skips between 0 and 99.9 percent of
    // its fall, so refilled rain is spread over the height at once.
    drop.position.z -= (drop.position.z - drop.floorZ) * fallen;
    if (drop.dropModel)
        drop.dropModel->setPosition(drop.position - drop.dropModel->centre);
}

void WeatherSystem::gust(int amount)
{
    windStrength = std::min(windStrength + amount, 255);
    if (windTemplate < 0)
        return;
    WeatherWorld& world = WeatherWorld::get();
    std::int32_t key = 0;
    // The volume is set only when the call returned 0, since otherwise key may not belong to a
    // playing sound.
    if (world.playTemplate(windTemplate, windCategories[1], false, key) == 0)
        world.setSampleVolume(key, static_cast<int>(static_cast<float>(randomInRange(40, 50)) * 0.3f * cinematicScale()));
}

// Runs a repeating cycle on three ticks: the sound starts at gustSoundTick, strength builds from
// nextGustTick, and at gustEndTick the next cycle is planned. The decay below runs on every call
// above ground.
void WeatherSystem::updateWind()
{
    WeatherWorld& world = WeatherWorld::get();
    if (underground) {
        windStrength = 0;
        return;
    }
    if (windStrength > 0)
        windStrength = std::max(windStrength - (state == Storming ? 10 : 1), 0);
    const std::uint32_t now = world.tickCount();
    // gustSoundStarted allows one sound per cycle and is cleared when the next cycle is planned.
    // No wind sound starts while the underwater sound is on.
    if (now > gustSoundTick && !gustSoundStarted && !underwaterSoundOn && windTemplate >= 0) {
        int category = 0, pitch = 0;
        float volume = 0.0f;
        if (state == Storming) {
            category = 2;
            pitch = randomInRange(90, 120);
            // Volume follows pitch: a pitch of 90 gives 12 before cinematicScale() is applied.
            volume = static_cast<float>(pitch - 10) * 0.5f * 0.3f;
        } else if (state == Clear) {
            pitch = randomInRange(50, 100);
            volume = static_cast<float>(randomInRange(5, 10)) * 0.3f;
        } else {
            category = 1;
            pitch = randomInRange(80, 100);
            volume = static_cast<float>(pitch) * 0.3f * 0.3f;
        }
        gustSoundKey = 0;
        world.playTemplate(windTemplate, windCategories[category], false, gustSoundKey);
        world.setSamplePitch(gustSoundKey, pitch);
        world.setSampleVolume(gustSoundKey, static_cast<int>(volume * cinematicScale()));
        gustSoundStarted = 1;
    }
    if (now > nextGustTick)
        windStrength = std::min(windStrength + gustStep, 255);
    if (now > gustEndTick) {
        int length = 50;
        switch (state) {
        case Clear:
            gustStep = 8;
            nextGustTick = now + 3000 + static_cast<std::uint32_t>(randomInRange(0, 8000));
            break;
        case Overcast:
        case Misty:
            gustStep = 10;
            nextGustTick = now + 8000 + static_cast<std::uint32_t>(randomInRange(0, 8000));
            break;
        case Raining:
            gustStep = 25;
            nextGustTick = now + 5000 + static_cast<std::uint32_t>(randomInRange(0, 3000));
            length = 250 + randomInRange(0, 150);
            break;
        // Storming lands here, with the strongest steps, the shortest base pause and the longest
        // gusts.
        default:
            gustStep = 25 + randomInRange(1, 25);
            nextGustTick = now + 2000 + static_cast<std::uint32_t>(randomInRange(0, 5000));
            length = 1000 + randomInRange(0, 1000);
            break;
        }
        // Calmer weather sometimes gets an extra pause. The comparison relies on the enumerators'
        // order, with the calmer states before Raining.
        if (state < Raining && randomInRange(0, 10) > 8)
            nextGustTick += 3000 + static_cast<std::uint32_t>(randomInRange(0, 10000));
        gustSoundStarted = 0;
        gustEndTick = nextGustTick + static_cast<std::uint32_t>(length);
        // The sound leads the gust by 500 ticks. All three ticks derive from nextGustTick, so this
        // must come after the extra pause.
        gustSoundTick = nextGustTick - 500;
    }
    // Three values from 0 to 6 less 9 give -9 to 9 centred on 0, so the direction wanders by at
    // most 0.09 radians per call without favouring a side.
    windAngle += static_cast<float>(random() % 7 + random() % 7 + random() % 7 - 9) * 0.01f;
    windX = std::cos(windAngle) * static_cast<float>(windStrength);
    windY = std::sin(windAngle) * static_cast<float>(windStrength);
}

// Lights the sky, queues the thunder and, if the point is in front of the camera, draws the bolt.
// updateThunder later plays the sound and fades the light.
void WeatherSystem::strike(std::uint32_t clockTime, const Vector3& at)
{
    if (stormFlags & NoLightning)
        return;
    WeatherWorld& world = WeatherWorld::get();
    // One value from 0 to 255 sets both brightness and duration: 200 starts at colour 200 and
    // fades over 200 clock units.
    const int c = (random() % 28823) & 0xFF;
    flashLastTime = static_cast<float>(clockTime);
    Vector3 point = at;
    const float reach = stormRadius;
    if (flashLight_) {
        // A strike during a flash does not add a second light; it can only lengthen the one that
        // is burning.
        flashRemaining = std::max(flashRemaining, static_cast<float>(c) * 0.001f);
    } else if (world.running()) {
        // At least 1, because a modulo by 0 would be undefined for a tiny radius.
        const int span = std::max(static_cast<int>(reach / 2.0f), 1);
        // Scatters the strike by up to about a quarter of the radius to either side on x and y.
        point += Vector3(static_cast<float>(random() % span) - reach / 4.0f, static_cast<float>(random() % span) - reach / 4.0f,
                         world.cameraTarget().z + 1000.0f);
        flashLight_ = addSkyLight(c, c, c, 0.5f, point);
        if (lightManager)
            lightManager->invalidateViewLighting(true, 0);
        flashRemaining = static_cast<float>(c) * 0.001f;
    }
    const Vector3 avatar = world.avatarPosition().value_or(world.cameraTarget());
    const float d = (point - avatar).length();
    // Beyond the storm's radius the thunder is silent, never negative; its time wraps by the day.
    const float volume = std::max((reach - d) / reach * 20.0f, 0.0f);
    // The delay grows with distance: 10000 units away gives 471 clock units. The sum is 64 bits
    // wide and is reduced to the day only when queued.
    const std::int64_t when = static_cast<std::int64_t>(d * 0.0471413f) + static_cast<std::int64_t>(flashLastTime);
    queueThunder(volume, point, static_cast<std::int32_t>(when % ClockUnitsPerDay));

    Vector3 bottom = point;
    const Vector3 eye = world.cameraEye();
    const Vector3 v = bottom - eye;
    const Vector3 direction = world.viewDirection();
    // A point behind the camera gets no bolt, but its flash and thunder are already set up above.
    if (v.dot(direction) <= 0.0f)
        return;
    const float limit = 1.5f * static_cast<float>(world.cameraDistance());
    const float length = v.length();
    // A distant bolt is drawn nearer along the same line of sight, so it appears in the same
    // direction but stays within 1.5 camera distances.
    if (length > limit && length > 0.0f)
        bottom = eye + v * (limit / length);
    const Vector3 top(bottom.x + static_cast<float>(random() % 200 - 50), bottom.y + static_cast<float>(random() % 200 - 50),
                      bottom.z + 500.0f);
    if (world.insideSpace(bottom))
        return;
    createWorldEffectBetweenPoints(LightningEffect, 0, top, bottom, nullptr);
}

// Plays the thunder that has come due and fades the flash. Thunder comes first because it must
// play even when no flash is burning.
void WeatherSystem::updateThunder(std::uint32_t clockTime)
{
    WeatherWorld& world = WeatherWorld::get();
    ThunderNode node;
    // Several strikes can fall due between two calls, so nodes are taken until none is left.
    while (thunderQueue.popDue(static_cast<std::int32_t>(clockTime), ClockUnitsPerDay, node)) {
        std::int32_t key = 0;
        world.playTemplate(stormSoundTemplate, thunderCategory, false, key);
        world.setSampleVolume(key, static_cast<int>(node.volume * cinematicScale()));
    }
    if (!flashLight_)
        return;
    // A negative difference means the clock passed midnight since the last call; one day is added
    // to get the true time elapsed.
    float e = static_cast<float>(clockTime) - flashLastTime;
    if (e < 0.0f)
        e += static_cast<float>(ClockUnitsPerDay);
    flashLastTime = static_cast<float>(clockTime);
    flashRemaining -= e * 0.001f;
    if (flashRemaining > 0.0f) {
        // Undoes the 0.001 used in strike, so the colour drops by one per clock unit and reaches
        // black as the time runs out.
        const int b = static_cast<int>(flashRemaining * 1000.0f);
        flashLight_->setColour(b, b, b);
    } else {
        removeLight(flashLight_);
        // The view's lighting was computed with the flash in it and has to be redone once that
        // light is gone.
        if (lightManager)
            lightManager->invalidateViewLighting(true, 0);
    }
}

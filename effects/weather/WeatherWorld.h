#pragma once
// What the weather asks of the game around it: the clock, the map, the camera and its water, the
// avatar's cover, enclosed spaces, sounds and sky models. The game installs its implementation;
// without one the null world answers "no game" (no sound plays, no model is built, the camera
// stands at the origin), and the weather still keeps its state.

#include "core/Vector3.h"

#include <cstdint>
#include <memory>
#include <optional>

class Element;
class Item;

class WeatherWorld {
public:
    WeatherWorld();
    virtual ~WeatherWorld();

    // The installed world, or the null world.
    static WeatherWorld& get();
    // Installs a world (borrowed); null goes back to the null world.
    static void install(WeatherWorld* world);

    // The game object exists.
    virtual bool running() { return false; }
    // The current map's number (-1 without one), its terrain flags and the game mode.
    virtual int mapNumber() { return -1; }
    virtual int terrainFlags() { return 0; }
    virtual int gameMode() { return 0; }
    // The world clock: time of day in clock units (150 a game second) and the day count.
    virtual std::uint32_t clockTime() { return 0; }
    virtual std::int32_t day() { return 0; }
    // World milliseconds of the current frame (0 while time is stopped).
    virtual std::uint32_t frameStepMs() { return 0; }
    // Milliseconds of the tick counter.
    virtual std::uint32_t tickCount() { return 0; }
    virtual bool cinematicActive() { return false; }

    // The camera: its position, eye, target point, unit view direction, orbit distance, under-water flag.
    virtual Vector3 cameraPosition() { return {}; }
    virtual Vector3 cameraEye() { return {}; }
    virtual Vector3 cameraTarget() { return {}; }
    virtual Vector3 viewDirection() { return {0.0f, 1.0f, 0.0f}; }
    virtual int cameraDistance() { return 0; }
    virtual bool underwater() { return false; }
    // The terrain cell attribute (0 water, 1 swamp, 2 lava, 3 other liquid) at a point.
    virtual int cellAttribute(const Vector3&) { return 0; }
    // The water surface with its waves at x, y, or none where the map has no water.
    virtual std::optional<float> waterSurface(float, float) { return std::nullopt; }

    // The avatar's model position, or none.
    virtual std::optional<Vector3> avatarPosition() { return std::nullopt; }
    // An item's world position and a property of it (daylight-blocking items).
    virtual std::optional<Vector3> itemPosition(Item*) { return std::nullopt; }
    virtual std::int32_t itemProperty(Item*, int) { return 0; }
    // Whether the avatar has a physics body, and whether that body stands under cover.
    virtual bool avatarHasBody() { return false; }
    virtual bool avatarCovered() { return false; }
    // Sweeps the avatar's body from a point toward another: the free fraction (1 = unblocked)
    // and the stop point.
    virtual float sweepAvatarBody(const Vector3&, const Vector3& to, Vector3& stop)
    {
        stop = to;
        return 1.0f;
    }
    // An enclosed space contains the point.
    virtual bool insideSpace(const Vector3&) { return false; }

    // Sounds, answering as the sound manager does (0 done, 1 not found, 2 sound off). A zero key
    // gets a new one.
    virtual bool soundTemplate(const char*, std::int32_t&) { return false; }
    virtual bool soundCategory(const char*, std::uint8_t&) { return false; }
    virtual int playTemplate(std::int32_t, std::uint8_t, bool, std::int32_t&) { return 2; }
    virtual void stopSample(std::int32_t) {}
    virtual void setSampleVolume(std::int32_t, int) {}
    virtual void setSamplePitch(std::int32_t, int) {}

    // A new model of the item type's appearance, or none.
    virtual std::unique_ptr<Element> buildTypeElement(int);
    // The sky settings: HiResSky and GameMipMapLevel.
    virtual bool highResolutionSky() { return false; }
};

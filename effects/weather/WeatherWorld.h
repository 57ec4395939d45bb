#pragma once
// What the weather asks of the game around it: the clock, the map, the camera and its water, the
// avatar's cover, enclosed spaces, sounds and sky models. The game installs its implementation at
// set-up, before anything asks; tests install theirs.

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

    // The installed world; asking while none is installed stops the program.
    static WeatherWorld& get();
    // Installs a world (borrowed; null for none) and answers the one it replaced.
    static WeatherWorld* install(WeatherWorld* world);

    // The game object exists.
    virtual bool running() = 0;
    // The current map's number (-1 without one), its terrain flags and the game mode.
    virtual int mapNumber() = 0;
    virtual int terrainFlags() = 0;
    virtual int gameMode() = 0;
    // The world clock: time of day in clock units (150 a game second) and the day count.
    virtual std::uint32_t clockTime() = 0;
    virtual std::int32_t day() = 0;
    // World milliseconds of the current frame (0 while time is stopped).
    virtual std::uint32_t frameStepMs() = 0;
    // Milliseconds of the tick counter.
    virtual std::uint32_t tickCount() = 0;
    virtual bool cinematicActive() = 0;

    // The camera: its position, eye, target point, unit view direction, orbit distance, under-water flag.
    virtual Vector3 cameraPosition() = 0;
    virtual Vector3 cameraEye() = 0;
    virtual Vector3 cameraTarget() = 0;
    virtual Vector3 viewDirection() = 0;
    virtual int cameraDistance() = 0;
    virtual bool underwater() = 0;
    // The terrain cell attribute (0 water, 1 swamp, 2 lava, 3 other liquid) at a point.
    virtual int cellAttribute(const Vector3&) = 0;
    // The water surface with its waves at x, y, or none where the map has no water.
    virtual std::optional<float> waterSurface(float, float) = 0;

    // The avatar's model position, or none.
    virtual std::optional<Vector3> avatarPosition() = 0;
    // An item's world position and a property of it (daylight-blocking items).
    virtual std::optional<Vector3> itemPosition(Item*) = 0;
    virtual std::int32_t itemProperty(Item*, int) = 0;
    // Whether the avatar has a physics body, and whether that body stands under cover.
    virtual bool avatarHasBody() = 0;
    virtual bool avatarCovered() = 0;
    // Sweeps the avatar's body from a point toward another: the free fraction (1 = unblocked)
    // and the stop point.
    virtual float sweepAvatarBody(const Vector3& from, const Vector3& to, Vector3& stop) = 0;
    // An enclosed space contains the point.
    virtual bool insideSpace(const Vector3&) = 0;

    // Sounds, answering as the sound manager does (0 done, 1 not found, 2 sound off). A zero key
    // gets a new one.
    virtual bool soundTemplate(const char*, std::int32_t&) = 0;
    virtual bool soundCategory(const char*, std::uint8_t&) = 0;
    virtual int playTemplate(std::int32_t, std::uint8_t, bool, std::int32_t&) = 0;
    virtual void stopSample(std::int32_t) = 0;
    virtual void setSampleVolume(std::int32_t, int) = 0;
    virtual void setSamplePitch(std::int32_t, int) = 0;

    // A new model of the item type's appearance, or none.
    virtual std::unique_ptr<Element> buildTypeElement(int) = 0;
    // The sky settings: HiResSky and GameMipMapLevel.
    virtual bool highResolutionSky() = 0;
};

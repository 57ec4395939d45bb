/*
 * Stands in for the game around a WeatherSystem, so that a test drives the weather by setting
 * public fields and then calling it. The query overrides read those fields at the moment of the
 * call, so a change made between two updates is seen by the next one. Calls that would make sound
 * or build models land in containers for the test to inspect. The installed world is shared state:
 * the constructor puts this object in its place and the destructor puts the former one back, so
 * nested worlds must end in reverse order.
 */
#pragma once
// A weather world for tests: every answer is a field to set; sounds played and stopped are kept.
// Constructing one installs it and gives the weather a fresh state and a fixed seed.

#include "effects/WeatherSystem.h"
#include "effects/weather/WeatherWorld.h"
#include "scene/Element.h"
#include "tests/support/NullWeatherWorld.h"

#include <map>
#include <string>
#include <vector>

class WeatherTestWorld : public NullWeatherWorld {
public:
    explicit WeatherTestWorld(WeatherSystem& weather) : weather_(weather)
    {
        // Installed before init, which reads the tick count through the world. The fields already
        // hold their defaults here, since member initialisers run before the constructor's body.
        previousWorld_ = WeatherWorld::install(this);
        // Seeded ahead of init so that random draws made there repeat from run to run.
        weather_.seedRandom(7);
        weather_.init();
    }
    ~WeatherTestWorld() override
    {
        // Released while this world is still installed, so calls made during the teardown are
        // still answered and recorded here.
        weather_.releaseResources();
        WeatherWorld::install(previousWorld_);
    }

    struct Played {
        std::int32_t templateId;
        int category;
        bool loop;
        std::int32_t key;
    };

    bool running() override { return isRunning; }
    int mapNumber() override { return map; }
    int terrainFlags() override { return flags; }
    int gameMode() override { return mode; }
    std::uint32_t clockTime() override { return clock; }
    std::int32_t day() override { return dayCount; }
    std::uint32_t frameStepMs() override { return step; }
    std::uint32_t tickCount() override { return ticks; }
    bool cinematicActive() override { return cinematic; }
    Vector3 cameraPosition() override { return camera; }
    Vector3 cameraEye() override { return camera; }
    Vector3 cameraTarget() override { return target; }
    Vector3 viewDirection() override { return direction; }
    int cameraDistance() override { return distance; }
    bool underwater() override { return under; }
    int cellAttribute(const Vector3&) override { return attribute; }
    std::optional<float> waterSurface(float, float) override { return water; }
    std::optional<Vector3> avatarPosition() override { return avatar; }
    std::optional<Vector3> itemPosition(Item* item) override
    {
        auto it = positions.find(item);
        return it == positions.end() ? std::nullopt : std::optional<Vector3>(it->second);
    }
    // Indexing adds an item not yet in the map with a reach of 0, so a test need only set the ones
    // it cares about.
    std::int32_t itemProperty(Item* item, int id) override { return id == 82 ? reaches[item] : 0; }
    bool avatarHasBody() override { return body; }
    bool avatarCovered() override { return covered; }
    float sweepAvatarBody(const Vector3& from, const Vector3& to, Vector3& stop) override
    {
        ++sweeps;
        // A roof counts only strictly between the two heights, so just downward sweeps hit and the
        // divisor is above 0. From z 100 to 0 with a roof at 30, the stop is at z 30 and the
        // result is 70 / 100 = 0.7.
        if (roofZ && *roofZ < from.z && *roofZ > to.z) {
            stop = Vector3(to.x, to.y, *roofZ);
            return (from.z - *roofZ) / (from.z - to.z);
        }
        stop = to;
        return 1.0f;
    }
    bool insideSpace(const Vector3&) override { return inSpace; }
    bool soundTemplate(const char* name, std::int32_t& id) override
    {
        auto it = templates.find(name);
        if (it == templates.end())
            return false;
        id = it->second;
        return true;
    }
    bool soundCategory(const char* name, std::uint8_t& id) override
    {
        auto it = categories.find(name);
        if (it == categories.end())
            return false;
        id = static_cast<std::uint8_t>(it->second);
        return true;
    }
    int playTemplate(std::int32_t id, std::uint8_t category, bool loop, std::int32_t& key) override
    {
        // A key of 0 asks for a fresh one, from 100 up; any other is kept, so a replayed sample
        // stays under its key.
        if (key == 0)
            key = nextKey++;
        played.push_back({id, category, loop, key});
        return 0;
    }
    void stopSample(std::int32_t key) override { stopped.push_back(key); }
    void setSampleVolume(std::int32_t key, int percent) override { volumes[key] = percent; }
    void setSamplePitch(std::int32_t key, int pitch) override { pitches[key] = pitch; }
    std::unique_ptr<Element> buildTypeElement(int type) override
    {
        // Recorded even when buildModels is off and the caller gets null.
        built.push_back(type);
        return buildModels ? std::make_unique<Element>() : nullptr;
    }

    bool isRunning = true;
    int map = 1;
    int flags = 0;
    int mode = 3;
    // Runs at 150 units to the game second: noon is 43200 * 150. It moves apart from ticks, so a
    // test must advance each itself.
    std::uint32_t clock = 0;
    std::int32_t dayCount = 0;
    std::uint32_t step = 0;
    std::uint32_t ticks = 0;
    bool cinematic = false;
    Vector3 camera{1000.0f, 1000.0f, 0.0f};
    Vector3 target{1000.0f, 1000.0f, 0.0f};
    Vector3 direction{0.0f, 1.0f, 0.0f};
    int distance = 500;
    bool under = false;
    int attribute = 0;
    std::optional<float> water;
    std::optional<Vector3> avatar;
    bool body = false;
    bool covered = false;
    std::optional<float> roofZ;
    int sweeps = 0;
    bool inSpace = false;
    bool buildModels = false;
    std::map<std::string, int> templates;
    std::map<std::string, int> categories;
    std::vector<Played> played;
    std::vector<std::int32_t> stopped;
    std::map<std::int32_t, int> volumes;
    std::map<std::int32_t, int> pitches;
    std::vector<int> built;
    std::map<Item*, Vector3> positions;
    std::map<Item*, std::int32_t> reaches;
    std::int32_t nextKey = 100;

private:
    // Used again in the destructor, so the weather must outlive this object: declare it first, as
    // the fixtures do.
    WeatherSystem& weather_;
    WeatherWorld* previousWorld_ = nullptr;
};

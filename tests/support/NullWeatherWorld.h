#pragma once
// A weather world with no game in it, for tests' worlds to derive from: no clock runs, the camera
// stands at the origin looking along y, no sound plays (2: sound off) and no model is built; a
// test's world answers only what its test asks about.

#include "effects/weather/WeatherWorld.h"
#include "scene/Element.h"

class NullWeatherWorld : public WeatherWorld {
public:
    bool running() override { return false; }
    int mapNumber() override { return -1; }
    int terrainFlags() override { return 0; }
    int gameMode() override { return 0; }
    std::uint32_t clockTime() override { return 0; }
    std::int32_t day() override { return 0; }
    std::uint32_t frameStepMs() override { return 0; }
    std::uint32_t tickCount() override { return 0; }
    bool cinematicActive() override { return false; }

    Vector3 cameraPosition() override { return {}; }
    Vector3 cameraEye() override { return {}; }
    Vector3 cameraTarget() override { return {}; }
    Vector3 viewDirection() override { return {0.0f, 1.0f, 0.0f}; }
    int cameraDistance() override { return 0; }
    bool underwater() override { return false; }
    int cellAttribute(const Vector3&) override { return 0; }
    std::optional<float> waterSurface(float, float) override { return std::nullopt; }

    std::optional<Vector3> avatarPosition() override { return std::nullopt; }
    std::optional<Vector3> itemPosition(Item*) override { return std::nullopt; }
    std::int32_t itemProperty(Item*, int) override { return 0; }
    bool avatarHasBody() override { return false; }
    bool avatarCovered() override { return false; }
    float sweepAvatarBody(const Vector3&, const Vector3& to, Vector3& stop) override
    {
        stop = to;
        return 1.0f;
    }
    bool insideSpace(const Vector3&) override { return false; }

    bool soundTemplate(const char*, std::int32_t&) override { return false; }
    bool soundCategory(const char*, std::uint8_t&) override { return false; }
    int playTemplate(std::int32_t, std::uint8_t, bool, std::int32_t&) override { return 2; }
    void stopSample(std::int32_t) override {}
    void setSampleVolume(std::int32_t, int) override {}
    void setSamplePitch(std::int32_t, int) override {}

    std::unique_ptr<Element> buildTypeElement(int) override { return nullptr; }
    bool highResolutionSky() override { return false; }
};

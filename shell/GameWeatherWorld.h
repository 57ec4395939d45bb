#pragma once
// What the weather learns of the running game: clock, map, camera and water, the avatar's cover,
// enclosed spaces, sounds and sky models. Installed by the game's set-up for the program's life;
// without a game object it answers that no game runs.

#include "effects/weather/WeatherWorld.h"

class GameWeatherWorld : public WeatherWorld {
public:
    static GameWeatherWorld& instance();
    ~GameWeatherWorld() override;

    bool running() override;
    int mapNumber() override;
    int terrainFlags() override;
    int gameMode() override;
    std::uint32_t clockTime() override;
    std::int32_t day() override;
    std::uint32_t frameStepMs() override;
    std::uint32_t tickCount() override;
    bool cinematicActive() override;

    Vector3 cameraPosition() override;
    Vector3 cameraEye() override;
    Vector3 cameraTarget() override;
    Vector3 viewDirection() override;
    int cameraDistance() override;
    bool underwater() override;
    int cellAttribute(const Vector3& at) override;
    std::optional<float> waterSurface(float x, float y) override;

    std::optional<Vector3> avatarPosition() override;
    std::optional<Vector3> itemPosition(Item* item) override;
    std::int32_t itemProperty(Item* item, int id) override;
    bool avatarHasBody() override;
    bool avatarCovered() override;
    float sweepAvatarBody(const Vector3& from, const Vector3& to, Vector3& stop) override;
    bool insideSpace(const Vector3& point) override;

    bool soundTemplate(const char* name, std::int32_t& id) override;
    bool soundCategory(const char* name, std::uint8_t& id) override;
    int playTemplate(std::int32_t id, std::uint8_t category, bool loop, std::int32_t& key) override;
    void stopSample(std::int32_t key) override;
    void setSampleVolume(std::int32_t key, int percent) override;
    void setSamplePitch(std::int32_t key, int pitch) override;

    std::unique_ptr<Element> buildTypeElement(int type) override;
    bool highResolutionSky() override;
};

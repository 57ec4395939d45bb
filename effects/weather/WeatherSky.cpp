// WeatherSystem: the sky models and their drawing: domes blended by the time of day, the overcast
// dome, the sun disc and its glare, two moons with their phases; and the fade step of each frame.

#include "effects/WeatherSystem.h"

#include "core/Matrix34.h"
#include "core/Quaternion.h"
#include "effects/weather/LightingKeyframes.h"
#include "effects/weather/WeatherWorld.h"
#include "render/Rasterizer.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/LightManager.h"
#include "scene/Mesh.h"
#include "scene/ScreenOverlay.h"
#include "scene/WorldView.h"

#include <algorithm>
#include <cmath>

namespace {

// Draws the sky around the eye from timeOfDay and localStrength, using elements that
// buildSkyModels makes beforehand. drawSky leads: it blends two domes, lays the overcast dome over
// them, then calls drawSun, drawMoons and drawGlare as the hour allows. drawSun must run before
// drawGlare in a frame, because it sets the sunDirection and sunPosition that the glare reads. As
// localStrength grows, the overcast dome comes in while sun, moons and glare fade out. Depth
// writes are off while the models are drawn, so the flushes between layers keep their order.
constexpr float Pi = 3.14159265f;
constexpr int AllLists = 15;
constexpr int GlareOverlay = 0;
constexpr int NoMoonMap = 14;

// The dome types that differ between the two sky sets; the sun and moon types below serve both.
struct SkyTypes {
    int day, night, twilight, overcast;
};
constexpr SkyTypes HighResolution{3483, 3675, 3695, 4507};
constexpr SkyTypes LowResolution{3710, 3741, 3752, 4511};
constexpr int SunType = 4999;
constexpr int MoonOneTypes[8] = {5279, 5280, 5281, 5282, 5283, 5284, 5285, 5286};
constexpr int MoonTwoTypes[8] = {5265, 5272, 5273, 5274, 5275, 5276, 5277, 5278};
constexpr int MoonExtraTypes[3] = {5306, 5305, 5304};

// Null when the element, its root or the root's mesh is missing, so callers need only one test.
Mesh* rootMesh(Element* element)
{
    return element && element->root() ? element->root()->mesh() : nullptr;
}

// Sky alpha: the element's alpha, every vertex at model height 1 or more at that alpha and every
// lower one clear, per-vertex alpha on every material, drawn translucent.
void setSkyAlpha(Element& element, int alpha)
{
    element.setAlpha(alpha);
    if (Mesh* mesh = rootMesh(&element); mesh && mesh->hasRecord()) {
        const MeshRecord& record = mesh->record();
        for (MeshTriangle& triangle : mesh->getTriangles())
            for (MeshCorner& corner : triangle.corners) {
                // The index is checked against the record before the position is read; a corner
                // with an index out of range becomes clear.
                const bool high = corner.vertex >= 0 && corner.vertex < record.positionCount &&
                                  record.position(corner.vertex).z >= 1.0f;
                corner.colour[3] = static_cast<std::uint8_t>(high ? alpha : 0);
            }
        for (Material& material : mesh->getMaterials())
            material.flags |= Material::Blended;
    }
    element.flags |= Element::FlagGhost;
}

float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace

// Fills the element slots that the drawing methods index. A slot may hold null: the drawing code
// tests each model before using it.
void WeatherSystem::buildSkyModels()
{
    WeatherWorld& world = WeatherWorld::get();
    const SkyTypes& types = world.highResolutionSky() ? HighResolution : LowResolution;
    // The order must match the SkyModel values, since drawSky looks the domes up by those
    // enumerators.
    const int domeTypes[SkyModelCount] = {types.day, types.night, types.twilight, types.twilight, types.overcast, SunType};
    for (int i = 0; i < SkyModelCount; ++i) {
        sky[static_cast<std::size_t>(i)] = world.buildTypeElement(domeTypes[i]);
        Element* dome = sky[static_cast<std::size_t>(i)].get();
        if (!dome || i == SunDisc)
            continue;
        dome->flags |= 0x400;
        if (Mesh* mesh = rootMesh(dome))
            mesh->flags |= Mesh::Unlit;
    }
    for (int i = 0; i < 8; ++i) {
        // Slots 0 to 7 hold the first moon's phases and 8 to 15 the second's; drawMoons relies on
        // that offset of 8.
        moonModels[static_cast<std::size_t>(i)] = world.buildTypeElement(MoonOneTypes[i]);
        moonModels[static_cast<std::size_t>(8 + i)] = world.buildTypeElement(MoonTwoTypes[i]);
    }
    for (int i = 0; i < 3; ++i)
        moonExtras[static_cast<std::size_t>(i)] = world.buildTypeElement(MoonExtraTypes[i]);
}

namespace {

// Lights, places, turns, updates and projects one sky model.
void showModel(WorldView* view, Element* model, const Vector3& at, const Quaternion& turn, int alpha)
{
    // A missing model is skipped, so the other layers are still drawn. A negative alpha leaves the
    // model's own alpha as it is.
    if (!model)
        return;
    if (lightManager)
        lightManager->lightElement(*model);
    model->setPosition(at);
    model->setOrientation(turn);
    model->update();
    if (alpha >= 0)
        model->setAlpha(alpha);
    if (view)
        view->projectNodeMeshes(model->root());
}

} // namespace

void WeatherSystem::drawSky()
{
    // Stepped before the early returns below, so a fade goes on underground and when there is no
    // sky row to draw.
    if (fadeActive)
        stepFade();
    if (underground)
        return;
    int row = 0;
    float f = 0.0f;
    if (!LightingKeyframes::skyAt(timeOfDay, row, f))
        return;
    WeatherWorld& world = WeatherWorld::get();
    const SkyKeyframe& a = LightingKeyframes::sky[row];
    // The blend runs from this row to the one after it, so the row skyAt returns must never be the
    // last in the table.
    const SkyKeyframe& b = LightingKeyframes::sky[row + 1];
    static constexpr SkyModel domeOf[3] = {NightDome, TwilightDome, DayDome};
    Element* current = sky[domeOf[a.dome]].get();
    Element* next = sky[domeOf[b.dome]].get();
    const float yaw = (a.yaw + (b.yaw - a.yaw) * f) * Pi / 180.0f;

    float w = 0.0f;
    if (localStrength > 0.0f)
        w = clamp01((localStrength - 0.1f) * 4.0f);
    // The overcast weight is 0 up to a localStrength of 0.1 and full from 0.35; at 0.2 it is (0.2
    // - 0.1) * 4 = 0.4. At zero weight the dome is left out altogether.
    Element* overcast = w > 0.0f ? sky[OvercastDome].get() : nullptr;

    Vector3 place;
    if (view_) {
        place = view_->eye();
        // The domes follow the eye but sit 8 to 15 units below it. A far clip of 2500 gives 2500 *
        // 0.0008 - 12 = -10; from 5000 on it stays at -8.
        place.z += std::clamp(static_cast<float>(static_cast<int>(view_->farClip())) * 0.0008f - 12.0f, -15.0f, -8.0f);
    }
    const Quaternion turn = Quaternion::fromAxisAngle(Vector3(0.0f, 0.0f, 1.0f), yaw);

    if (overcast) {
        float u = w;
        // Between 5:30 and 7:30 u falls from 1 to 0, and between 16:30 and 18:30 it rises from 0
        // to 1, in place of the storm weight. The overcast dome thus brightens at dawn and darkens
        // at dusk: at 6:30 u is 0.5 and the colour factor 0.5. While the day dome is current the
        // factor stays 1.
        if (timeOfDay >= 19800 && timeOfDay < 27000)
            u = (27000.0f - static_cast<float>(timeOfDay)) / 7200.0f;
        else if (timeOfDay >= 59400 && timeOfDay < 66600)
            u = (static_cast<float>(timeOfDay) - 59400.0f) / 7200.0f;
        const float factor = current == sky[DayDome].get() ? 1.0f : 1.0f - u;
        std::fill(overcast->colour, overcast->colour + 3, factor);
    }
    auto place3 = [&](Element* dome) {
        if (!dome)
            return;
        if (lightManager)
            lightManager->lightElement(*dome);
        dome->setPosition(place);
        dome->setOrientation(turn);
    };
    place3(next);
    // When both rows name the same dome it is placed and projected once, at full alpha; otherwise
    // the outgoing dome fades by 1 - f.
    if (current != next && current) {
        place3(current);
        setSkyAlpha(*current, static_cast<int>((1.0f - f) * 255.0f));
    }
    if (next)
        setSkyAlpha(*next, 255);

    Rasterizer* rasterizer = view_ ? view_->rasterizer() : nullptr;
    // The sky models stand close to the eye, so depth written by them could hide farther scenery.
    // Writing is turned on again after the moons; a return added in between would leave it off.
    if (rasterizer)
        rasterizer->setDepthWrite(false);
    auto project = [this](Element* dome) {
        if (!dome)
            return;
        dome->update();
        if (view_)
            view_->projectNodeMeshes(dome->root());
    };
    // Full overcast covers the domes, so they are not projected then. The overcast dome itself is
    // drawn even when noSkyMapSeen is set.
    if (w < 1.0f && !noSkyMapSeen) {
        if (current != next)
            project(current);
        project(next);
    }
    if (overcast) {
        // Puts the domes on the screen first, so that the translucent overcast dome blends over
        // them.
        if (rasterizer)
            rasterizer->flush(AllLists);
        overcast->setAlpha(static_cast<int>(w * 255.0f));
        place3(overcast);
        project(overcast);
    }
    // Takes back the flag setSkyAlpha set; it is set again on the next frame for the domes in use.
    for (SkyModel dome : {DayDome, NightDome, TwilightDome})
        if (sky[dome])
            sky[dome]->flags &= ~Element::FlagGhost;
    if (rasterizer)
        rasterizer->flush(AllLists);

    // The sun is up from 5:30 to 18:30 and the moons are drawn before 6:30 and after 17:30, so
    // both can show for an hour at each end of the day.
    const bool sunUp = timeOfDay >= 19800 && timeOfDay <= 66600;
    if (sunUp)
        drawSun();
    if ((timeOfDay < 23400 || timeOfDay > 63000) && world.mapNumber() != NoMoonMap && !noSkyMapSeen)
        drawMoons();
    if (rasterizer)
        rasterizer->setDepthWrite(true);
    if (sunUp && sunGlareEnabled && !noSkyMapSeen)
        drawGlare();
    else if (view_)
        view_->overlay(GlareOverlay).setVisible(false);
}

void WeatherSystem::drawSun()
{
    const Vector3 eye = view_ ? view_->eye() : Vector3();
    // 0.004166667 is 360 degrees over 86400 seconds: 6:00 gives 0 degrees, on the horizon, and
    // noon 90, straight overhead.
    const float theta = (static_cast<float>(timeOfDay) * 0.004166667f - 90.0f) * Pi / 180.0f;
    sunDirection = Vector3(std::cos(theta), 0.0f, std::sin(theta));
    float e = 1.0f;
    // Near the horizon e climbs from 1 at z = 0.1 to 2 at z = 0 and below. That brings the disc
    // from 300 units to 200, so it looks larger, halves its green and blue so it reddens, and
    // takes 128 off its alpha.
    if (sunDirection.z < 0.1f && !noSkyMapSeen)
        e = std::min(2.0f, 2.0f - 10.0f * sunDirection.z);
    sunPosition = sunDirection * (400.0f - 100.0f * e) + eye;
    // Direction and position are already stored, so the glare still works without a disc model.
    Element* disc = sky[SunDisc].get();
    if (!disc)
        return;
    disc->colour[0] = 1.0f;
    disc->colour[1] = disc->colour[2] = 1.0f / e;
    const int alpha = static_cast<int>(std::max(0.0f, 255.0f - (e - 1.0f) * 128.0f - localStrength * 4.0f * 255.0f));
    showModel(view_, disc, sunPosition, Quaternion(), alpha);
    if (noSkyMapSeen && view_)
        view_->projectNodeMeshes(disc->root());
    if (Rasterizer* rasterizer = view_ ? view_->rasterizer() : nullptr)
        rasterizer->flush(AllLists);
}

// Gives the night's progress f, the moons' strength h and the day the night began on; false means
// no moon shows. All three outputs are set either way.
bool WeatherSystem::moonState(float& f, float& h, std::int32_t& day) const
{
    const std::int32_t s = timeOfDay;
    day = WeatherWorld::get().day();
    float elapsed = 0.0f;
    // The night runs 46800 seconds, from 17:30 to 6:30. Midnight gives 23400 / 46800 = 0.5, and
    // the lowered day lets the hours after midnight keep the evening's phases.
    if (s < 63001) {
        elapsed = static_cast<float>(s + 23400);
        --day;
    } else {
        elapsed = static_cast<float>(s - 63000);
    }
    f = clamp01(elapsed / 46800.0f);
    // Fades in over f 0.05 to 0.15 and out over 0.85 to 0.95; f = 0.1 gives 0.5. A localStrength
    // of 0.25 hides even a full-strength moon.
    float g = 1.0f;
    if (f <= 0.05f || f >= 0.95f)
        g = 0.0f;
    else if (f < 0.15f)
        g = (f - 0.05f) * 10.0f;
    else if (f > 0.85f)
        g = (1.0f - (f + 0.05f)) * 10.0f;
    h = g - 4.0f * localStrength;
    return h > 0.0f;
}

void WeatherSystem::drawMoons()
{
    float f = 0.0f, h = 0.0f;
    std::int32_t day = 0;
    if (!moonState(f, h, day))
        return;
    const Vector3 eye = view_ ? view_->eye() : Vector3();
    // The second modulo keeps the result in 0 to 7 for negative days too: -1 becomes 7.
    const std::int32_t d8 = ((day % 8) + 8) % 8;
    struct Moon {
        int phase, nextPhase;
        float nextWeight, glowWeight;
        Vector3 position;
    } moons[2];
    for (int m = 0; m < 2; ++m) {
        // The first moon starts one step further each day. The second moves four steps a day, so
        // its nights start in turn at steps 3 and 7. The 64-bit sum keeps 3 * day from
        // overflowing.
        const std::int64_t k = m == 0 ? d8 : d8 + 3LL * day + 3;
        float a = std::fmod(static_cast<float>(k % 8) * Pi / 4.0f + f * Pi, 2.0f * Pi);
        if (a < 0.0f)
            a += 2.0f * Pi;
        // Rounding can bring the quotient to 8 just below a full turn; the limit keeps the index
        // within the eight models.
        const int p = std::min(static_cast<int>(a / (Pi / 4.0f)), 7);
        Moon& moon = moons[m];
        moon.phase = p;
        moon.nextPhase = p == 7 ? 0 : p + 1;
        // The share of the current step already passed, times h. With day 2 and f = 0.6, a is 1.1
        // Pi: phase 4, next phase 5, and a next weight of 0.4 h. The glow weight peaks at a = Pi
        // and is 0.9 h here.
        moon.nextWeight = (1.0f - (static_cast<float>(p + 1) * Pi / 4.0f - a) * 4.0f / Pi) * h;
        moon.glowWeight = h * (1.0f - std::fabs(a - Pi) / Pi);
        Matrix34 matrix;
        matrix.rotate('x', Pi / 2.0f);
        matrix.rotate('z', m == 0 ? Pi / 6.0f : -Pi / 6.0f);
        // Only this turn depends on f; it carries the moon through half a circle in a night, while
        // the tilts of opposite sign keep the two paths apart.
        matrix.rotate('y', -f * Pi);
        matrix.rotate('z', Pi / 4.0f);
        const Vector3 direction(matrix.m[0][1], matrix.m[1][1], matrix.m[2][1]);
        moon.position = direction * (m == 0 ? 400.0f : 300.0f) + eye;
        (m == 0 ? moonPhase1 : moonPhase2) = static_cast<std::uint16_t>(p);
    }
    Rasterizer* rasterizer = view_ ? view_->rasterizer() : nullptr;
    auto flush = [rasterizer] {
        if (rasterizer)
            rasterizer->flush(AllLists);
    };
    auto alphaOf = [](float weight) { return std::clamp(static_cast<int>(weight * 255.0f), 0, 255); };
    for (const Moon& moon : moons)
        showModel(view_, moonExtras[0].get(), moon.position, Quaternion(), alphaOf(h));
    flush();
    showModel(view_, moonExtras[1].get(), moons[0].position, Quaternion(), alphaOf(moons[0].glowWeight));
    showModel(view_, moonExtras[2].get(), moons[1].position, Quaternion(), alphaOf(moons[1].glowWeight));
    flush();
    showModel(view_, moonModels[static_cast<std::size_t>(moons[0].phase)].get(), moons[0].position, Quaternion(), alphaOf(h));
    showModel(view_, moonModels[static_cast<std::size_t>(8 + moons[1].phase)].get(), moons[1].position, Quaternion(), alphaOf(h));
    flush();
    // The next phase goes over the current one, which stays at h, so one shape grows into the
    // other without the moon thinning midway.
    showModel(view_, moonModels[static_cast<std::size_t>(moons[0].nextPhase)].get(), moons[0].position, Quaternion(),
              alphaOf(moons[0].nextWeight));
    showModel(view_, moonModels[static_cast<std::size_t>(8 + moons[1].nextPhase)].get(), moons[1].position, Quaternion(),
              alphaOf(moons[1].nextWeight));
    flush();
}

void WeatherSystem::drawGlare()
{
    if (!view_)
        return;
    WeatherWorld& world = WeatherWorld::get();
    ScreenOverlay& glare = view_->overlay(GlareOverlay);
    const int r = view_->screenWidth() / 6;
    bool shown = false;
    // A screen narrower than 6 pixels has no glare.
    if (r > 0) {
        int x = 0, y = 0;
        view_->projectPoint(sunPosition, x, y);
        const float cx = static_cast<float>(x) - static_cast<float>(view_->screenWidth()) / 2.0f;
        const float cy = static_cast<float>(y) - static_cast<float>(view_->screenHeight()) / 2.0f;
        // 1 with the sun at the screen's centre, falling to 0 at r pixels away. On a 640 pixel
        // screen r is 106, so 53 pixels off gives 0.5.
        const float c = (static_cast<float>(r) - std::sqrt(cx * cx + cy * cy)) / static_cast<float>(r);
        if (c > 0.0f) {
            // The glare grows from nothing at z = 0.3 to full at 0.5; a localStrength above 0.2
            // always removes it.
            float e = sunDirection.z > 0.5f ? 1.0f : clamp01(5.0f * sunDirection.z - 1.5f);
            e -= 5.0f * localStrength;
            // The direction test rejects a sun behind the viewer, whatever screen point the
            // projection gave.
            if (e >= 0.0f && world.viewDirection().dot(sunDirection) > 0.0f) {
                const std::uint32_t now = world.tickCount();
                // The sweep runs at most every 250 ms and its result is kept in sunGlareBlocked
                // between tests. A lastGlareTest of 0, as load leaves it, forces a test, and the
                // unsigned difference holds when the tick count wraps.
                if (now - lastGlareTest >= 250 || lastGlareTest == 0) {
                    const Vector3 eye = world.cameraEye();
                    Vector3 stop;
                    sunGlareBlocked = world.sweepAvatarBody(eye, eye + sunDirection * 4000.0f, stop) < 1.0f ? 1 : 0;
                    lastGlareTest = now;
                }
                if (!sunGlareBlocked) {
                    if (!glare.isVisible()) {
                        glare.setVisible(true);
                        glare.setColour(0xFFFFAA);
                        glare.setUseCentre(true);
                        glare.setCentreColour(0xFFFFAA);
                        glare.setCentreFraction(0.5f, 0.5f);
                    }
                    glare.setCentreAlpha(static_cast<int>(e * c * 255.0f));
                    glare.setAlpha(static_cast<int>(e * c * 160.0f));
                    shown = true;
                }
            }
        }
    }
    // Every failed condition above ends here, so a glare from an earlier frame does not linger.
    if (!shown)
        glare.setVisible(false);
}

/*
 * Turns a key press into one of eight visual probes. Numbers 1 and 2 show a screen overlay and
 * need only the game view; 3 to 8 also require a live avatar, even 7, whose grid of effects lies
 * at fixed world coordinates. Every path returns 0, whether or not a probe ran.
 */
#include "shell/debug/ProbeTestCommands.h"

#include <algorithm>

#include "Gumps/GumpEvent.h"
#include "effects/Poof.h"
#include "effects/WorldEffects.h"
#include "render/Material.h"
#include "scene/ScreenOverlay.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "world/Item.h"

namespace {

// Probe 1 uses overlay 6 and probe 2 overlay 7, from FirstProbeOverlay + n - 1.
constexpr int FirstProbeOverlay = 6;
constexpr std::uint32_t ProbeColour = 0xDCA0E1;

void showOverlay(GameViewWorld& world, int index, int animation, bool centred, bool coloured)
{
    ScreenOverlay* overlay = world.screenOverlay(index);
    if (!overlay)
        return;
    Material material;
    material.bitmapId = static_cast<std::uint16_t>(animation);
    overlay->setAnimation(&material);
    if (centred) {
        // The centre of the 640 x 480 screen, whatever the window's size.
        overlay->setUseCentre(true);
        overlay->setCentreFraction(0.5f, 0.5f);
    }
    if (coloured)
        overlay->setColour(ProbeColour);
    overlay->setVisible(true);
}

Vector3 positionOf(const Item* item)
{
    Vector3 at;
    at = item->getWorldPosition();
    return at;
}

} // namespace

int probeTestCommand(const void* event, int n)
{
    GameViewGump* view = gameViewGump();
    if (!event || !view)
        return 0;
    const auto& key = *static_cast<const GumpEvent*>(event);
    // Needs the press bit without the repeat bit, so a held key starts its probe once.
    if (!(key.modifiers & GumpEvent::Press) || (key.modifiers & GumpEvent::Repeat))
        return 0;
    GameViewWorld& world = view->world();
    float defaults[12];
    // A local array starts with indeterminate values, so all twelve are set before an effect call
    // receives them.
    std::fill(std::begin(defaults), std::end(defaults), -1.0f);
    // Handled before the avatar lookup, so the overlays can be shown without a live avatar.
    if (n == 1 || n == 2) {
        showOverlay(world, FirstProbeOverlay + n - 1, n == 1 ? 7351 : 7350, n == 1, n == 2);
        return 0;
    }
    Item* avatar = world.avatarItem();
    if (!Item::isLive(avatar))
        return 0;
    switch (n) {
    case 3:
    case 4:
        createWorldEffectAtItem(1010, n == 3 ? 5 : 7, avatar, defaults);
        break;
    case 5: {
        const int words[4] = {-1, -1, -1, -1};
        createSpellEffectAtItem(46, 0, avatar, words);
        break;
    }
    case 6: {
        const Vector3 from = positionOf(avatar);
        createWorldEffectBetweenPoints(3, 0, from, from + Vector3(0.0f, 300.0f, 800.0f), defaults);
        break;
    }
    case 7:
        // Both ends are included: five x values by five y values, 128 apart, give 25 effects.
        for (int x = 7936; x <= 8448; x += 128)
            for (int y = 8064; y <= 8576; y += 128) {
                // The same point serves as start and end, so each effect has no extent between its
                // points.
                const Vector3 at(static_cast<float>(x), static_cast<float>(y), 1200.0f);
                createWorldEffectBetweenPoints(6, 0, at, at, defaults);
            }
        break;
    case 8:
        Poof::stopEffectsOnItem(ItemHandle(avatar));
        break;
    default:
        break;
    }
    return 0;
}

// The hint marker in the game on the sample world: the idol by the starter post carries a hint. With
// the camera turned so that the idol stands behind it, loaded in the fast area and in the player
// character's sight but not drawn, no marker shows; turned toward the idol, its marker shows.

#include <gtest/gtest.h>

#include <cmath>

#include "core/Vector3.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameTime.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/HintManager.h"
#include "world/Item.h"
#include "world/ItemSearch.h"

namespace {

constexpr int Idol = 6425;
constexpr float Behind = 600.0f;  // how far behind the eye the idol stands while looking away
constexpr std::uint32_t LookAwayMs = 3000; // three sight checks
constexpr std::uint32_t LookAtMs = 3000;
constexpr float Pitch = -0.2618f; // 15 degrees down

class HintGame : public SampleGame {};

// Whether a hint marker stands at the idol.
bool markerAt(const Item* idol)
{
    ItemSearch search;
    for (Item* item = search.startForType(idol->getWorldPosition(), 256, HintManager::markerType, ItemSearch::exactType);
         item; item = search.nextOfType())
        return true;
    return false;
}

TEST_F(HintGame, TheIdolsMarkerShowsOnlyOnceTheViewDrawsIt)
{
    int phase = 0;
    std::uint32_t since = 0;
    bool markedAway = false, drawnAway = false, shownAway = false, markedInView = false;
    Vector3 away;
    const ScriptedInput::Targets targets = ScriptTargets::game();
    testsupport::runGameFrames([&](int) {
        WorldView* view = gameApp ? gameApp->worldView : nullptr;
        if (!view)
            return true;
        Item* idol = ScriptTargets::playerInWorld() ? ScriptTargets::nearestShown(Idol) : nullptr;
        const Vector3 at = idol ? Vector3::fromPosition(idol->getWorldPosition()) : Vector3(5800.0f, 10220.0f, 0.0f);
        switch (phase) {
        case 0: {
            // The view's forward direction, then the view set so that the idol stands behind its eye.
            // Until the idol is shown the view already looks away from where it stands.
            targets.view(at.x, at.y, 0.0f, Pitch);
            Vector3 d = view->target() - view->eye();
            d.z = 0.0f;
            if (d.length() < 1.0f)
                return true;
            away = at + d * ((d.length() + Behind) / d.length());
            targets.view(away.x, away.y, 0.0f, Pitch);
            phase = idol ? 1 : 0;
            return true;
        }
        case 1: {
            targets.view(away.x, away.y, 0.0f, Pitch);
            markedAway = markedAway || markerAt(idol);
            const Element* model = idol->getElement();
            drawnAway = drawnAway || (model && !(model->flags & Element::FlagOffScreen));
            shownAway = (idol->flags() & Item::flagShown) != 0;
            since += frameStep;
            if (since < LookAwayMs)
                return true;
            targets.view(at.x, at.y, 0.0f, Pitch);
            since = 0;
            phase = 2;
            return true;
        }
        case 2:
            markedInView = markedInView || markerAt(idol);
            since += frameStep;
            return !markedInView && since < LookAtMs;
        default:
            return false;
        }
    }, 20000);
    ASSERT_EQ(phase, 2) << "the idol was never loaded";
    EXPECT_TRUE(shownAway) << "the idol left the fast area";
    EXPECT_FALSE(drawnAway) << "the view drew the idol while looking away";
    EXPECT_FALSE(markedAway) << "a marker showed at the idol behind the camera";
    EXPECT_TRUE(markedInView);
}

} // namespace

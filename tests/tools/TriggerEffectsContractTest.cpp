// The trigger effect services' promises, written once and run against the usecode tests' stand-in
// (testsupport::RecordingTriggerEffects) and the services the game installs, in the running game on
// the sample world: the roll an effect asks for reaches the world view, the interface sounds end as
// the effect leaves them on the heads-up bar, and no fight means the avatar is not in combat.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <type_traits>

#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/ScriptTargets.h"
#include "tests/support/GameRunner.h"
#include "tests/support/RecordingTriggerEffects.h"
#include "tests/tools/SampleGame.h"
#include "ui/InterfaceBar.h"
#include "usecode/TriggerEffects.h"

namespace triggereffectscontract {

// The stand-in: what its notes say the services were last asked.
class StandInServices {
public:
    void play(const std::function<void()>& body) { body(); }
    float viewRoll() const { return static_cast<float>(std::atof(last("roll ").c_str())); }
    bool interfaceSounds() const { return last("sounds ") == "on"; }

private:
    // The rest of the last note that starts with the word, or empty.
    static std::string last(const std::string& word)
    {
        const auto& calls = testsupport::RecordingTriggerEffects::calls;
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->starts_with(word))
                return it->substr(word.size());
        return {};
    }
    testsupport::RecordingTriggerEffects services_;
};

// The game's services, asked in a frame once the player character stands in the world.
class GameServices {
public:
    void play(const std::function<void()>& body)
    {
        bool ran = false;
        testsupport::runGameFrames([&](int frame) {
            if (!ScriptTargets::playerInWorld() || !bar())
                return frame < 3000;
            body();
            ran = true;
            return false;
        }, 4000);
        ASSERT_TRUE(ran) << "the game never stood in the world";
    }
    float viewRoll() const { return gameApp->worldView->roll(); }
    bool interfaceSounds() const { return bar()->soundsEnabled(); }

private:
    static InterfaceBar* bar()
    {
        GameViewGump* view = gameViewGump();
        return view ? view->interfaceBar : nullptr;
    }
};

template <typename Services> class TriggerEffectsContract : public SampleGame {
protected:
    Services services;
};

using Implementations = ::testing::Types<StandInServices, GameServices>;
class ImplementationNames {
public:
    template <typename T> static std::string GetName(int)
    {
        return std::is_same_v<T, GameServices> ? "Game" : "StandIn";
    }
};
TYPED_TEST_SUITE(TriggerEffectsContract, Implementations, ImplementationNames);

// Effects 2 and 3 turn the world upside down and back; effect 20 (the starting skills) silences
// the interface for its raises and leaves its sounds on, also when they were off before; effect 8
// asks whether the avatar fights, which it does not.
TYPED_TEST(TriggerEffectsContract, EffectsReachTheViewAndTheBar)
{
    float upsideDown = 0.0f, back = 1.0f;
    bool soundsOff = true, soundsAfter = false, inCombat = true;
    this->services.play([&] {
        runTriggerEffect(2, nullptr);
        upsideDown = this->services.viewRoll();
        runTriggerEffect(3, nullptr);
        back = this->services.viewRoll();
        TriggerEffectHooks& hooks = TriggerEffectHooks::get();
        hooks.setInterfaceSounds(false);
        soundsOff = this->services.interfaceSounds();
        runTriggerEffect(20, nullptr);
        soundsAfter = this->services.interfaceSounds();
        inCombat = hooks.avatarInCombat();
    });
    EXPECT_NEAR(upsideDown, std::numbers::pi_v<float>, 0.01f);
    EXPECT_EQ(back, 0.0f);
    EXPECT_FALSE(soundsOff);
    EXPECT_TRUE(soundsAfter);
    EXPECT_FALSE(inCombat);
}

} // namespace triggereffectscontract

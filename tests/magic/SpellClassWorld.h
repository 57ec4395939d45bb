#pragma once
// A fixture for the spell classes: the magic world with the real classes registered, effects that
// stand as plain items or as the item their main particle drives, as the game's factory answers
// them (the requests recorded), usecode damage events recorded per item, and a cast
// clip library so that a caster with a model plays its cast animation, firing its contact and end
// events as the clip's time runs.

#include "MagicWorld.h"

#include "motion/animation/AnimFileManager.h"
#include "motion/animation/QOAnimCon.h"
#include "scene/Element.h"
#include "tests/support/TempDir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class SpellClassWorld : public MagicWorld {
public:
    // Clips of the library: 1000 ms each; ContactClip has a contact event at 100 ms. The program's
    // clip cache keeps a clip loaded after its fixture is gone, so these ids must not be clips that
    // another fixture of this test program writes differently (CastingWorld's 964 and 986).
    static constexpr int ContactClip = 987;
    static constexpr int SilentClip = 985;
    static constexpr int EffectType = 4239;

    SpellClassWorld();
    ~SpellClassWorld() override;

    // Gives the item a model whose controller plays the library's clips.
    void giveModel(Item* item);
    // Runs the clip time on by ms, then the spells once.
    void advance(int ms);
    // The item a started effect answers from the world: the one of the two given items that its
    // main particle drives, when that item is shown (to may be null), else a plain item of
    // EffectType where from stands.
    static Item* effectItem(FakeUsecodeWorld& items, int effect, int variant, Item* from, Item* to);
    // Damage events on items of the type (and of types based on it) are recorded.
    void listen(int type);
    // An item of a new type whose base type is base, which is listened to.
    Item* itemBasedOn(int base, WorldPoint at = {100, 0, 0});

    // "effect variant from-type to-type [words]", in request order.
    static std::vector<std::string> effects;
    // "type event arg value" of each usecode damage event, in order.
    static std::vector<std::string> damage;
    // Whether effects start (an item each) or answer none.
    static bool effectsStart;
    // The velocities of effect items (units a tick), as the particles' would be; effects started
    // toward a point ("e v at x y z w0 w1 w2", the item at the point) take the first three words
    // in thousandths, effects from an item to an item at a point ("e v from to at x y z") none.
    static std::map<const Item*, Vector3> velocities;

private:
    testsupport::TempDir folder;
    std::unique_ptr<AnimFileManager> clips;
    std::vector<std::unique_ptr<Element>> elements;
    std::vector<std::unique_ptr<QOAnimCon>> controllers;
    int nextType = 4000;
};

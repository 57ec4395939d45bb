#pragma once
// What the infernal armour does to its wearer: the armour model's bone nodes grafted onto the
// wearer's model under one instance number, their alphas, the armour's light riding on the wearer
// and the fire-walking flag of its movement. Nothing is kept between calls: every call finds the
// wearer's model, nodes and light again, so nothing dangles when the wearer's model goes. Tests
// install a wearer of their own.

#include "core/RegistryName.h"

#include <array>
#include <cstdint>

class Item;

class ArmourWearer {
public:
    static constexpr int ArmourAppearance = 2567;
    static constexpr int FullAlpha = 175;
    static constexpr int LitRed = 255, LitGreen = 200, LitBlue = 150;

    // The armour's bones from the feet up, with the fraction of the fade at which each starts.
    struct Bone {
        RegistryName name;
        float start;
    };
    static const std::array<Bone, 19> bones;

    virtual ~ArmourWearer() = default;

    // Grafts the armour's bones onto the wearer's model, each at alpha 175 when visible or 0; the
    // instance number, 0 when nothing was attached.
    virtual std::uint32_t attach(Item* wearer, bool visible) = 0;
    // Detaches and deletes the armour of that instance.
    virtual void detach(Item* wearer, std::uint32_t instance) = 0;
    // The alpha of the armour node of the bone (a registry number); -1 when there is none.
    virtual int boneAlpha(Item* wearer, std::uint32_t instance, int bone) = 0;
    virtual void setBoneAlpha(Item* wearer, std::uint32_t instance, int bone, int alpha) = 0;
    // The wearer's model takes its own alpha again so that changed nodes show it.
    virtual void refreshAlpha(Item* wearer) = 0;
    // The armour light 350 above the wearer, lit (255, 200, 150) or dark; recoloured (relighting
    // around it); removed.
    virtual void addLight(Item* wearer, bool lit) = 0;
    virtual void setLightColour(Item* wearer, int r, int g, int b) = 0;
    virtual void removeLight(Item* wearer) = 0;
    virtual void setFireWalking(Item* wearer, bool on) = 0;

    // The registry number of a bone name (0 unknown).
    static int boneNumber(RegistryName name);

    // The installed wearer: the game's (model nodes, item lights) unless a test installed its own.
    static ArmourWearer& get();
    // Null puts the game's back.
    static void install(ArmourWearer* wearer);
    // Movement's fire-walking switch, bound by the game; none leaves movement alone.
    using FireWalking = void (*)(Item* wearer, bool on);
    static void setFireWalkingHook(FireWalking hook);
    static bool hasFireWalkingHook();
};
